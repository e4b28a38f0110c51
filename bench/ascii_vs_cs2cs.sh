#!/usr/bin/env bash
# Transforms one table of UTM zone 32 / WGS 84 points to Gauss-Krueger zone 3 /
# Bessel (7-parameter Helmert) with quarn-cli's file mode and with PROJ's
# cs2cs, and prints both speeds, their ratio, peak memory and the largest
# coordinate difference between the two results.
# Usage: bench/ascii_vs_cs2cs.sh [LINES (default 1000000)] [BUILD_DIR (default build)]
set -euo pipefail
lines=${1:-1000000}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build}
cli="$build/cli/quarn-cli"
par="$root/bench/data/utm32_to_gk3.par"
for tool in "$cli" cs2cs /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/quarn-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Columns 1-14 and 15-29, three decimals, over most of zone 32.
python3 - "$lines" "$work/in.txt" <<'PY'
import random, sys
n, path = int(sys.argv[1]), sys.argv[2]
r = random.Random(32)
with open(path, "w") as f:
    for _ in range(n):
        f.write("%14.3f%15.3f\n" % (r.uniform(300000, 700000), r.uniform(5200000, 6100000)))
PY

# Elapsed seconds, CPU seconds (user + system) and peak resident kilobytes
# of one command. On a busy machine the CPU time is the fairer comparison.
measure() {
  local out=$1; shift
  if ! /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >"$out" 2>"$work/stderr"; then
    cat "$work/stderr" >&2
    exit 1
  fi
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$work/time"
}

read -r q_sec q_cpu q_kb < <(measure /dev/null "$cli" transform "$par" --source "$work/in.txt" \
  --target "$work/quarn.txt" --source-columns 1:14,15:15 --target-columns 1:14,15:15 --precision 3)
read -r p_sec p_cpu p_kb < <(measure "$work/cs2cs.txt" cs2cs -f %.3f \
  +proj=utm +zone=32 +datum=WGS84 +to \
  +proj=tmerc +lat_0=0 +lon_0=9 +k=1 +x_0=3500000 +y_0=0 +ellps=bessel \
  +towgs84=598.1,73.7,418.2,0.202,0.045,-2.455,6.7 "$work/in.txt")

python3 - "$lines" "$q_sec" "$q_cpu" "$q_kb" "$p_sec" "$p_cpu" "$p_kb" "$work/quarn.txt" "$work/cs2cs.txt" <<'PY'
import sys
n = int(sys.argv[1])
q_sec, q_cpu, q_kb = float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
p_sec, p_cpu, p_kb = float(sys.argv[5]), float(sys.argv[6]), int(sys.argv[7])
worst = 0.0
count = 0
with open(sys.argv[8]) as a, open(sys.argv[9]) as b:
    for la, lb in zip(a, b):
        xa, ya = float(la[:14]), float(la[14:29])
        xb, yb = (float(v) for v in lb.split()[:2])
        worst = max(worst, abs(xa - xb), abs(ya - yb))
        count += 1
rate = lambda s: n / s / 1e6 if s > 0 else float("inf")
ratio = lambda p, q: p / q if q > 0 else float("inf")
print(f"lines               {n}")
print(f"                    {'wall':>8}  {'M lines/s':>9}  {'cpu':>8}  {'M lines/s':>9}  {'peak RSS':>9}")
for name, sec, cpu, kb in (("quarn-cli", q_sec, q_cpu, q_kb), ("cs2cs", p_sec, p_cpu, p_kb)):
    print(f"{name:<20}{sec:7.2f}s  {rate(sec):9.3f}  {cpu:7.2f}s  {rate(cpu):9.3f}  {kb / 1024:6.1f} MB")
print(f"speed ratio         {ratio(p_sec, q_sec):7.2f}x wall, {ratio(p_cpu, q_cpu):.2f}x cpu (quarn-cli over cs2cs)")
print(f"largest difference  {worst:8.3f} m over {count} points (approximate inverse Helmert vs PROJ)")
if count != n:
    print(f"!! {count} lines compared, expected {n}")
    sys.exit(1)
PY
