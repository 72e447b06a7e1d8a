#!/usr/bin/env bash
# Runs every libFuzzer target for the given number of seconds (default 60) over its seed
# corpus (tests/fuzz/corpus/<target>, and tests/render/xfile/fuzz/corpus for the .x reader),
# keeping what it finds in build/fuzz-work/<target>; ends with executions and coverage per
# target. A finding stops its target and is written to build/fuzz-work as crash-* (or leak-,
# timeout-, oom-), and the script fails.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
cmake --build build -j "$jobs" --target velmor_fuzz_build fuzz_xfile || exit 1

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_xfile fuzz_bmp fuzz_wave fuzz_cabinet fuzz_script fuzz_records fuzz_lines)
fi
work=build/fuzz-work
mkdir -p "$work"
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
failed=0
summary=()
for target in "${targets[@]}"; do
  if [ "$target" = fuzz_xfile ]; then
    binary=build/tests/fuzz_xfile
    seeds=tests/render/xfile/fuzz/corpus
    max_len=4096
  else
    binary=build/fuzz/bin/$target
    seeds=tests/fuzz/corpus/$target
    max_len=65536
    [ "$target" = fuzz_lines ] && max_len=8192
  fi
  mkdir -p "$work/$target"
  log="$work/$target.log"
  echo "fuzz: $target for ${seconds}s"
  (cd "$work" && "../../$binary" -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2048 \
     -print_final_stats=1 -artifact_prefix="$target-" "$target" "../../$seeds") >"$log" 2>&1
  status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  cov=$(grep -oE '(DONE|#[0-9]+).*cov: [0-9]+' "$log" | tail -1 | grep -oE 'cov: [0-9]+' | grep -oE '[0-9]+')
  ft=$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+')
  corpus=$(ls "$work/$target" | wc -l)
  result=ok
  if [ $status -ne 0 ]; then
    result="FINDING (see $log)"
    failed=1
  fi
  summary+=("$(printf '%-14s %10s runs  cov %6s  features %6s  corpus %5s  %s' "$target" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$corpus" "$result")")
done
echo
echo "fuzz: ${seconds}s per target"
printf '  %s\n' "${summary[@]}"
exit $failed
