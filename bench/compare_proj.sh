#!/usr/bin/env bash
# Compares the per-point cost of bench_geodesy with PROJ on the same points:
#   - "PROJ lib": PROJ's library through proj_trans_generic on arrays (called
#     from Python's ctypes, so no text I/O is timed), CPU time per point;
#   - "cct": the cct command-line tool (proj-bin) on a text file of the same
#     points, CPU time per point, which is mostly number parsing and printing.
#   bench/compare_proj.sh [BUILD_DIR] [POINTS]      (defaults: build, 1000000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
n=${2:-1000000}
bench="$build/bench/bench_geodesy"
for tool in cct python3 awk; do
  command -v "$tool" >/dev/null || { echo "$tool not found (apt install proj-bin python3)" >&2; exit 1; }
done
[[ -x "$bench" ]] || { echo "$bench not built (cmake --build $build --target bench_geodesy)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }

helmert="+proj=helmert +x=-598.1 +y=-73.7 +z=-418.2 +rx=-0.202 +ry=-0.045 +rz=2.455 +s=-6.7 +convention=position_vector"
# name | PROJ definition | input (geo, utm or cart) | direction
cases=(
  "BM_GeographicToCartesian|+proj=cart +ellps=WGS84|geo|1"
  "BM_CartesianToGeographic|+proj=cart +ellps=WGS84|cart|-1"
  "BM_Helmert/small:0|$helmert +exact|cart|1"
  "BM_Helmert/small:1|$helmert|cart|1"
  "BM_TmForward|+proj=utm +zone=32 +ellps=WGS84|geo|1"
  "BM_TmInverse|+proj=utm +zone=32 +ellps=WGS84|utm|-1"
  "BM_GeographicHelmertGeographic|+proj=pipeline +step +proj=cart +ellps=WGS84 +step $helmert +exact +step +inv +proj=cart +ellps=bessel|geo|1"
  "BM_UtmToGaussKrueger|+proj=pipeline +step +inv +proj=utm +zone=32 +ellps=WGS84 +step +proj=cart +ellps=WGS84 +step $helmert +exact +step +inv +proj=cart +ellps=bessel +step +proj=tmerc +lon_0=9 +x_0=3500000 +ellps=bessel|utm|1"
)
printf '%s\n' "${cases[@]}" > "$tmp/cases.txt"

# The library: same point pattern as the benchmark (latitudes 47..55,
# longitudes 6..15, heights 0..800 m), prepared before the clock starts.
python3 - "$n" "$tmp/cases.txt" > "$tmp/lib.txt" <<'PY'
import ctypes, ctypes.util, math, sys, time
n = int(sys.argv[1])
lib = ctypes.CDLL(ctypes.util.find_library("proj") or "libproj.so.25")
lib.proj_context_create.restype = ctypes.c_void_p
lib.proj_create.restype = ctypes.c_void_p
lib.proj_create.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
D = ctypes.POINTER(ctypes.c_double)
lib.proj_trans_generic.restype = ctypes.c_size_t
lib.proj_trans_generic.argtypes = [ctypes.c_void_p, ctypes.c_int] + \
    [D, ctypes.c_size_t, ctypes.c_size_t] * 4
ctx = lib.proj_context_create()
def make(defn):
    p = lib.proj_create(ctx, defn.encode())
    if not p:
        sys.exit("PROJ rejects " + defn)
    return p
def trans(p, direction, pts):
    x, y, z = ((ctypes.c_double * n)(*c) for c in pts)
    t0 = time.process_time()
    lib.proj_trans_generic(p, direction, x, 8, n, y, 8, n, z, 8, n, None, 0, 0)
    return time.process_time() - t0, (list(x), list(y), list(z))
geo = ([math.radians(6 + 9 * ((i * 61) % 4096) / 4096) for i in range(n)],
       [math.radians(47 + 8 * ((i * 37) % 4096) / 4096) for i in range(n)],
       [800 * ((i * 13) % 4096) / 4096 for i in range(n)])
inputs = {"geo": geo}
_, inputs["utm"] = trans(make("+proj=utm +zone=32 +ellps=WGS84"), 1, geo)
_, inputs["cart"] = trans(make("+proj=cart +ellps=WGS84"), 1, geo)
with open(sys.argv[2]) as f:
    for line in f:
        name, defn, kind, direction = line.rstrip("\n").split("|")
        t, _ = trans(make(defn), int(direction), inputs[kind])
        print(name, t * 1e9 / n)
PY

# cct reads degrees for angular input; the same points as text.
awk -v n="$n" 'BEGIN { for (i = 0; i < n; i++)
  printf "%.9f %.9f %.3f 0\n", 6 + 9 * ((i * 61) % 4096) / 4096, 47 + 8 * ((i * 37) % 4096) / 4096,
         800 * ((i * 13) % 4096) / 4096 }' > "$tmp/geo.txt"
cct -d 4 +proj=utm +zone=32 +ellps=WGS84 < "$tmp/geo.txt" > "$tmp/utm.txt"
cct -d 4 +proj=cart +ellps=WGS84 < "$tmp/geo.txt" > "$tmp/cart.txt"
: > "$tmp/cct.txt"
while IFS='|' read -r name defn kind direction; do
  inv=()
  [[ $direction == -1 ]] && inv=(-I)
  TIMEFORMAT='%3U + %3S'
  # shellcheck disable=SC2086  # the definition is a list of +key=value words
  t=$( { time cct "${inv[@]}" $defn < "$tmp/$kind.txt" > /dev/null; } 2>&1 )
  echo "$name $(calc "($t) * 1e9 / $n")" >> "$tmp/cct.txt"
done < "$tmp/cases.txt"

"$bench" --benchmark_format=csv 2>/dev/null > "$tmp/ours.csv"

printf '%d points, CPU ns per point\n' "$n"
printf '%-32s %9s %9s %9s %14s\n' operation QUARN "PROJ lib" cct "PROJ lib/QUARN"
# CSV columns: name,iterations,real_time,cpu_time,time_unit,bytes_per_second,items_per_second,...
while IFS=, read -r name _ _ _ _ _ items _; do
  name=${name//\"/}
  lib=$(awk -v k="$name" '$1 == k { print $2 }' "$tmp/lib.txt")
  txt=$(awk -v k="$name" '$1 == k { print $2 }' "$tmp/cct.txt")
  [[ -n "$lib" && -n "$items" ]] || continue
  ours=$(calc "1e9 / $items")
  printf '%-32s %9.1f %9.1f %9.1f %14.1f\n' "$name" "$ours" "$lib" "$txt" "$(calc "$lib / $ours")"
done < "$tmp/ours.csv"
