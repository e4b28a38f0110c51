#!/bin/sh
# Rebuilds the GeoTIFFs of other sample types with GDAL's gdal_translate:
# 4 x 3 grids of 10 m cells at (500000, 5300030), each in another layout
# (compressed strips, tiles, planar bands), and an 8-bit one with a no-data
# value. Run in this folder.
set -e
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
header='ncols 4
nrows 3
xllcorner 500000
yllcorner 5300000
cellsize 10'
printf '%s\nNODATA_value -9999.5\n1.5 -2.25 3.125 -9999.5\n5e-3 -9999.5 -7.75 8\n1234.5 10 -11.5 12\n' \
  "$header" >"$tmp/f.asc"
printf '%s\nNODATA_value -9999\n-100000 70000 3 -9999\n5 -9999 -32769 8\n9 10 2147483647 -2147483647\n' \
  "$header" >"$tmp/i.asc"
printf '%s\nNODATA_value 65535\n40000 1 65534 65535\n0 65535 7 8\n9 10 11 12\n' \
  "$header" >"$tmp/u.asc"
printf '%s\nNODATA_value 7\n1 2 3 7\n5 7 200 8\n9 10 11 255\n' "$header" >"$tmp/b.asc"
gdal_translate -q -ot Byte "$tmp/b.asc" geotiff_byte_nodata.tif
gdal_translate -q -ot Float32 -co COMPRESS=DEFLATE -co PREDICTOR=3 "$tmp/f.asc" geotiff_float32.tif
gdal_translate -q -ot Int32 -co TILED=YES -co BLOCKXSIZE=16 -co BLOCKYSIZE=16 "$tmp/i.asc" \
  geotiff_int32_tiled.tif
gdal_translate -q -ot UInt16 -b 1 -b 1 -co INTERLEAVE=BAND -co COMPRESS=LZW "$tmp/u.asc" \
  geotiff_uint16_planar.tif
