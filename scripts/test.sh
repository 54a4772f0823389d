#!/usr/bin/env bash
# Installs what is missing, builds Herondesk with its tests and benchmarks,
# and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release --log-level=WARNING
cmake --build build
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
