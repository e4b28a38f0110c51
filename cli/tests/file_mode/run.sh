#!/usr/bin/env bash
# Golden cases of quarn-cli transform in file mode. Usage: run.sh QUARN_CLI CASE
# Each case runs in a fresh folder and checks exit status, standard error,
# the target's bytes and that nothing else is left behind.
set -uo pipefail
cli=$1
case_name=$2
here=$(cd "$(dirname "$0")" && pwd)
par="$here/../data/utm32_wgs84.par"
work=$(mktemp -d "${TMPDIR:-/tmp}/quarn-filemode.XXXXXX")
trap 'rm -rf "$work"' EXIT
export QUARNdata=/nonexistent

fail() { echo "FAIL: $*" >&2; [[ -f "$work/err" ]] && sed 's/^/  stderr: /' "$work/err" >&2; exit 1; }
expect_status() { [[ $status -eq $1 ]] || fail "exit status $status, expected $1"; }
expect_err() { grep -qF -- "$1" "$work/err" || fail "standard error lacks '$1'"; }
expect_files() {  # the folder holds exactly these names
  local have
  have=$(cd "$work" && ls -A | grep -v '^err$' | sort | tr '\n' ' ')
  [[ "$have" == "$1" ]] || fail "files '$have', expected '$1'"
}
run() { "$cli" transform "$par" "$@" 2>"$work/err"; status=$?; }

cp "$here/geographic_comma.txt" "$work/in.txt"
layout=(--source "$work/in.txt" --source-columns 1:9,11:9,21:6 --first-line 2 --decimal-comma)

case "$case_name" in
  golden)
    # Longitude/latitude with decimal commas after a header; the blank line
    # yields no point; heights pass unchanged without --heights.
    run "${layout[@]}" --target "$work/out.txt" --target-columns 1:12,14:12,27:8 --precision 2
    expect_status 0
    expect_err "Info: Transformation..."
    expect_err "Info: Complete (2 points)."
    expected=$'   571666.45   5539109.82   123.40\n   500000.00   5316300.22    -5.00\n'
    [[ "$(cat "$work/out.txt"; echo x)" == "${expected}x" ]] || fail "target: $(cat "$work/out.txt")"
    cmp -s "$here/geographic_comma.txt" "$work/in.txt" || fail "the source changed"
    expect_files "in.txt out.txt "
    ;;
  failed_points)
    # A latitude beyond the pole is no point: no line in the target, counted
    # in the completion line, status 1.
    printf 'Lon       Lat       H\n10,000000 95,000000   1,0\n 9,000000 48,000000  -5,0\n' \
      >"$work/in.txt"
    run "${layout[@]}" --target "$work/out.txt" --target-columns 1:12,14:12 --precision 2
    expect_status 1
    expect_err "Info: Complete (1 point). 1 point failed: no valid position"
    [[ "$(cat "$work/out.txt")" == "   500000.00   5316300.22" ]] || fail "target: $(cat "$work/out.txt")"
    ;;
  two_columns_comma_target)
    run "${layout[@]}" --target "$work/out.txt" --target-columns 1:10,11:11 --precision 1 \
      --target-decimal-comma
    expect_status 0
    [[ "$(head -n 1 "$work/out.txt")" == "  571666,4  5539109,8" ]] || fail "target: $(cat "$work/out.txt")"
    ;;
  same_file)
    ln -s "$work/in.txt" "$work/link.txt"
    run "${layout[@]}" --target "$work/link.txt" --target-columns 1:12,14:12
    expect_status 2
    expect_err "Overwriting of source file is forbidden."
    cmp -s "$here/geographic_comma.txt" "$work/in.txt" || fail "the source changed"
    ;;
  invalid_source)
    printf 'no numbers\nat all\n' >"$work/in.txt"
    run "${layout[@]}" --first-line 1 --target "$work/out.txt" --target-columns 1:12,14:12
    expect_status 2
    expect_err "Warning: File is invalid!"
    expect_files "in.txt "
    ;;
  bad_columns)
    for columns in 1:9 1:9,0:9 1:9,11:x 1:9,11:9,21:6,30:2 1:9,11:9,; do
      run --source "$work/in.txt" --source-columns "$columns" --target "$work/out.txt" \
        --target-columns 1:12,14:12
      expect_status 2
      expect_err "--source-columns takes COL:LEN,COL:LEN[,COL:LEN]"
    done
    expect_files "in.txt "
    ;;
  missing_target_folder)
    run "${layout[@]}" --target "$work/no/out.txt" --target-columns 1:12,14:12
    expect_status 2
    expect_err "(#TRANS-5745)"
    ;;
  interrupt|terminate|hangup)
    # Ctrl-C, `kill`/`timeout` or a closed terminal during the run: "Info:
    # Canceled.", status 2, an earlier file at the target path kept as it
    # was, no partial or temporary file left.
    case "$case_name" in
      interrupt) signal=INT ;;
      terminate) signal=TERM ;;
      hangup) signal=HUP ;;
    esac
    awk 'BEGIN { for (i = 0; i < 2000000; i++) printf "%9.6f %9.6f\n", 9 + (i % 1000) / 1000, 50 }' \
      >"$work/in.txt"
    echo "earlier" >"$work/out.txt"
    "$cli" transform "$par" --source "$work/in.txt" --source-columns 1:9,11:9 \
      --target "$work/out.txt" --target-columns 1:12,14:12 2>"$work/err" &
    pid=$!
    for _ in $(seq 1 600); do
      grep -qF "Info: Transformation..." "$work/err" && break
      sleep 0.05
    done
    kill -"$signal" "$pid"
    wait "$pid"
    status=$?
    expect_status 2
    expect_err "Info: Canceled."
    [[ "$(cat "$work/out.txt")" == "earlier" ]] || fail "the earlier target was touched"
    expect_files "in.txt out.txt "
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
