# add_form_resources(<name> <script.rc> <file>...)
# An object library <name> of one resource script that embeds form files (and icons, a
# manifest) named after it. The resource compiler does not report which files a script
# pulls in, so each of them is a dependency of the script's object: editing a form
# file rebuilds every program that links $<TARGET_OBJECTS:<name>>.
function(add_form_resources name script)
  set(files)
  foreach(file IN LISTS ARGN)
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND files "${file}")
  endforeach()
  add_library(${name} OBJECT ${script})
  set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS "${files}")
endfunction()
