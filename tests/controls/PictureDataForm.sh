#!/usr/bin/env bash
# Writes the form a test reads back: one TImage for each picture of pictures/, named
# after the file (BMP, PNG, ...), and a TBitBtn whose Glyph is the bitmap, every block
# made by scripts/picture-data.sh. Usage: PictureDataForm.sh OUTPUT
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
make_block=$here/../../scripts/picture-data.sh
out=$1
{
  echo "object PictureDataForm: TForm"
  for picture in "$here"/pictures/*; do
    name=$(basename "$picture")
    echo "  object ${name%%.*}: TImage"
    bash "$make_block" "$picture"
    echo "  end"
  done
  echo "  object Glyph: TBitBtn"
  bash "$make_block" --bitmap "$here/pictures/BMP.bmp" Glyph
  echo "  end"
  echo "end"
} >"$out.part"
mv "$out.part" "$out"
