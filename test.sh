#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test.
#   ./test.sh              release build in build/
#   ./test.sh --sanitize   address and undefined-behaviour sanitizers, in build-asan/
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh

BUILD=build
EXTRA=()
if [ "${1:-}" = "--sanitize" ]; then
  BUILD=build-asan
  EXTRA=(-DRAROVE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi

cmake -S . -B "$BUILD" -G Ninja -DRAROVE_WERROR=ON "${EXTRA[@]}" >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
cd "$BUILD"
ctest --output-on-failure -j "$(nproc)" --timeout 600
