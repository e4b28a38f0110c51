#!/usr/bin/env bash
# quarn-cli with one worker thread against its default (every core the process
# may use), in one run, on the same files:
#   - 5,000,000 ASCII lines, UTM 32 -> Gauss-Krueger 3 (7-parameter Helmert),
#     in file mode and in stream mode;
#   - a 1,000,000-vertex shapefile (1000 lines of 1000 vertices), WGS 84 -> UTM 32;
#   - a 4000 x 4000 RGB GeoTIFF, UTM 32 -> Gauss-Krueger 3 (seven parameters);
#   - the same image from Gauss-Krueger 3 (DHDN) to UTM 32 (ETRS89) through
#     the NTv2 grid BETA2007.gsb of proj-data, and gdalwarp -r near with the
#     same grid and output size.
# Each pair runs in turn ROUNDS times (default 3), the short shapefile and
# image pairs three times as often; the medians are printed with the ratio threads-1 /
# default (above 1: the default is faster) of the medians and the median of
# each round's own ratio, and
# for the NTv2 image the ratio gdalwarp / quarn-cli. The outputs of the two
# thread counts must be byte for byte the same. Each measured run makes a
# new target: the earlier round's output and its companions are removed
# before it, outside the timing (deleting a large file takes as long with
# any thread count; overwriting would add it to both). On a machine shared
# with other work the wall times follow the load: the load average is
# printed.
# BENCH_PRIORITY=N (root only) runs the measured commands alone under the
# real-time priority N, so that they go before the machine's other work.
#   bench/threads.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
export LC_NUMERIC=C  # $EPOCHREALTIME with a decimal point
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
rounds=${2:-3}
priority=${BENCH_PRIORITY:-}
cli=$build/cli/quarn-cli
grid=/usr/share/proj/BETA2007.gsb
for tool in python3 /usr/bin/time; do
  command -v $tool >/dev/null || { echo "$tool is not installed"; exit 1; }
done
[[ -x "$cli" ]] || { echo "build quarn-cli first ($cli)"; exit 1; }
export QUARNdata=$build/data/params
work=$(mktemp -d "${TMPDIR:-/tmp}/quarn-threads.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "cores usable: $(nproc), load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)${priority:+,
measured under real-time priority $priority}"

python3 - "$work" <<'PY'
import random, sys
w = sys.argv[1]
r = random.Random(32)
with open(f"{w}/in.txt", "w") as f, open(f"{w}/in.pts", "w") as g:
    for _ in range(5000000):
        x, y = r.uniform(300000, 700000), r.uniform(5200000, 6100000)
        f.write("%14.3f%15.3f\n" % (x, y))
        g.write("%.3f %.3f\n" % (x, y))
with open(f"{w}/lines.csv", "w") as f:
    f.write("id,WKT\n")
    for i in range(1000):
        lon, lat = r.uniform(6, 12), r.uniform(47, 55)
        pts = ",".join(f"{lon + k * 1e-4:.9f} {lat + k * 1e-4:.9f}" for k in range(1000))
        f.write(f'{i},"LINESTRING ({pts})"\n')
PY

# seconds wall, seconds CPU of one command (stdout to $1, stdin from $input).
input=/dev/null
# The wall time is taken to the microsecond: time's own has 10 ms steps, a
# twentieth of an image run.
measure() {
  local out=$1; shift
  local start=$EPOCHREALTIME
  ${priority:+chrt -f "$priority"} /usr/bin/time -f "%U %S" -o "$work/time" "$@" \
    <"$input" >"$out" 2>"$work/err" || {
    cat "$work/err" >&2; exit 1; }
  local end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" '{ printf "%.4f %.2f\n", e - s, $1 + $2 }' "$work/time"
}

# pair NAME OUTPUT_FILE ARGS...: the run with --threads 1 and the default,
# in turn, $pair_rounds times; OUTPUT_FILE is where ARGS write.
pair_rounds=$rounds
pair() {
  local name=$1 out=$2; shift 2
  : >"$work/$name.times"
  for ((i = 0; i < pair_rounds; i++)); do
    for t in 1 0; do
      local target=${out/@/$t}
      [[ -n $target ]] && rm -f "${target%.*}".*
      read -r wall cpu < <(measure "$work/stdout.$t" "$cli" transform "$@" --threads $t \
        ${target:+--target "$target"})
      echo "$t $wall $cpu" >>"$work/$name.times"
    done
  done
}

same() { cmp -s "$1" "$2" || { echo "FAIL: $3 differs between 1 thread and the default"; exit 1; }; }

par=$root/bench/data/utm32_to_gk3.par
pair ascii "$work/ascii.@.txt" "$par" --source "$work/in.txt" --source-columns 1:14,15:15 \
  --target-columns 1:14,15:15 --precision 3
same "$work/ascii.1.txt" "$work/ascii.0.txt" "the ASCII table"
input=$work/in.pts
pair stream "" "$par" --precision 3
input=/dev/null
same "$work/stdout.1" "$work/stdout.0" "stream mode"

rows="ascii stream"
# A shapefile or image run takes a fifth of a second, and a machine shared
# with other work slows one run in several by as much: three times the rounds.
pair_rounds=$((rounds * 3))
if command -v ogr2ogr >/dev/null; then
  ogr2ogr -f "ESRI Shapefile" "$work/lines.shp" "$work/lines.csv" -oo GEOM_POSSIBLE_NAMES=WKT \
    -oo KEEP_GEOM_COLUMNS=NO
  pair shape "$work/shape.@.shp" "$root/cli/tests/data/utm32_wgs84.par" --source "$work/lines.shp"
  same "$work/shape.1.shp" "$work/shape.0.shp" "the shapefile"
  rows="$rows shape"
else
  echo "ogr2ogr is not installed: no shapefile row"
fi

gdal_note=""
if command -v gdal_translate >/dev/null && command -v gdalwarp >/dev/null; then
  make_image() {  # NAME LEFT TOP
    gdal_translate -q -of GTiff -ot Byte -b 1 -b 2 -b 3 -outsize 4000 4000 -r bilinear \
      -a_ullr "$2" "$3" $(($2 + 4000)) $(($3 - 4000)) -a_nodata none -co PHOTOMETRIC=RGB \
      "$root/formats/tests/data/geotiff_rgb.tif" "$work/$1.tif"
  }
  make_image utm 690000 5340000
  pair image7 "$work/image7.@.tif" "$par" --source "$work/utm.tif" --background 0,0,0
  same "$work/image7.1.tif" "$work/image7.0.tif" "the seven-parameter image"
  rows="$rows image7"
  if [[ -f $grid ]]; then
    make_image gk 3468000 5340000
    pair ntv2 "$work/ntv2.@.tif" --from EPSG:31467 --to EPSG:25832 --via "$grid" \
      --source "$work/gk.tif" --background 0,0,0
    same "$work/ntv2.1.tif" "$work/ntv2.0.tif" "the NTv2 image"
    rows="$rows ntv2"
    : >"$work/gdalwarp.times"
    for ((i = 0; i < pair_rounds; i++)); do
      rm -f "$work/g.tif"
      read -r wall cpu < <(measure /dev/null gdalwarp -q -overwrite -r near -ts 4000 4000 \
        -s_srs "+proj=tmerc +lat_0=0 +lon_0=9 +k=1 +x_0=3500000 +y_0=0 +ellps=bessel +nadgrids=$grid" \
        -t_srs "+proj=utm +zone=32 +ellps=GRS80 +units=m" "$work/gk.tif" "$work/g.tif")
      echo "g $wall $cpu" >>"$work/gdalwarp.times"
    done
    gdal_note="$work/gdalwarp.times"
  else
    echo "$grid (proj-data) is missing: no NTv2 row"
  fi
else
  echo "gdal-bin is not installed: no image rows"
fi

python3 - "$work" "$gdal_note" $rows <<'PY'
import statistics, sys
work, gdal = sys.argv[1], sys.argv[2]
def runs(name):
    t = {}
    for line in open(f"{work}/{name}.times"):
        k, wall, cpu = line.split()
        t.setdefault(k, []).append((float(wall), float(cpu)))
    return t
def load(name):
    return {k: (statistics.median(w for w, _ in v), statistics.median(c for _, c in v))
            for k, v in runs(name).items()}
print(f"{'case':<8} {'1 thread':>16} {'default':>16}   threads 1/default")
print(f"{'':<8} {'wall s  cpu s':>16} {'wall s  cpu s':>16}   median wall, paired")
for name in sys.argv[3:]:
    t = load(name)
    (w1, c1), (w0, c0) = t["1"], t["0"]
    # The two runs of a round are next to each other in time: the median of
    # their ratios leaves out most of the machine's drift between rounds.
    r = runs(name)
    paired = statistics.median(a[0] / b[0] for a, b in zip(r["1"], r["0"]))
    print(f"{name:<8} {w1:8.3f} {c1:7.2f} {w0:8.3f} {c0:7.2f}   {w1 / w0:5.2f}  {paired:5.2f}")
    if name == "ntv2" and gdal:
        g = load("gdalwarp")["g"]
        print(f"gdalwarp -r near, same grid: wall {g[0]:.3f} s, cpu {g[1]:.2f} s; "
              f"ratio gdalwarp/quarn-cli (default) {g[0] / w0:.2f} wall, {g[1] / c0:.2f} cpu")
PY
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
