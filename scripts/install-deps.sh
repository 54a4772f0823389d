#!/usr/bin/env bash
# Installs the Debian packages Herondesk needs to build, test and run:
#   scripts/install-deps.sh        everything (build, run, tests and benchmarks)
#   scripts/install-deps.sh run    only what building and running the program needs
# Installs only what is missing and prints nothing when everything is there.
set -euo pipefail

run_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-tools-dev qt6-l10n-tools qt6-tools-dev-tools libgl-dev
  libsqlite3-dev sqlite3 libplist-dev
  xvfb xauth fonts-dejavu-core fonts-wqy-microhei
  libxlsxwriter-dev
)
# Tests, benchmarks, and screenshots of the window.
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev imagemagick
  unzip)
# The cluster tests run a local dqlite cluster (dqlite-demo) and compare with its shell (dqlite).
test_packages+=(go-dqlite)

case "${1:-all}" in
  run) packages=("${run_packages[@]}") ;;
  all) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|all]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
((${#missing[@]} == 0)) && exit 0

run_as_root=()
if ((EUID != 0)); then
  command -v sudo >/dev/null || { echo "Installing ${missing[*]} needs root or sudo." >&2; exit 1; }
  run_as_root=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${run_as_root[@]}" apt-get update -qq
"${run_as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
