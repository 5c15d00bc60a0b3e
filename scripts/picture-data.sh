#!/usr/bin/env bash
# Prints the form-file block of a picture file, ready to stand under a control of a form:
#
#   bash scripts/picture-data.sh [--bitmap] FILE [PROPERTY]
#
#     Picture.Data = {
#       0954506E67496D61676589504E470D0A1A0A0000000D49484452000000020000...
#       ...}
#
# A picture property (TPicture: Picture) holds the name of its graphic class as a short
# string, one length byte and the name, then the file's bytes; the class comes from the
# file's first bytes, never its name (BMP, PNG, JPEG, GIF, ICO, TIFF). With --bitmap the
# block is for a bitmap property (TBitmap: Glyph, Bitmap, SrchIcon), which holds a BMP
# file's bytes alone. PROPERTY is the property's name, Picture (Bitmap with --bitmap)
# unless given. docs/controls-reference.md, "Picture data in form files", tells more.
set -euo pipefail

usage() {
  sed -n '2,15p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
}

bitmap=0
args=()
for a in "$@"; do
  case $a in
    --bitmap) bitmap=1 ;;
    -h | --help) usage; exit 0 ;;
    -*) echo "picture-data.sh: unknown option $a" >&2; exit 2 ;;
    *) args+=("$a") ;;
  esac
done
if [ ${#args[@]} -lt 1 ] || [ ${#args[@]} -gt 2 ]; then
  usage >&2
  exit 2
fi
file=${args[0]}
property=${args[1]:-$([ $bitmap -eq 1 ] && echo Bitmap || echo Picture)}
if [ ! -f "$file" ] || [ ! -r "$file" ]; then
  echo "picture-data.sh: cannot read $file" >&2
  exit 1
fi

# The first bytes in hexadecimal, capitals, no blanks.
head=$(head -c 8 -- "$file" | od -An -v -tx1 | tr -d ' \n' | tr 'a-f' 'A-F')
case $head in
  424D*) format=BMP class=TBitmap ;;
  89504E470D0A1A0A*) format=PNG class=TPngImage ;;
  FFD8FF*) format=JPEG class=TJPEGImage ;;
  474946383761* | 474946383961*) format=GIF class=TGIFImage ;;                 # GIF87a, GIF89a
  00000100????*) if [ "${head:8:4}" != 0000 ]; then format=ICO class=TIcon; fi ;;  # images: above 0
  49492A00* | 4D4D002A*) format=TIFF class=TBitmap ;;  # read as a bitmap of its first page
esac
if [ -z "${format:-}" ]; then
  echo "picture-data.sh: $file is not a picture of a known format (BMP, PNG, JPEG, GIF, ICO, TIFF)" >&2
  exit 1
fi
if [ $bitmap -eq 1 ] && [ "$format" != BMP ]; then
  echo "picture-data.sh: $file is a $format picture; a bitmap property takes a BMP file" >&2
  exit 1
fi

# The class name as a short string, unless the property is a bitmap.
prefix=
if [ $bitmap -eq 0 ]; then
  prefix=$(printf '%02X' ${#class})$(printf '%s' "$class" | od -An -v -tx1 | tr -d ' \n' | tr 'a-f' 'A-F')
fi

# 32 bytes a line, as the form writer wraps them.
echo "    $property.Data = {"
{ printf '%s' "$prefix"; od -An -v -tx1 -- "$file" | tr -d ' \n' | tr 'a-f' 'A-F'; echo; } |
  fold -w 64 | sed 's/^/      /; $ s/$/}/'
