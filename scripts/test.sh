#!/usr/bin/env bash
# Installs what is missing, builds Herondesk with its tests and benchmarks,
# warnings counting as errors, and runs every test. It builds in a folder of its
# own, so that build/ keeps building work in progress that still warns.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Release --log-level=WARNING \
  -DHERONDESK_BUILD_TESTS=ON -DHERONDESK_BUILD_BENCHMARKS=ON -DHERONDESK_WARNINGS_AS_ERRORS=ON
cmake --build build-test
ctest --test-dir build-test --output-on-failure --parallel "$(nproc)"
