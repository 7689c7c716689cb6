#!/bin/sh
# Fault injection through the real programs.
#   tests/faults/faults.sh BIN_FOLDER WORK_FOLDER [TEST...]
# Each test lays out an exchange file and a phone definition file in WORK_FOLDER/TEST, runs a
# converter from BIN_FOLDER under /usr/bin/time, and checks the exit status and what the
# exchange file holds afterwards. It prints one line per run:
#   TEST PROGRAM: exit N, T s, M KB peak; the file holds ...
# Without TEST names every test runs. Exit status: 0 passed, 1 failed, 77 skipped (as root,
# the permission tests run the converter as nobody with setpriv; without it they are skipped).
set -u
if [ $# -lt 2 ]; then
  echo "usage: $0 BIN_FOLDER WORK_FOLDER [TEST...]" >&2
  exit 2
fi
bin=$(cd "$1" && pwd)
work=$2
shift 2
mkdir -p "$work"
work=$(cd "$work" && pwd)

failed=0
skipped=0

# --- files ----------------------------------------------------------------------------------

sjis() { iconv -f UTF-8 -t CP932; }
crlf() { awk '{ printf "%s\r\n", $0 }'; }

# A phone definition file that every converter can convert c4 quarter notes (code 471) with.
write_phone() {
  crlf <<'EOF' | sjis >"$1"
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

# write_job FILE PHONE_PATH CODE...: tempo 120, note code 0, then the codes.
write_job() {
  file=$1 phone=$2
  shift 2
  {
    printf '"%s"\r\n%s\r\n120\r\n0\r\n' "$phone" "$#"
    for code in "$@"; do printf '%s\r\n' "$code"; done
  } >"$file"
}

# write_long_job FILE PHONE_PATH COUNT: COUNT c4 quarter notes.
write_long_job() {
  printf '"%s"\r\n%s\r\n120\r\n0\r\n' "$2" "$3" >"$1"
  awk -v n="$3" 'BEGIN { for (i = 0; i < n; i++) printf "471\r\n" }' >>"$1"
}

# The answers of cellkeys_a to one c4 quarter note.
success_one_note() { printf '"True\r\n"\r\n" 1= [1]\r\n"\r\n'; }
# failure_record DESCRIPTION [NOTE_NUMBER]
failure_record() {
  printf '#FALSE#\r\n"%s\r\n' "$1"
  printf '処理中音符番号：%s"\r\n' "${2:-}" | sjis
}

# --- running and checking -------------------------------------------------------------------

# start_test NAME: a fresh folder $dir for the test's files; $meta beside it for ours.
start_test() {
  name=$1
  dir=$work/$name
  meta=$work/$name.meta
  chmod -R u+rwx "$dir" 2>/dev/null
  rm -rf "$dir" "$meta"
  mkdir -p "$dir" "$meta"
}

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

# What a path holds, for a person: its size and the start of its text.
describe() {
  if [ -d "$1" ]; then
    echo "a folder"
  elif [ ! -e "$1" ]; then
    echo "nothing (no file)"
  elif [ ! -r "$1" ]; then
    echo "$(wc -c <"$1") bytes (unreadable)"
  else
    start=$(head -c 72 "$1" | iconv -c -f CP932 -t UTF-8 | awk '{ sub(/\r$/, ""); printf "%s|", $0 }')
    echo "$(wc -c <"$1") bytes: $start"
  fi
}

report() {
  echo "$name $1: exit $status, $took s, $peak KB peak; the file holds $(describe "$2")"
}

fail() {
  echo "  FAILED: $*"
  [ -s "$meta/stderr" ] && sed 's/^/  stderr: /' "$meta/stderr" | head -n 5
  failed=1
}

expect_status() { [ "$status" = "$1" ] || fail "exit status $status, expected $1"; }

# expect_holds FILE: the file holds exactly the bytes of $meta/expected.
expect_holds() {
  if ! cmp -s "$1" "$meta/expected"; then
    fail "the file differs from the expected answer"
    echo "  expected: $(describe "$meta/expected")"
  fi
}

# expect_only FILE...: the test's folder holds these names and nothing else (no left-over
# file of an answer written beside the exchange file).
expect_only() {
  found=$(cd "$dir" && ls -A | sort | tr '\n' ' ')
  wanted=$( [ $# -eq 0 ] || printf '%s\n' "$@" | sort | tr '\n' ' ')
  [ "$found" = "$wanted" ] || fail "the folder holds '$found', expected '$wanted'"
}

# Root passes every permission check, so the permission tests run the converter as nobody:
# "measure $as_user PROGRAM ...". can_drop fails when that is not possible.
as_user=
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
  as_user="setpriv --reuid=$(id -u nobody) --regid=$(id -g nobody) --clear-groups --"
fi
can_drop() { [ "$(id -u)" != 0 ] || [ -n "$as_user" ]; }
skip() {
  echo "$name: SKIPPED: $*"
  skipped=1
}
# give PATH...: hands files to the user the permission tests run as.
give() { [ "$(id -u)" != 0 ] || chown nobody "$@"; }

# --- the exchange file ----------------------------------------------------------------------

test_job_missing() {
  start_test job_missing
  measure "$bin/cellkeys_a" "$dir/job.txt"
  report cellkeys_a "$dir/job.txt"
  expect_status 0
  failure_record "File not found" >"$meta/expected"
  expect_holds "$dir/job.txt"
}

test_job_is_a_folder() {
  start_test job_is_a_folder
  mkdir "$dir/job.txt"
  measure "$bin/cellkeys_a" "$dir/job.txt"
  report cellkeys_a "$dir/job.txt"
  expect_status 1
  [ -d "$dir/job.txt" ] || fail "the folder is gone"
  grep -q "cannot write the answer" "$meta/stderr" || fail "no message on the standard error"
}

test_job_in_missing_folder() {
  start_test job_in_missing_folder
  measure "$bin/cellkeys_a" "$dir/no such folder/job.txt"
  report cellkeys_a "$dir/no such folder/job.txt"
  expect_status 1
  expect_only
}

test_no_argument() {
  start_test no_argument
  measure "$bin/cellkeys_a"
  report cellkeys_a "$dir/job.txt"
  expect_status 1
  grep -q "cannot write the answer" "$meta/stderr" || fail "no message on the standard error"
}

test_job_read_only() {
  start_test job_read_only
  can_drop || { skip "running as root without setpriv"; return; }
  write_phone "$dir/phone.ini"
  write_job "$dir/job.txt" "$dir/phone.ini" 471
  cp "$dir/job.txt" "$meta/expected"
  chmod 444 "$dir/job.txt"
  chmod 777 "$dir"  # the folder would take a new file: a read-only file must stay anyway
  give "$dir/job.txt"
  measure $as_user "$bin/cellkeys_a" "$dir/job.txt"
  report cellkeys_a "$dir/job.txt"
  expect_status 1
  expect_holds "$dir/job.txt"
  expect_only job.txt phone.ini
}

test_job_unreadable() {
  start_test job_unreadable
  can_drop || { skip "running as root without setpriv"; return; }
  write_phone "$dir/phone.ini"
  write_job "$dir/job.txt" "$dir/phone.ini" 471
  cp "$dir/job.txt" "$meta/expected"
  chmod 000 "$dir/job.txt"
  chmod 777 "$dir"
  give "$dir/job.txt"
  measure $as_user "$bin/cellkeys_a" "$dir/job.txt"
  report cellkeys_a "$dir/job.txt"
  expect_status 1
  chmod 644 "$dir/job.txt"
  expect_holds "$dir/job.txt"
  expect_only job.txt phone.ini
}

test_job_write_only() {
  start_test job_write_only
  can_drop || { skip "running as root without setpriv"; return; }
  write_phone "$dir/phone.ini"
  write_job "$dir/job.txt" "$dir/phone.ini" 471
  chmod 200 "$dir/job.txt"
  chmod 777 "$dir"
  give "$dir/job.txt"
  measure $as_user "$bin/cellkeys_a" "$dir/job.txt"
  report cellkeys_a "$dir/job.txt"
  expect_status 0
  [ "$(stat -c %a "$dir/job.txt")" = 200 ] || fail "mode $(stat -c %a "$dir/job.txt"), expected 200"
  chmod 644 "$dir/job.txt"
  failure_record "Permission denied" >"$meta/expected"
  expect_holds "$dir/job.txt"
  expect_only job.txt phone.ini
}

test_job_in_read_only_folder() {
  start_test job_in_read_only_folder
  can_drop || { skip "running as root without setpriv"; return; }
  write_phone "$dir/phone.ini"
  write_job "$dir/job.txt" "$dir/phone.ini" 471
  give "$dir/job.txt"
  chmod 555 "$dir"
  measure $as_user "$bin/cellkeys_a" "$dir/job.txt"
  report cellkeys_a "$dir/job.txt"
  expect_status 0
  success_one_note >"$meta/expected"
  expect_holds "$dir/job.txt"
  expect_only job.txt phone.ini
}

test_job_read_only_in_read_only_folder() {
  start_test job_read_only_in_read_only_folder
  can_drop || { skip "running as root without setpriv"; return; }
  write_phone "$dir/phone.ini"
  write_job "$dir/job.txt" "$dir/phone.ini" 471
  cp "$dir/job.txt" "$meta/expected"
  chmod 444 "$dir/job.txt"
  give "$dir/job.txt"
  chmod 555 "$dir"
  measure $as_user "$bin/cellkeys_a" "$dir/job.txt"
  report cellkeys_a "$dir/job.txt"
  expect_status 1
  expect_holds "$dir/job.txt"
}

# The answer replaces the exchange file with the file's mode, owner and group (a file of
# nobody's, answered by root, stays nobody's).
test_job_keeps_mode_and_owner() {
  start_test job_keeps_mode_and_owner
  write_phone "$dir/phone.ini"
  write_job "$dir/job.txt" "$dir/phone.ini" 471
  chmod 640 "$dir/job.txt"
  [ "$(id -u)" != 0 ] || chown nobody:"$(id -gn nobody)" "$dir/job.txt"
  before=$(stat -c '%a %U %G' "$dir/job.txt")
  measure "$bin/cellkeys_a" "$dir/job.txt"
  report cellkeys_a "$dir/job.txt"
  expect_status 0
  success_one_note >"$meta/expected"
  expect_holds "$dir/job.txt"
  after=$(stat -c '%a %U %G' "$dir/job.txt")
  [ "$after" = "$before" ] || fail "mode, owner and group $after, expected $before"
  expect_only job.txt phone.ini
}

# Two names for one exchange file: rewritten in place, so both names see the answer.
test_job_with_two_names() {
  start_test job_with_two_names
  write_phone "$dir/phone.ini"
  write_job "$dir/job.txt" "$dir/phone.ini" 471
  ln "$dir/job.txt" "$dir/other.txt"
  measure "$bin/cellkeys_a" "$dir/job.txt"
  report cellkeys_a "$dir/job.txt"
  expect_status 0
  success_one_note >"$meta/expected"
  expect_holds "$dir/other.txt"
}

test_job_is_a_link() {
  start_test job_is_a_link
  write_phone "$dir/phone.ini"
  write_job "$dir/real.txt" "$dir/phone.ini" 471
  ln -s real.txt "$dir/job.txt"
  measure "$bin/cellkeys_a" "$dir/job.txt"
  report cellkeys_a "$dir/job.txt"
  expect_status 0
  [ -L "$dir/job.txt" ] || fail "the link was replaced by a file"
  success_one_note >"$meta/expected"
  expect_holds "$dir/real.txt"
}

# --- the phone definition file --------------------------------------------------------------

test_phone_missing() {
  start_test phone_missing
  write_job "$dir/job.txt" "$dir/phone.ini" 471
  measure "$bin/cellkeys_a" "$dir/job.txt"
  report cellkeys_a "$dir/job.txt"
  expect_status 0
  failure_record "Type mismatch" >"$meta/expected"
  expect_holds "$dir/job.txt"
}

test_phone_is_a_folder() {
  start_test phone_is_a_folder
  mkdir "$dir/phone.ini"
  write_job "$dir/job.txt" "$dir/phone.ini" 471
  measure "$bin/cellkeys_a" "$dir/job.txt"
  report cellkeys_a "$dir/job.txt"
  expect_status 0
  failure_record "Type mismatch" >"$meta/expected"
  expect_holds "$dir/job.txt"
}

test_phone_unreadable() {
  start_test phone_unreadable
  can_drop || { skip "running as root without setpriv"; return; }
  write_phone "$dir/phone.ini"
  chmod 000 "$dir/phone.ini"
  write_job "$dir/job.txt" "$dir/phone.ini" 471
  give "$dir/job.txt" "$dir/phone.ini"
  measure $as_user "$bin/cellkeys_a" "$dir/job.txt"
  report cellkeys_a "$dir/job.txt"
  expect_status 0
  failure_record "Type mismatch" >"$meta/expected"
  expect_holds "$dir/job.txt"
}

# Files without an end: a FIFO that no one writes, and /dev/zero. Read as missing, at once.
test_phone_is_a_fifo() {
  start_test phone_is_a_fifo
  mkfifo "$dir/phone.ini"
  write_job "$dir/job.txt" "$dir/phone.ini" 471
  measure timeout 20 "$bin/cellkeys_a" "$dir/job.txt"
  report cellkeys_a "$dir/job.txt"
  expect_status 0
  failure_record "Type mismatch" >"$meta/expected"
  expect_holds "$dir/job.txt"
}

test_phone_is_dev_zero() {
  start_test phone_is_dev_zero
  write_job "$dir/job.txt" /dev/zero 471
  measure timeout 20 "$bin/cellkeys_a" "$dir/job.txt"
  report cellkeys_a "$dir/job.txt"
  expect_status 0
  failure_record "Type mismatch" >"$meta/expected"
  expect_holds "$dir/job.txt"
}

# --- writes cut short -----------------------------------------------------------------------

# A file size limit below the answer (100 notes, about 1 KB) but above the failure record: the
# answer cannot be written, the failure record can.
test_write_cut_by_size_limit() {
  start_test write_cut_by_size_limit
  write_phone "$dir/phone.ini"
  # shellcheck disable=SC2046  # one word per note code
  write_job "$dir/job.txt" "$dir/phone.ini" $(seq 100 | sed 's/.*/471/')
  measure prlimit --fsize=200 "$bin/cellkeys_a" "$dir/job.txt"
  report cellkeys_a "$dir/job.txt"
  expect_status 0
  failure_record "Disk full" 101 >"$meta/expected"
  expect_holds "$dir/job.txt"
  expect_only job.txt phone.ini
}

# A limit below even the failure record: the exchange file keeps the job, whole.
test_write_cut_below_failure_record() {
  start_test write_cut_below_failure_record
  write_phone "$dir/phone.ini"
  write_job "$dir/job.txt" "$dir/phone.ini" 471
  cp "$dir/job.txt" "$meta/expected"
  measure prlimit --fsize=10 "$bin/cellkeys_a" "$dir/job.txt"
  report cellkeys_a "$dir/job.txt"
  expect_status 1
  expect_holds "$dir/job.txt"
  expect_only job.txt phone.ini
}

# Where the folder takes no new file the answer is rewritten in place; a limit then cuts the
# answer, and the failure record takes its place whole.
test_write_cut_in_read_only_folder() {
  start_test write_cut_in_read_only_folder
  can_drop || { skip "running as root without setpriv"; return; }
  write_phone "$dir/phone.ini"
  # shellcheck disable=SC2046  # one word per note code
  write_job "$dir/job.txt" "$dir/phone.ini" $(seq 100 | sed 's/.*/471/')
  give "$dir/job.txt"
  chmod 555 "$dir"
  measure $as_user prlimit --fsize=200 "$bin/cellkeys_a" "$dir/job.txt"
  report cellkeys_a "$dir/job.txt"
  expect_status 0
  failure_record "Disk full" 101 >"$meta/expected"
  expect_holds "$dir/job.txt"
}

# A run killed at any moment leaves the job or the whole answer, never a part of the answer.
test_killed_while_writing() {
  start_test killed_while_writing
  write_phone "$dir/phone.ini"
  write_long_job "$meta/job" "$dir/phone.ini" 300000
  cp "$meta/job" "$dir/job.txt"
  measure "$bin/phskeys_a" "$dir/job.txt"
  report phskeys_a "$dir/job.txt"
  cp "$dir/job.txt" "$meta/answer"
  full_ms=$(awk -v t="$took" 'BEGIN { printf "%d", t * 1000 + 50 }')
  for step in 1 2 3 4 5 6 7 8 9 10 11 12; do
    cp "$meta/job" "$dir/job.txt"
    "$bin/phskeys_a" "$dir/job.txt" &
    sleep "$(awk -v f="$full_ms" -v s="$step" 'BEGIN { printf "%.3f", f * s / 12000 }')"
    kill -9 $! 2>/dev/null
    wait $! 2>/dev/null
    if ! cmp -s "$dir/job.txt" "$meta/job" && ! cmp -s "$dir/job.txt" "$meta/answer"; then
      fail "killed at step $step: the file holds $(describe "$dir/job.txt")"
    fi
    rm -f "$dir"/job.txt.??????  # what a killed run may leave beside the exchange file
  done
}

# --- large input ----------------------------------------------------------------------------

# 50 MB of phone definition file: 2.5 million keys in section "音符", the ones used at its end.
test_phone_50mb() {
  start_test phone_50mb
  {
    printf '[\211\271\225\204]\r\n'  # [音符]
    awk 'BEGIN { for (i = 0; i < 2500000; i++) printf "k%07d=[%07d]\r\n", i, i }'
  } >"$dir/phone.ini"
  write_phone "$meta/tail.ini"
  tail -n +2 "$meta/tail.ini" >>"$dir/phone.ini"  # the same section goes on
  write_job "$dir/job.txt" "$dir/phone.ini" 471
  measure "$bin/cellkeys_a" "$dir/job.txt"
  report cellkeys_a "$dir/job.txt"
  expect_status 0
  success_one_note >"$meta/expected"
  expect_holds "$dir/job.txt"
}

# One line of 10 MB: the key text of c4 quarter, cut to 63 bytes by cellkeys_a.
test_phone_10mb_line() {
  start_test phone_10mb_line
  {
    printf '[\211\271\225\204]\r\nc44='  # [音符]
    head -c 10000000 /dev/zero | tr '\0' x
    printf '\r\n[\211\271\225\204\215\305\221\345\220\224]\r\nnotemax=10\r\n'  # [音符最大数]
  } >"$dir/phone.ini"
  write_job "$dir/job.txt" "$dir/phone.ini" 471
  measure "$bin/cellkeys_a" "$dir/job.txt"
  report cellkeys_a "$dir/job.txt"
  expect_status 0
  printf '"True\r\n"\r\n" 1= %s\r\n"\r\n' "$(head -c 63 /dev/zero | tr '\0' x)" >"$meta/expected"
  expect_holds "$dir/job.txt"
}

# A definition path of 1 MB: no such file can be opened, so every value is its default. (The
# time grows with the path's length times the 400 values read.)
test_job_1mb_path() {
  start_test job_1mb_path
  long_path=$(head -c 1000000 /dev/zero | tr '\0' p)
  write_job "$dir/job.txt" "$long_path" 471
  measure "$bin/cellkeys_a" "$dir/job.txt"
  report cellkeys_a "$dir/job.txt"
  expect_status 0
  failure_record "Type mismatch" >"$meta/expected"
  expect_holds "$dir/job.txt"
}

# 1 000 000 c4 quarter notes through every converter. Where the handset has a note limit
# (32767 here) the run fails with it; the others answer a million lines.
test_notes_1m() {
  start_test notes_1m
  write_phone "$dir/phone.ini"
  write_long_job "$meta/job" "$dir/phone.ini" 1000000
  for program in cellkeys_a cellkeys_b cellkeys_c cellkeys_d cellkeys_e \
      phskeys_a phskeys_b phskeys_c phskeys_d; do
    cp "$meta/job" "$dir/job.txt"
    measure "$bin/$program" "$dir/job.txt"
    report "$program" "$dir/job.txt"
    expect_status 0
    lines=$(wc -l <"$dir/job.txt")
    if head -c 7 "$dir/job.txt" | grep -q '#FALSE#'; then
      tail -n 1 "$dir/job.txt" | iconv -f CP932 -t UTF-8 | grep -q '^処理中音符番号：[0-9]*"' ||
        fail "$program: a failure without the note-number line"
    elif [ "$lines" -lt 1000000 ]; then
      fail "$program: $lines lines for a million notes"
    fi
  done
  expect_only job.txt phone.ini
}

# --- main -----------------------------------------------------------------------------------

if [ $# -eq 0 ]; then
  # shellcheck disable=SC2046  # one word per test name
  set -- $(sed -n 's/^test_\([a-z0-9_]*\)() {$/\1/p' "$0")
fi
for test in "$@"; do
  "test_$test"
done
[ "$failed" = 0 ] || exit 1
[ "$skipped" = 0 ] || exit 77
exit 0
