#!/usr/bin/env bash
# Installs what is missing, builds Herondesk in Release and starts it
# (inside a virtual X server when no display is available). Only the program is
# built, so neither GoogleTest nor Google Benchmark is needed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release --log-level=WARNING \
  -DHERONDESK_BUILD_TESTS=OFF -DHERONDESK_BUILD_BENCHMARKS=OFF
cmake --build build --target herondesk

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  exec xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" build/herondesk "$@"
fi
exec build/herondesk "$@"
