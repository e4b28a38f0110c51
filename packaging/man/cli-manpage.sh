#!/bin/sh
# Writes the quarn-cli manual page from the program's own --help texts, so
# that the page always lists the commands and options the built program has.
#   cli-manpage.sh QUARN_CLI TEMPLATE OUTPUT
# TEMPLATE is a man page with comment lines '.\" generated: PART' where PART is
# SYNOPSIS, COMMAND_LIST, COMMANDS, EXIT_STATUS or EXAMPLES, each replaced by
# that part made from the help.
set -eu
exe=$1 template=$2 output=$3
pages=$(mktemp)
trap 'rm -f "$pages" "$pages.out"' EXIT

# Every help page, each behind a line "@@PAGE title". A page that names
# another one ('quarn-cli transform --source --help') brings that one along.
{
  echo "@@PAGE"
  "$exe" --help
  for cmd in $("$exe" --help | awk '/^Commands:/ { on = 1; next } on && /^  [a-z]/ { print $1 } on && /^$/ { on = 0 }'); do
    echo "@@PAGE $cmd"
    "$exe" "$cmd" --help
    for opt in $("$exe" "$cmd" --help | sed -n "s/.*quarn-cli $cmd \(--[a-z0-9-]*\) --help.*/\1/p" | sort -u); do
      echo "@@PAGE $cmd $opt"
      "$exe" "$cmd" "$opt" --help
    done
  done
} >"$pages"

awk -v pages="$pages" '
function esc(s) {
  gsub(/\\/, "\\e", s)
  gsub(/-/, "\\-", s)
  if (s ~ /^[.\047]/) s = "\\&" s
  return s
}
function indent(s) { match(s, /^ */); return RLENGTH }
function add(part, text) { out[part] = out[part] text "\n" }
# Ends the open block, writing what closes it.
function close_block() {
  if (closer != "") add(closer_part, closer)
  closer = ""; block = ""
}
function open_verbatim(part) {
  add(part, ".PP\n.RS 4\n.nf"); closer = ".fi\n.RE"; closer_part = part
}

# Help pages: each line goes to the synopsis, the command list, a command
# section, the exit statuses or the examples.
FILENAME == pages {
  line = $0
  if (line ~ /^@@PAGE/) {
    close_block(); title = substr(line, 8)
    if (title != "") add("COMMANDS", ".SS \"" esc(title) "\"")
    next
  }
  if (line ~ /^[ \t]*$/) { if (block != "example_head") close_block(); next }
  if (line ~ /^Usage: /) {
    close_block(); sub(/^Usage: +/, "", line)
    add("SYNOPSIS", ".PP\n.nf\n" esc(line)); closer = ".fi"; closer_part = "SYNOPSIS"; block = "usage"
    next
  }
  if (block == "usage" && indent(line) > 0) { add("SYNOPSIS", esc(line)); next }
  if (line ~ /^Exit status:/) {
    close_block(); sub(/^Exit status: */, "", line); block = "exit"
    add("EXIT_STATUS", ".TP\n\\fBquarn\\-cli " esc(title) "\\fR\n" esc(line))
    next
  }
  if (block == "exit") { add("EXIT_STATUS", esc(line)); next }
  if (line ~ /^Examples?([ :(]|$)/) { close_block(); block = "example_head"; head = "" }
  if (block == "example_head") {
    head = head (head == "" ? "" : " ") line
    if (line !~ /:$/) next
    sub(/^Examples?:?/, "", head); sub(/:$/, "", head); sub(/^ *\(/, "", head); sub(/\) *$/, "", head)
    if (title != example_title) add("EXAMPLES", ".SS \"quarn\\-cli " esc(title) "\"")
    example_title = title
    if (head != "") add("EXAMPLES", ".PP\n" esc(head))
    open_verbatim("EXAMPLES"); block = "example"
    next
  }
  if (block == "example") { sub(/^  /, "", line); add("EXAMPLES", esc(line)); next }
  if (title == "") {
    # The overview page gives only the command list.
    if (line ~ /^Commands:/) { close_block(); block = "commands"; next }
    if (block == "commands" && line ~ /^  [a-z]/) {
      name = line; sub(/^ +/, "", name); summary = name
      sub(/ .*/, "", name); sub(/^[^ ]+ +/, "", summary)
      add("COMMAND_LIST", ".TP\n\\fB" esc(name) "\\fR\n" esc(summary))
    }
    next
  }
  if (line ~ /^ +-/) {
    # An option: its tag runs up to the first gap of two blanks.
    if (block != "options") close_block()
    block = "options"; option_indent = indent(line)
    tag = line; sub(/^ +/, "", tag); text = ""
    if (match(tag, /  +/)) { text = substr(tag, RSTART + RLENGTH); tag = substr(tag, 1, RSTART - 1) }
    add("COMMANDS", ".TP\n\\fB" esc(tag) "\\fR")
    if (text != "") add("COMMANDS", esc(text))
    next
  }
  if (block == "options" && indent(line) > option_indent) {
    sub(/^ +/, "", line); add("COMMANDS", esc(line)); next
  }
  if (indent(line) > 0) {
    if (block != "verbatim") { close_block(); open_verbatim("COMMANDS"); block = "verbatim" }
    sub(/^  /, "", line); add("COMMANDS", esc(line))
    next
  }
  if (block != "text") { close_block(); add("COMMANDS", ".PP"); block = "text" }
  add("COMMANDS", esc(line))
  next
}

# The template, with the generated parts in place of their markers.
FNR == 1 { close_block() }
/^\.\\" generated: [A-Z_]+$/ { printf "%s", out[$3]; next }
{ print }
' "$pages" "$template" >"$pages.out"
mv "$pages.out" "$output"
