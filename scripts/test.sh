#!/usr/bin/env bash
# Builds everything and runs every test headless: no display, no sound card needed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"

# No window and no sound device: SDL's offscreen video and dummy audio. Tests that draw
# with OpenGL make their own context; under Xvfb they get Mesa's llvmpipe.
export SDL_VIDEODRIVER=offscreen
export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1
run=(ctest --test-dir build --output-on-failure -j "$jobs")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  # -noreset: the X server otherwise resets whenever its last client leaves, and a window
  # opened during the reset fails with "x11 not available".
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "${run[@]}"
else
  "${run[@]}"
fi
