#!/usr/bin/env bash
# Redraws the product's logo mark: a geometric "V" in the accent colour on a transparent
# 256 x 329 canvas, its right arm cut by a diagonal slit. The PNG is kept in the repository;
# run this only to change the mark. Needs ImageMagick 6 (`convert`).
set -euo pipefail

out="$(dirname "$0")/../src/assets/virelant-logo-mark.png"
convert -size 256x329 xc:none -fill '#c5f404' -stroke none \
  -draw "polygon 12,24 84,24 128,226 172,24 244,24 158,305 98,305" \
  \( -size 256x329 xc:none -fill black -draw "polygon 120,169 256,100 256,116 120,185" \) \
  -compose DstOut -composite \
  -define png:color-type=6 -strip "$out"
