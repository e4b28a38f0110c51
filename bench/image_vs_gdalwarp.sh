#!/usr/bin/env bash
# Image warp of quarn-cli against gdalwarp -r near (gdal-bin).
#   bench/image_vs_gdalwarp.sh [BUILD_DIR] [SIZE]
# A SIZE x SIZE RGB GeoTIFF (default 4000) in UTM zone 32 (WGS 84) goes to
# Gauss-Krueger zone 3 (DHDN, 7-parameter Helmert shift) through quarn-cli and
# through gdalwarp at the same output size, nearest neighbour. Prints the
# times and the ratio quarn-cli / gdalwarp (1 or below: quarn-cli is as fast
# or faster) against gdalwarp's default, which transforms a few points per
# row and interpolates the rest (error threshold 0.125 pixel), and against
# gdalwarp -et 0, which transforms every pixel exactly. quarn-cli interpolates
# too, but recomputes every pixel that the interpolation could move, so its
# image is the exact one. Last, quarn-cli's peak memory against three times
# the pixel size of the two images.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
size=${2:-4000}
cli=$build/cli/quarn-cli
par=$root/bench/data/utm32_to_gk3.par
for tool in gdal_translate gdalwarp gdalinfo python3; do
  command -v $tool >/dev/null || { echo "$tool is not installed; nothing compared"; exit 0; }
done
[[ -x "$cli" ]] || { echo "build quarn-cli first ($cli)"; exit 1; }
export QUARNdata=/nonexistent
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Source: a smooth three-band picture blown up from the grid fixture, placed
# in UTM 32 near Munich with 1 m pixels.
gdal_translate -q -of GTiff -ot Byte -b 1 -b 2 -b 3 -outsize "$size" "$size" -r bilinear \
  -a_ullr 690000 5340000 $((690000 + size)) $((5340000 - size)) -a_nodata none \
  -co PHOTOMETRIC=RGB "$root/formats/tests/data/geotiff_rgb.tif" "$work/src.tif"

now() { date +%s.%N; }
t0=$(now)
/usr/bin/time -f '%M' -o "$work/q.mem" "$cli" transform "$par" --source "$work/src.tif" \
  --target "$work/q.tif" --background 0,0,0 2>/dev/null
t1=$(now)
read -r qw qh < <(gdalinfo "$work/q.tif" | sed -n 's/^Size is \([0-9]*\), \([0-9]*\)/\1 \2/p')
t2=$(now)
gdalwarp -q -overwrite -r near -ts "$qw" "$qh" -s_srs "+proj=utm +zone=32 +datum=WGS84" \
  -t_srs "+proj=tmerc +lat_0=0 +lon_0=9 +k=1 +x_0=3500000 +y_0=0 +ellps=bessel +towgs84=598.1,73.7,418.2,0.202,0.045,-2.455,6.7" \
  "$work/src.tif" "$work/g.tif"
t3=$(now)
gdalwarp -q -overwrite -et 0 -r near -ts "$qw" "$qh" -s_srs "+proj=utm +zone=32 +datum=WGS84" \
  -t_srs "+proj=tmerc +lat_0=0 +lon_0=9 +k=1 +x_0=3500000 +y_0=0 +ellps=bessel +towgs84=598.1,73.7,418.2,0.202,0.045,-2.455,6.7" \
  "$work/src.tif" "$work/e.tif"
t4=$(now)
python3 - "$t0" "$t1" "$t2" "$t3" "$t4" "$(cat "$work/q.mem")" "$size" "$qw" "$qh" <<'PY'
import sys
t0, t1, t2, t3, t4 = map(float, sys.argv[1:6])
mem_kb, size, qw, qh = map(int, sys.argv[6:10])
q, g, e = t1 - t0, t3 - t2, t4 - t3
pixels = (size * size + qw * qh) * 3
print(f"image {size} x {size} -> {qw} x {qh}")
print(f"quarn-cli {q:.2f} s, gdalwarp -r near {g:.2f} s, ratio quarn-cli/gdalwarp {q / g:.2f}")
print(f"gdalwarp -r near -et 0 (every pixel exact) {e:.2f} s, ratio quarn-cli/gdalwarp {q / e:.2f}")
print(f"quarn-cli peak memory {mem_kb / 1024:.0f} MiB, three times the two images' pixels "
      f"{3 * pixels / 1048576:.0f} MiB: {'OK' if mem_kb * 1024 < 3 * pixels else 'ABOVE'}")
PY
