#!/bin/sh
# Builds the fuzz targets and runs every one of them (or the ones named) for SECONDS seconds,
# FUZZ_JOBS (2) at a time:
#   fuzz/run.sh SECONDS [TARGET...]
# Works in build-fuzz/ (FUZZ_BUILD to change): seeds/ made from the end-to-end cases,
# corpus/TARGET growing over runs, crashes/TARGET, logs/TARGET.log. Prints executions and
# coverage per target; exits with 1 when any target found a fault.
set -eu
cd "$(dirname "$0")/.."
build=${FUZZ_BUILD:-build-fuzz}

# One target: fuzz/run.sh --one SECONDS TARGET (the pool below calls this).
if [ "${1:-}" = "--one" ]; then
  seconds=$2 target=$3
  case $target in
    run_*) seeds=run ;;
    *) seeds=${target%_fuzz} ;;
  esac
  mkdir -p "$build/corpus/$target" "$build/crashes/$target" "$build/logs"
  # -timeout: a single input that runs for 10 s counts as a hang.
  if "$build/bin/$target" -max_total_time="$seconds" -timeout=10 -max_len=16384 \
      -print_final_stats=1 -artifact_prefix="$build/crashes/$target/" \
      "$build/corpus/$target" "$build/seeds/$seeds" >"$build/logs/$target.log" 2>&1; then
    echo ok >"$build/logs/$target.status"
  else
    echo FOUND >"$build/logs/$target.status"
  fi
  exit 0
fi

seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET...]}
shift
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="${CXX:-clang++}" -DFUZZ=ON -DBUILD_TESTING=OFF \
  -DWERROR=ON >/dev/null
cmake --build "$build" -j2
targets=${*:-$(cd "$build/bin" && ls -- *_fuzz)}

rm -rf "$build/seeds"
cases=$(ls -- */tests/*.case */*/tests/*.case 2>/dev/null || true)
"$build/bin/seed_corpus" "$build/seeds" $cases
# The melody readers start from the melody test files.
for format in rtttl:rtttl mml:mml midi:mid; do
  mkdir -p "$build/seeds/${format%%:*}"
  cp melody/tests/*."${format#*:}" "$build/seeds/${format%%:*}/"
done

rm -f "$build"/logs/*.status
printf '%s\n' $targets | xargs -P "${FUZZ_JOBS:-2}" -I{} "$0" --one "$seconds" {}

found=0
printf '%-22s %11s %6s %6s %6s %8s  %s\n' target executions cov ft corpus rss_mb result
for target in $targets; do
  log=$build/logs/$target.log
  last=$(grep -E '^#[0-9]+.* cov: ' "$log" | tail -n 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log")
  cov=$(echo "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
  ft=$(echo "$last" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
  corp=$(echo "$last" | sed -n 's/.* corp: \([0-9]*\).*/\1/p')
  status=$(cat "$build/logs/$target.status" 2>/dev/null || echo FOUND)
  printf '%-22s %11s %6s %6s %6s %8s  %s\n' "$target" "${runs:-?}" "${cov:-?}" "${ft:-?}" \
    "${corp:-?}" "${rss:-?}" "$status"
  if [ "$status" != ok ]; then
    found=1
    tail -n 40 "$log" | sed "s/^/  $target: /" >&2
  fi
done
exit $found
