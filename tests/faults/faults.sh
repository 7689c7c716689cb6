#!/bin/sh
# Fault injection through the real programs: runs the rows of faults.txt.
#   tests/faults/faults.sh BIN_FOLDER WORK_FOLDER [TEST...]
# Each test lays out its files in WORK_FOLDER/TEST, runs a program of BIN_FOLDER under
# /usr/bin/time, and checks what the row expects. It prints one line per run:
#   TEST PROGRAM: exit N, T s, M KB peak; the file holds ...
# Without TEST names every row runs. Exit status: 0 passed, 1 failed, 77 skipped.
#
# Root passes every permission check, so as root a row that runs "as nobody" drops to the user
# nobody with setpriv. nobody may not reach BIN_FOLDER or WORK_FOLDER (a clone in root's home or
# in a folder of mode 700), so such a test runs a copy of the program in a folder of its own
# from mktemp -d, opened to everyone (TMPDIR chooses where). It is skipped when setpriv or
# nobody is missing, or when nobody cannot run the copy there.
# shellcheck disable=SC2317  # functions called through the clauses of the table
set -u
set -f # the table's texts are not file name patterns
if [ $# -lt 2 ]; then
  echo "usage: $0 BIN_FOLDER WORK_FOLDER [TEST...]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
table=$here/faults.txt
bin=$(cd "$1" && pwd)
work=$2
shift 2
mkdir -p "$work"
work=$(cd "$work" && pwd)
converters="cellkeys_a cellkeys_b cellkeys_c cellkeys_d cellkeys_e phskeys_a phskeys_b phskeys_c phskeys_d"

failed=0
skipped=0
context=

# --- texts and files -------------------------------------------------------------------------

sjis() { iconv -f UTF-8 -t CP932; }
crlf() { awk '{ printf "%s\r\n", $0 }'; }
trim() { printf '%s' "$1" | sed 's/^[[:space:]]*//; s/[[:space:]]*$//'; }

# text TEXT: TEXT, where "C*N" stands for N times the character C.
text() {
  case $1 in
    ?\*[0-9]*) head -c "${1#??}" /dev/zero | tr '\0' "$(printf '%.1s' "$1")" ;;
    *) printf '%s' "$1" ;;
  esac
}

# The phone definition file of c4 quarter notes (code 471), for every converter.
phone_lines() {
  crlf <<'EOF' | sjis
[音符]
c44=[1]
move_btn=[*]
harf_chg_btn=[0]#
oct_chg_btn=[7]*[9]
[音符最大数]
notemax=32767
[テンポ]
tempolow=1
tempohigh=16
tempolow_length=0.05
tempohigh_length=0.85
tempostep(0)=60
tempostep(1)=72
tempostep(2)=84
tempostep(3)=96
tempostep(4)=108
tempostep(5)=120
tempostep(6)=132
tempostep(7)=144
tempostep(8)=160
tempostep(9)=180
EOF
}

# job_bytes PHONE_PATH COUNT: tempo 120, note code 0, then COUNT c4 quarter notes.
job_bytes() {
  printf '"%s"\r\n%s\r\n120\r\n0\r\n' "$1" "$2"
  awk -v n="$2" 'BEGIN { for (i = 0; i < n; i++) printf "471\r\n" }'
}

success_record() { printf '"True\r\n"\r\n" 1= %s\r\n"\r\n' "$(text "$1")"; }

# failure_record MESSAGE[, note N]
failure_record() {
  note=
  case $1 in *", note "*) note=${1##*, note } ;; esac
  printf '#FALSE#\r\n"%s\r\n' "${1%, note *}"
  printf '処理中音符番号：%s"\r\n' "$note" | sjis
}

# --- the user of "as nobody" -----------------------------------------------------------------

as_user=
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
  as_user="setpriv --reuid=$(id -u nobody) --regid=$(id -g nobody) --clear-groups --"
fi

# open_place: a folder from mktemp -d that nobody can enter, with a copy of the programs in
# $place/bin. Fails with $why when there is none.
open_place() {
  why="running as root without setpriv or a user nobody"
  [ -n "$as_user" ] || return 1
  why="no folder from mktemp -d that nobody can enter"
  place=$(mktemp -d) && chmod 755 "$place" && mkdir "$place/bin" || return 1
  for program in $programs; do cp "$bin/$program" "$place/bin/" || return 1; done
  # Without an argument a converter writes nothing and exits with 1; 126 and 127 are the
  # shell's "cannot run it" (a folder on the way closed to nobody, or mounted noexec). Not
  # setpriv itself: it starts the program while it still holds root's capabilities.
  # shellcheck disable=SC2016  # $0 is for the shell of nobody
  $as_user sh -c '"$0"' "$place/bin/${programs%% *}" >/dev/null 2>&1
  [ $? -lt 126 ] || { why="nobody cannot run a program copied into $place" && return 1; }
}

# close_place: removes the folder of open_place, unless the test failed.
close_place() {
  [ -n "$place" ] || return 0
  if [ -z "$this_failed" ]; then
    chmod -R u+rwx "$place"
    rm -rf "$place"
  else
    echo "  its files are kept in $place"
  fi
  place=
}

# --- setting up ------------------------------------------------------------------------------

setup() {
  case $* in
    phone) phone_lines >"$dir/phone.ini" ;;
    "phone after "*" keys")
      {
        phone_lines | head -n 1
        awk -v n="$3" 'BEGIN { for (i = 0; i < n; i++) printf "k%07d=[%07d]\r\n", i, i }'
        phone_lines | tail -n +2 # the same section goes on
      } >"$dir/phone.ini"
      ;;
    "phone with "*=*)
      {
        printf '[音符]\r\n%s=' "${3%%=*}" | sjis
        text "${3#*=}"
        printf '\r\n[音符最大数]\r\nnotemax=10\r\n' | sjis
      } >"$dir/phone.ini"
      ;;
    job | "job "*)
      count=1 phone=$dir/phone.ini
      shift
      [ "${1:-}" = of ] && count=$2 && shift 3
      [ "${1:-}" = naming ] && phone=$(text "$2")
      job_bytes "$phone" "$count" >"$meta/job"
      cp "$meta/job" "$dir/job.txt"
      ;;
    "folder "*) mkdir "$dir/$2" ;;
    "fifo "*) mkfifo "$dir/$2" ;;
    "mode "*) chmod "$3" "$dir/$2" ;;
    "nobody owns "*)
      shift 2
      if [ "$(id -u)" = 0 ]; then
        for owned in "$@"; do chown nobody:"$(id -gn nobody)" "$dir/$owned"; done
      fi
      ;;
    "hard link "*) ln "$dir/job.txt" "$dir/$3" ;;
    *" links to "*) mv "$dir/$1" "$dir/$4" && ln -s "$4" "$dir/$1" ;;
    *) bad_row "unknown setup: $*" ;;
  esac
}

# --- running ---------------------------------------------------------------------------------

# measure COMMAND...: runs it; sets status, took (seconds) and peak (KB of memory).
measure() {
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f '%e %M' -o "$meta/time" "$@" 2>"$meta/stderr"
    status=$?
    read -r took peak <<EOF
$(tail -n 1 "$meta/time")
EOF
  else
    "$@" 2>"$meta/stderr"
    status=$?
    took='?' peak='?'
  fi
}

# run_once PROGRAM: the row's run of one program.
run_once() {
  # shellcheck disable=SC2086  # the prefix is a list of words
  if [ -n "$no_argument" ]; then
    measure $prefix "$programs_at/$1"
  else
    measure $prefix "$programs_at/$1" "$dir/$argument"
  fi
  report "$1" "$dir/job.txt"
  snapshot after
}

# snapshot WHEN: each file's mode, owner and group, in $meta/WHEN.NAME.
snapshot() {
  for file in $(cd "$dir" && ls -A); do
    stat -c '%a %U %G' "$dir/$file" >"$meta/$1.$file"
  done
}

# run_killed PROGRAM STEPS: the full run, timed; then STEPS runs killed ever later.
run_killed() {
  run_once "$1"
  cp "$dir/job.txt" "$meta/answer"
  full_ms=$(awk -v t="$took" 'BEGIN { printf "%d", t * 1000 + 50 }')
  step=1
  while [ "$step" -le "$2" ]; do
    cp "$meta/job" "$dir/job.txt"
    "$programs_at/$1" "$dir/job.txt" &
    sleep "$(awk -v f="$full_ms" -v s="$step" -v n="$2" 'BEGIN { printf "%.3f", f * s / n / 1000 }')"
    kill -9 $! 2>/dev/null
    wait $! 2>/dev/null
    check_all "killed at step $step: "
    # What a killed run may leave beside the exchange file.
    find "$dir" -name 'job.txt.??????' -exec rm -f {} +
    step=$((step + 1))
  done
}

report() {
  echo "$name $1: exit $status, $took s, $peak KB peak; the file holds $(describe "$2")"
}

# What a path holds, for a person: its size and the start of its text.
describe() {
  if [ -d "$1" ]; then
    echo "a folder"
  elif [ ! -e "$1" ]; then
    echo "nothing (no file)"
  elif [ ! -r "$1" ]; then
    echo "$(stat -c %s "$1") bytes (unreadable)"
  else
    start=$(head -c 72 "$1" | iconv -c -f CP932 -t UTF-8 | awk '{ sub(/\r$/, ""); printf "%s|", $0 }')
    echo "$(wc -c <"$1") bytes: $start"
  fi
}

# --- checking --------------------------------------------------------------------------------

fail() {
  echo "  FAILED: $context$*"
  [ -s "$meta/stderr" ] && sed 's/^/  stderr: /' "$meta/stderr" | head -n 5
  failed=1 this_failed=1
}

# holds FILE: the file holds exactly the bytes of $meta/expected.
holds() {
  [ -r "$1" ] || chmod u+r "$1" 2>/dev/null
  if ! cmp -s "$1" "$meta/expected"; then
    fail "$(basename "$1") differs from the expected bytes"
    echo "  it holds: $(describe "$1")"
    echo "  expected: $(describe "$meta/expected")"
  fi
}

check() {
  file=$dir/job.txt
  case ${2:-} in holds) file=$dir/$1 && shift ;; esac
  case $* in
    "exit "*) [ "$status" = "$2" ] || fail "exit status $status, expected $2" ;;
    "holds the job or the whole answer")
      cmp -s "$file" "$meta/job" || cmp -s "$file" "$meta/answer" ||
        fail "the file holds $(describe "$file")"
      ;;
    "holds the job") cp "$meta/job" "$meta/expected" && holds "$file" ;;
    "holds success "*) success_record "$3" >"$meta/expected" && holds "$file" ;;
    "holds failure "*)
      shift 2
      failure_record "$*" >"$meta/expected" && holds "$file"
      ;;
    "a whole record")
      if head -c 7 "$file" | grep -q '#FALSE#'; then
        tail -n 1 "$file" | iconv -f CP932 -t UTF-8 | grep -q '^処理中音符番号：[0-9]*"' ||
          fail "a failure without the note-number line"
      elif [ "$(wc -l <"$file")" -lt "$(($(wc -l <"$meta/job") - 4))" ]; then
        fail "$(wc -l <"$file") lines for $(($(wc -l <"$meta/job") - 4)) notes"
      fi
      ;;
    "mode "*)
      mode=$(cut -d ' ' -f 1 "$meta/after.$2")
      [ "$mode" = "$3" ] || fail "$2 has mode $mode, expected $3"
      ;;
    "same mode and owner")
      cmp -s "$meta/before.job.txt" "$meta/after.job.txt" ||
        fail "mode, owner and group $(cat "$meta/after.job.txt"), expected $(cat "$meta/before.job.txt")"
      ;;
    *" is a folder") [ -d "$dir/$1" ] || fail "$1 is no longer a folder" ;;
    *" is a link") [ -L "$dir/$1" ] || fail "$1 is no longer a symbolic link" ;;
    only | "only "*)
      shift
      # shellcheck disable=SC2012  # the tests' names are plain
      found=$(cd "$dir" && ls -A | sort | tr '\n' ' ')
      wanted=$([ $# -eq 0 ] || printf '%s\n' "$@" | sort | tr '\n' ' ')
      [ "$found" = "$wanted" ] || fail "the folder holds '$found', expected '$wanted'"
      ;;
    "stderr "*)
      shift
      grep -qF "$*" "$meta/stderr" || fail "no '$*' on the standard error"
      ;;
    *) bad_row "unknown expectation: $*" ;;
  esac
}

# clauses LIST FUNCTION: calls FUNCTION with the words of each clause of LIST.
clauses() {
  rest=$1
  while [ -n "$rest" ]; do
    clause=$(trim "${rest%%;*}")
    case $rest in *";"*) rest=${rest#*;} ;; *) rest= ;; esac
    # shellcheck disable=SC2086  # a clause is a list of words
    [ -z "$clause" ] || "$2" $clause
  done
}

check_all() {
  context=${1:-}
  clauses "$expect" check
  context=
}

bad_row() {
  echo "$name: faults.txt: $*" >&2
  exit 2
}

# --- one row ---------------------------------------------------------------------------------

# take_run WORDS: one clause of the RUN column.
take_run() {
  case $* in
    "as nobody") nobody=1 ;;
    "file size limit "*) limit="prlimit --fsize=$4" ;;
    "timeout "*) timer="timeout $2" ;;
    "argument "*)
      shift
      argument=$*
      ;;
    "no argument") no_argument=1 ;;
    "program "*) programs=$2 ;;
    "every converter") programs=$converters ;;
    "killed at "*" moments") kill_steps=$3 ;;
    *) bad_row "unknown run: $*" ;;
  esac
}

run_row() {
  name=$1 expect=$4
  nobody='' limit='' timer='' argument=job.txt no_argument='' programs=cellkeys_a kill_steps=''
  place='' this_failed=
  clauses "$3" take_run
  programs_at=$bin
  base=$work
  if [ -n "$nobody" ] && [ "$(id -u)" = 0 ]; then
    if ! open_place; then
      echo "$name: SKIPPED: $why"
      close_place
      skipped=1
      return
    fi
    programs_at=$place/bin base=$place
  fi
  dir=$base/$name
  meta=$work/$name.meta
  chmod -R u+rwx "$work/$name" 2>/dev/null
  rm -rf "${work:?}/${name:?}" "$meta"
  mkdir -p "$dir" "$meta"
  clauses "$2" setup
  snapshot before
  prefix=
  [ -z "$nobody" ] || prefix=$as_user
  prefix="$prefix $timer $limit"
  again=
  for program in $programs; do
    [ -z "$again" ] || cp "$meta/job" "$dir/job.txt"
    again=1
    if [ -n "$kill_steps" ]; then
      run_killed "$program" "$kill_steps"
    else
      run_once "$program"
      check_all
    fi
  done
  close_place
}

# --- main ------------------------------------------------------------------------------------

rows=$(grep -v '^[[:space:]]*\(#\|$\)' "$table")
if [ $# -eq 0 ]; then
  # shellcheck disable=SC2046  # one word per test name
  set -- $(printf '%s\n' "$rows" | sed 's/[[:space:]]*|.*//')
fi
for test in "$@"; do
  row=$(printf '%s\n' "$rows" | awk -F'|' -v t="$test" '{ n = $1; gsub(/[[:space:]]/, "", n) } n == t')
  [ -n "$row" ] || { echo "$test: no such row in faults.txt" >&2; exit 2; }
  IFS='|' read -r c1 c2 c3 c4 <<EOF
$row
EOF
  run_row "$(trim "$c1")" "$(trim "$c2")" "$(trim "$c3")" "$(trim "$c4")"
done
[ "$failed" = 0 ] || exit 1
[ "$skipped" = 0 ] || exit 77
exit 0
