#!/usr/bin/env bash
# dBase and shape runs of quarn-cli against ogr2ogr (gdal-bin).
#   bench/dbf_shp_vs_ogr2ogr.sh [BUILD_DIR] [--check-only]
# 1. Agreement: the ogr2ogr-written test shapefiles (points, a two-part line, a
#    polygon with a hole, Z and M lines) go from WGS 84 longitude/latitude to
#    UTM zone 32 through quarn-cli and through ogr2ogr; ogrinfo must open every
#    result and all vertices must agree to 1 mm.
# 2. Speed (skipped with --check-only): a 1,000,000-record dBase table and a
#    1,000,000-vertex shapefile, timed with both programs; prints the ratio
#    ogr2ogr time / quarn-cli time (above 1 means quarn-cli is faster).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[[ "${1:-}" == --check-only ]] && build=$root/build
check_only=0
for a in "$@"; do [[ "$a" == --check-only ]] && check_only=1; done
cli=$build/cli/quarn-cli
par=$root/cli/tests/data/utm32_wgs84.par
data=$root/formats/tests/data
for tool in ogr2ogr ogrinfo python3; do
  command -v $tool >/dev/null || { echo "$tool is not installed; nothing compared"; exit 0; }
done
[[ -x "$cli" ]] || { echo "build quarn-cli first ($cli)"; exit 1; }
export QUARNdata=/nonexistent
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every number of every geometry line ogrinfo prints, in order.
coords() {
  ogrinfo -q -al "$1" | grep -E '^  (POINT|LINESTRING|MULTILINESTRING|POLYGON|MULTIPOLYGON)' \
    | grep -oE -- '-?[0-9]+(\.[0-9]+)?(e[-+]?[0-9]+)?'
}

status=0
for f in pts lines poly linez linem; do
  cp "$data/$f".{shp,shx,dbf} "$work/"
  "$cli" transform "$par" --source "$work/$f.shp" --target "$work/$f.q.shp" 2>/dev/null
  ogr2ogr -s_srs EPSG:4326 -t_srs EPSG:32632 "$work/$f.o.shp" "$work/$f.shp"
  if ! ogrinfo -q -al "$work/$f.q.shp" >/dev/null; then
    echo "FAIL $f: ogrinfo cannot open the quarn-cli result"; status=1; continue
  fi
  paste <(coords "$work/$f.q.shp") <(coords "$work/$f.o.shp") | python3 -c '
import sys
name = sys.argv[1]
worst, n = 0.0, 0
for line in sys.stdin:
    a, _, b = line.strip().partition("\t")
    if not a or not b:
        print(f"FAIL {name}: different vertex counts"); sys.exit(1)
    worst = max(worst, abs(float(a) - float(b))); n += 1
ok = n > 0 and worst <= 0.001
tag = "ok  " if ok else "FAIL"
print(f"{tag} {name}: {n} values, largest difference {worst * 1000:.3f} mm")
sys.exit(0 if ok else 1)' "$f" || status=1
done
[[ $check_only == 1 ]] && exit $status

now() { date +%s.%N; }
ratio() { python3 -c "import sys; q, o = float(sys.argv[1]), float(sys.argv[2]); print(f'{sys.argv[3]}: quarn-cli {q:.2f} s, ogr2ogr {o:.2f} s, ratio {o / q:.2f}')" "$@"; }

echo "making 1,000,000 records and 1,000,000 vertices..."
python3 - "$work" <<'PY'
import random, sys
w = sys.argv[1]
random.seed(8)
with open(f"{w}/big.csv", "w") as f:
    f.write("id,name,lon,lat,h\n")
    for i in range(1000000):
        f.write(f"{i},P{i},{random.uniform(6, 12):.9f},{random.uniform(47, 55):.9f},{random.uniform(0, 900):.3f}\n")
with open(f"{w}/lines.csv", "w") as f:
    f.write("id,WKT\n")
    for i in range(1000):
        lon, lat = random.uniform(6, 12), random.uniform(47, 55)
        pts = ",".join(f"{lon + k * 1e-4:.9f} {lat + k * 1e-4:.9f}" for k in range(1000))
        f.write(f'{i},"LINESTRING ({pts})"\n')
PY
ogr2ogr -f "ESRI Shapefile" "$work/big.dbf" "$work/big.csv" -oo AUTODETECT_TYPE=YES
ogr2ogr -f "ESRI Shapefile" "$work/lines1m.shp" "$work/lines.csv" -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO
cat > "$work/big.vrt" <<VRT
<OGRVRTDataSource><OGRVRTLayer name="big"><SrcDataSource>$work/big.dbf</SrcDataSource>
<GeometryType>wkbPoint</GeometryType><LayerSRS>EPSG:4326</LayerSRS>
<GeometryField encoding="PointFromColumns" x="lon" y="lat"/></OGRVRTLayer></OGRVRTDataSource>
VRT

# dBase: the source's fields and the new coordinates in one table.
t0=$(now); "$cli" transform "$par" --source "$work/big.dbf" --target "$work/big.q.dbf" \
  --source-fields lon,lat --export append:E,N 2>/dev/null; t1=$(now)
ogr2ogr -f CSV -lco GEOMETRY=AS_XY -t_srs EPSG:32632 "$work/big.o.csv" "$work/big.vrt"; t2=$(now)
ratio "$(echo "$t1 - $t0" | bc)" "$(echo "$t2 - $t1" | bc)" "dBase 1,000,000 records"

t0=$(now); "$cli" transform "$par" --source "$work/lines1m.shp" --target "$work/l.q.shp" 2>/dev/null; t1=$(now)
ogr2ogr -s_srs EPSG:4326 -t_srs EPSG:32632 "$work/l.o.shp" "$work/lines1m.shp"; t2=$(now)
ratio "$(echo "$t1 - $t0" | bc)" "$(echo "$t2 - $t1" | bc)" "shape 1,000,000 vertices"
exit $status
