#!/usr/bin/env bash
# quarn-cli's manual page and bash completion against the program's --help:
# every command and every option it lists is documented and offered, and
# nothing else; option values complete to the files or words they take.
#   cli_docs_test.sh QUARN_CLI MANPAGE COMPLETION
set -uo pipefail
exe=$(realpath "$1") page=$(realpath "$2") completion=$(realpath "$3")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The options named in standard input, sorted, one per line.
options() { grep -o -- '--[a-z0-9][a-z0-9-]*' | sort -u; }
# differ LIST NAME EXPECTED: the lines only in LIST (named NAME) or only in --help.
differ() {
  comm -3 <(printf '%s\n' "$1") <(printf '%s\n' "$3") |
    sed "s/^\t/  only in --help: /; t; s/^/  only in the $2: /"
}

# The completion's own reader of a command's help pages serves as the reference
# too: the page, made by another reader, must come out the same.
source "$completion"

commands=$("$exe" --help | awk '/^Commands:/ { on = 1; next } on && /^  [a-z]/ { print $1 } on && /^$/ { on = 0 }')
[[ -n $commands ]] || { echo "FAIL: no commands in quarn-cli --help"; exit 1; }

# The page's text per command: synopsis lines, the command's sections and examples.
man_text=$(sed 's/\\-/-/g; s/\\f[BIR]//g; s/\\e/\\/g' "$page" | awk '
  /^\.SH / { section = $2; cmd = ""; next }
  section == "SYNOPSIS" && /^quarn-cli / { cmd = $2 }
  section == "COMMANDS" && /^\.SS / { cmd = $2; gsub(/"/, "", cmd) }
  section == "EXAMPLES" && /^\.SS / { cmd = $3; gsub(/"/, "", cmd) }
  section == "DESCRIPTION" && /^\.TP/ { getline; print "@list " $1; next }
  cmd != "" { print cmd " " $0 }')

complete_words() {  # complete_words WORD... : the completions of the last word
  COMP_WORDS=("$exe" "$@"); COMP_CWORD=$#; COMPREPLY=()
  _quarn_cli
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

listed=$(grep '^@list ' <<<"$man_text" | cut -d' ' -f2 | sort)
[[ $listed == "$(sort <<<"$commands")" ]] || fail "the page's command list differs from --help:
$(differ "$listed" page "$(sort <<<"$commands")")"
offered=$(complete_words "")
[[ $offered == "$(printf '%s\n' $commands --help | sort)" ]] || fail "completion of the command differs:
$(differ "$offered" completion "$(printf '%s\n' $commands --help | sort)")"

for cmd in $commands; do
  help=$(_quarn_cli_help "$exe" "$cmd")
  expected=$(options <<<"$help")
  [[ -n $expected ]] || fail "quarn-cli $cmd --help names no option"
  documented=$(grep "^$cmd " <<<"$man_text" | options)
  [[ $expected == "$documented" ]] || fail "the page's options of '$cmd' differ from its --help:
$(differ "$documented" page "$expected")"
  offered=$(complete_words "$cmd" --)
  [[ $expected == "$offered" ]] || fail "completion of '$cmd --' differs from its --help:
$(differ "$offered" completion "$expected")"
  # Words offered as an option's value are words of the help.
  for opt in $expected; do
    kind=$(_quarn_cli_values "$opt" "$help")
    [[ $kind == words* ]] || continue
    for word in ${kind#words }; do
      grep -q -- "$word" <<<"$help" || fail "'$cmd $opt' completes to '$word', which its help does not name"
    done
  done
done

# Values: settings files for transform, grids for --via, folders for --datadir,
# what to list.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" && mkdir sub && touch a.par B.PAR c.txt g.gsb h.GSA p.dbf
check() {  # check "EXPECTED..." WORD...
  local expected; expected=$(printf '%s\n' $1 | sort); shift
  local got; got=$(complete_words "$@")
  [[ $got == "$expected" ]] || fail "completing '$*': got [$(echo $got)], expected [$(echo $expected)]"
}
check "B.PAR a.par sub" transform ""
check "a.par" transform a
check "g.gsb h.GSA sub" transform a.par --via ""
check "sub" transform a.par --datadir ""
check "B.PAR a.par c.txt g.gsb h.GSA p.dbf sub" transform a.par --source ""
check "ascii grid dbf shp spring" transform a.par --source p.dbf --source-type ""
check "" transform a.par --precision ""
check "B.PAR a.par sub" transform --heights ""
check "B.PAR a.par sub" transform --from EPSG:4326 --to EPSG:32632 --save-settings ""
check "crs ellipsoids transformations" list ""
# EPSG codes, which bash hands over split at the colon.
check "4326" transform --from EPSG : 4326
COMP_WORDBREAKS=${COMP_WORDBREAKS//:} check "EPSG:4326" transform --from EPSG:4326 --to EPSG:4326
check "g.gsb" transform --from EPSG:4326 --to EPSG:32632 --via g
systems=$("$exe" list crs | wc -l)
((systems > 0)) && [[ $(complete_words transform --to EPSG : | wc -l) == "$systems" ]] ||
  fail "completing 'transform --to EPSG:' does not offer the $systems systems of 'list crs'"
shift_code=$("$exe" list transformations | head -n 1 | cut -f1)
check "${shift_code#EPSG:}" transform --from EPSG:4326 --via EPSG : "${shift_code#EPSG:}"
check "" list crs ""
check "p.dbf sub" estimate ""
check "sub" selftest ""

((failures == 0)) || { echo "$failures failure(s)"; exit 1; }
echo "quarn-cli: $(wc -w <<<"$commands") commands; page and completion match --help"
