#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize/)
# and runs every test under them, leaks included; ends with a summary of what they reported.
# The thread-sanitizer stress test runs in its own configuration as always.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
dir=build-sanitize
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMOR_SANITIZE=address,undefined || exit 1
# The media generator runs during the build: memory errors stop it, its leaks do not matter.
ASAN_OPTIONS=detect_leaks=0 cmake --build "$dir" -j "$jobs" || exit 1

export SDL_VIDEODRIVER=offscreen
export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
log="$dir/sanitize.log"
run=(ctest --test-dir "$dir" --output-on-failure -j "$jobs")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "${run[@]}" 2>&1 | tee "$log"
else
  "${run[@]}" 2>&1 | tee "$log"
fi
status=${PIPESTATUS[0]}

echo
echo "sanitize: summary"
printf '  %-28s %s\n' "AddressSanitizer errors" "$(grep -c 'ERROR: AddressSanitizer' "$log")"
printf '  %-28s %s\n' "LeakSanitizer reports" "$(grep -c 'ERROR: LeakSanitizer' "$log")"
printf '  %-28s %s\n' "UndefinedBehavior reports" "$(grep -c 'runtime error:' "$log")"
grep -E 'tests passed|tests failed' "$log" | tail -1 | sed 's/^/  /'
exit "$status"
