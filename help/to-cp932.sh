#!/bin/sh
# HTML Help reads the table of contents, the index and the titles in the code page
# of the help file's language (932 for Japanese), so the UTF-8 sources are converted
# and the pages' charset declarations follow.
set -e
iconv -f UTF-8 -t CP932 "$1" > "$2.tmp"
LC_ALL=C sed 's/charset=utf-8/charset=Shift_JIS/' "$2.tmp" > "$2"
rm -f "$2.tmp"
