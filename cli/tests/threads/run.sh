#!/usr/bin/env bash
# quarn-cli with 1, 2 and 7 worker threads must write the same bytes, for
# every file type and for stream mode; stream mode split by GNU parallel
# must give the output of one direct run.
# Usage: run.sh QUARN_CLI DATA_FOLDER CASE. Exit 77: skipped (a tool is missing).
set -uo pipefail
cli=$1
export QUARNdata=$2
case_name=$3
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
par="$here/../data/utm32_wgs84.par"
data="$root/formats/tests/data"
work=$(mktemp -d "${TMPDIR:-/tmp}/quarn-threads.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; [[ -f "$work/err" ]] && sed 's/^/  stderr: /' "$work/err" >&2; exit 1; }
need() { for t in "$@"; do command -v "$t" >/dev/null || { echo "$t is not installed"; exit 77; }; done; }
need python3

# same_files TARGET_BASE EXT... : the files written by the run with 1 thread
# (TARGET_BASE.1.EXT, at least those EXTs, and any companions) and with 2
# and 7 threads are byte for byte the same.
same_files() {
  local base=$1; shift
  for ext in "$@"; do [[ -s "$base.1.$ext" ]] || fail "no $base.1.$ext"; done
  for f in "$base".1.*; do
    local ext=${f#"$base".1.}
    for t in 2 7; do
      cmp "$f" "$base.$t.$ext" || fail "$ext with $t threads differs from 1 thread"
    done
  done
}

# file_runs SOURCE EXT [OPTIONS...]: one file-mode run per thread count into
# $work/out.N.EXT, each complete.
file_runs() {
  local source=$1 ext=$2; shift 2
  for t in 1 2 7; do
    "$cli" transform "$par" --source "$source" --target "$work/out.$t.$ext" --threads "$t" "$@" \
      2>"$work/err" || fail "run with $t threads: exit $?"
    grep -q "Info: Complete" "$work/err" || fail "run with $t threads not complete"
  done
}

# Points "longitude latitude [height]" over Germany, with lines that pass
# through or fail on the way (latitudes beyond 90 degrees among them).
stream_points() {
  python3 - "$1" <<'PY'
import random, sys
r = random.Random(21)
with open(sys.argv[1], "w") as f:
    for i in range(30000):
        if i % 997 == 0:
            f.write("# comment %d\n" % i)
        elif i % 1511 == 0:
            f.write("not a point\n")
        elif i % 2003 == 0:
            f.write("\n")
        elif i % 2503 == 0:
            f.write("10.5 %.3f 100\n" % r.choice((95.0, -91.5)))
        elif i % 3001 == 0:
            f.write("   # an indented comment\n")
        else:
            f.write("%.9f %.9f %.3f\n" % (r.uniform(6, 15), r.uniform(47, 55), r.uniform(0, 900)))
PY
}

case "$case_name" in
  stream)
    stream_points "$work/in.txt"
    for t in 1 2 7; do
      "$cli" transform "$par" --heights --threads "$t" <"$work/in.txt" >"$work/out.$t.txt" \
        2>"$work/out.$t.err"
      echo $? >"$work/out.$t.rc"
    done
    [[ "$(cat "$work/out.1.rc")" == 1 ]] || fail "exit status $(cat "$work/out.1.rc"), expected 1"
    [[ $(wc -l <"$work/out.1.txt") -eq 30000 ]] || fail "one output line per input line"
    [[ $(grep -c '^\* \*$' "$work/out.1.txt") -eq 30 ]] || fail "not 30 failed lines"
    [[ $(grep -c '^   # an indented comment$' "$work/out.1.txt") -eq 9 ]] || fail "comments lost"
    same_files "$work/out" txt err rc
    ;;
  gnu_parallel)
    need parallel
    stream_points "$work/in.txt"
    "$cli" transform "$par" --heights <"$work/in.txt" >"$work/direct.txt" 2>/dev/null
    parallel --pipe --keep-order -j2 --block 100k "$cli" transform "$par" --heights \
      <"$work/in.txt" >"$work/split.txt" 2>/dev/null
    cmp "$work/direct.txt" "$work/split.txt" || fail "the split run differs from the direct run"
    ;;
  ascii)
    python3 - "$work/in.txt" <<'PY'
import random, sys
r = random.Random(7)
# The same with latitudes beyond 90 degrees in between, in in_bad.txt.
with open(sys.argv[1], "w") as f, open(sys.argv[1][:-4] + "_bad.txt", "w") as bad:
    f.write("lon          lat          h\n")
    bad.write("lon          lat          h\n")
    for i in range(25000):
        line = "%13.8f%13.8f%10.3f\n" % (r.uniform(6, 15), r.uniform(47, 55), r.uniform(0, 900))
        f.write(line)
        bad.write(line)
        if i % 5000 == 0:
            f.write("no point on this line\n")
        if i % 1777 == 0:
            bad.write("%13.8f%13.8f%10.3f\n" % (10.5, 95.0, 100.0))
PY
    file_runs "$work/in.txt" txt --source-columns 1:13,14:13,27:10 --first-line 2 \
      --target-columns 1:14,15:15,30:10 --precision 4 --heights
    same_files "$work/out" txt
    # Each run writes and counts the failed points alike.
    for t in 1 2 7; do
      "$cli" transform "$par" --source "$work/in_bad.txt" --target "$work/cnt.$t.txt" --threads "$t" \
        --source-columns 1:13,14:13,27:10 --first-line 2 --target-columns 1:14,15:15,30:10 \
        --precision 4 --heights 2>&1 | grep "Info: Complete" >"$work/cnt.$t.log"
    done
    grep -q "15 points failed" "$work/cnt.1.log" || fail "not 15 failed points: $(cat "$work/cnt.1.log")"
    same_files "$work/cnt" txt log
    ;;
  dbf_shp)
    need ogr2ogr
    python3 - "$work" <<'PY'
import random, sys
w = sys.argv[1]
r = random.Random(9)
with open(f"{w}/pts.csv", "w") as f:
    f.write("id,lon,lat,h\n")
    for i in range(12000):
        f.write(f"{i},{r.uniform(6, 12):.9f},{r.uniform(47, 55):.9f},{r.uniform(0, 900):.3f}\n")
with open(f"{w}/lines.csv", "w") as f:
    f.write("id,WKT\n")
    for i in range(300):
        lon, lat = r.uniform(6, 12), r.uniform(47, 55)
        n = 1 + i % 97
        pts = ",".join(f"{lon + k * 1e-3:.9f} {lat + k * 1e-3:.9f} {k:.1f}" for k in range(n))
        f.write(f'{i},"LINESTRING Z ({pts})"\n')
PY
    ogr2ogr -f "ESRI Shapefile" "$work/pts.dbf" "$work/pts.csv" -oo AUTODETECT_TYPE=YES
    ogr2ogr -f "ESRI Shapefile" "$work/lines.shp" "$work/lines.csv" -oo GEOM_POSSIBLE_NAMES=WKT \
      -oo KEEP_GEOM_COLUMNS=NO
    file_runs "$work/pts.dbf" dbf --source-fields lon,lat,h --export append:E,N,HT --heights
    same_files "$work/out" dbf
    file_runs "$work/lines.shp" shp --heights
    same_files "$work/out" shp shx dbf prj
    ;;
  grids)
    python3 - "$work/g.asc" <<'PY'
import sys
rows, cols = 160, 150
with open(sys.argv[1], "w") as f:
    f.write(f"ncols {cols}\nnrows {rows}\nxllcorner 9\nyllcorner 48\ncellsize 0.001\nNODATA_value -9999\n")
    for i in range(rows):
        f.write(" ".join("-9999" if (i * cols + j) % 101 == 0 else str((i * 7 + j * 3) % 500)
                         for j in range(cols)) + "\n")
PY
    file_runs "$work/g.asc" txt --target-columns 1:14,16:14,32:8 --precision 3
    same_files "$work/out" txt
    # A synthetic SRTM tile, clipped to 121 x 121 samples.
    python3 - "$work/N47E011.hgt" <<'PY'
import struct, sys
with open(sys.argv[1], "wb") as f:
    for i in range(1201):
        f.write(struct.pack(">1201h", *[(i * 13 + j * 7) % 3000 for j in range(1201)]))
PY
    file_runs "$work/N47E011.hgt" txt --target-columns 1:14,16:14,32:8 --clip 11,47.9,11.1,48
    same_files "$work/out" txt
    ;;
  spring)
    python3 - "$work" <<'PY'
import random, sys
w = sys.argv[1]
r = random.Random(3)
with open(f"{w}/m.net", "w") as f:
    f.write("mesh\nx\ny\nKOOR\n")
    node = 1
    for i in range(4000):
        groups = []
        for _ in range(1 + i % 3):
            groups.append("%6d%10.5f%10.5f" % (node, r.uniform(6, 12), r.uniform(47, 55)))
            node += 1
        f.write("".join(groups) + "\n")
    f.write("ELEM\n     1     1     2     3\n")
fix = lambda v: ("%.5f" % v)[:9].rjust(10)
with open(f"{w}/s.str", "w") as f:
    f.write("structure file\n")
    for i in range(900):
        f.write("p-ko 3\n")
        for k in range(3):
            f.write("  p%d  " % k + fix(r.uniform(6, 12)) + fix(r.uniform(47, 55)) + " keep\n")
        f.write("l-ko 1\n  l1  " + "".join(fix(r.uniform(6, 12)) + fix(r.uniform(47, 55)) for _ in range(2)) + " tail\n")
        f.write("end\nabcde|6789|header\n%.6f;%.6f;rest;more\n" % (r.uniform(6, 12), r.uniform(47, 55)))
        f.write("plain text\n")
PY
    printf '3d' >"$work/m.3d"
    file_runs "$work/m.net" net
    same_files "$work/out" net 3d
    file_runs "$work/s.str" str
    same_files "$work/out" str
    ;;
  images)
    need gdal_translate
    # 7 parameters (interpolated rows) and an NTv2 grid (point by point
    # within the grid cells), both to a BMP through the image library (whose
    # bytes hold no date) and to a GeoTIFF that copies the source's samples.
    gdal_translate -q -of GTiff -ot Byte -b 1 -b 2 -b 3 -outsize 320 300 -r bilinear \
      -a_ullr 690000 5340000 693200 5337000 -a_nodata none -co PHOTOMETRIC=RGB \
      "$data/geotiff_rgb.tif" "$work/utm.tif"
    par="$root/bench/data/utm32_to_gk3.par"
    file_runs "$work/utm.tif" bmp --background 0,0,0
    same_files "$work/out" bmp
    rm -f "$work"/out.*
    file_runs "$work/utm.tif" tif --background 0,0,0
    same_files "$work/out" tif
    # A grid from DHDN90 to ETRS89 in cells of 36", with shifts that vary
    # from node to node, over the image's Gauss-Krueger zone 4 place.
    python3 - "$work/test.gsb" <<'PY'
import random, struct, sys
r = random.Random(5)
def rec(k, v): return k.ljust(8).encode() + v.ljust(8, b"\0")
def text(k, t): return rec(k, t.ljust(8).encode())
i = lambda k, v: rec(k, struct.pack("<i", v))
d = lambda k, v: rec(k, struct.pack("<d", v))
rows, cols = 31, 41
s = (i("NUM_OREC", 11) + i("NUM_SREC", 11) + i("NUM_FILE", 1) + text("GS_TYPE", "SECONDS")
     + text("VERSION", "TEST") + text("SYSTEM_F", "DHDN90") + text("SYSTEM_T", "ETRS89")
     + d("MAJOR_F", 6377397.155) + d("MINOR_F", 6356078.963) + d("MAJOR_T", 6378137.0)
     + d("MINOR_T", 6356752.314))
s += (text("SUB_NAME", "TEST") + text("PARENT", "NONE") + text("CREATED", "") + text("UPDATED", "")
      + d("S_LAT", 47.9 * 3600) + d("N_LAT", 48.2 * 3600) + d("E_LONG", -11.7 * 3600)
      + d("W_LONG", -11.3 * 3600) + d("LAT_INC", 36.0) + d("LONG_INC", 36.0)
      + i("GS_COUNT", rows * cols))
for _ in range(rows * cols):
    s += struct.pack("<4f", r.uniform(0.2, 0.6), r.uniform(-1.8, -1.2), 0.0, 0.0)
s += text("END", "")
open(sys.argv[1], "wb").write(s)
PY
    gdal_translate -q -of GTiff -ot Byte -b 1 -b 2 -b 3 -outsize 320 300 -r bilinear \
      -a_ullr 4468000 5334000 4471200 5331000 -a_nodata none -co PHOTOMETRIC=RGB \
      "$data/geotiff_rgb.tif" "$work/gk.tif"
    for t in 1 2 7; do
      for ext in bmp tif; do
        "$cli" transform --from EPSG:31468 --to EPSG:25832 --via "$work/test.gsb" \
          --source "$work/gk.tif" --target "$work/grid.$t.$ext" --background 0,0,0 --threads "$t" \
          2>"$work/err" || fail "grid run to $ext with $t threads: exit $?"
      done
    done
    same_files "$work/grid" bmp tif
    ;;
  *) fail "unknown case $case_name" ;;
esac
exit 0
