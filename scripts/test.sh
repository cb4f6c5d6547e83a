#!/usr/bin/env bash
# Builds and runs every test: the clang build, the g++ build, and a g++ build
# with AddressSanitizer and UndefinedBehaviorSanitizer.
# Pass preset names (clang, gcc, sanitize) to run only those.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(clang gcc sanitize)

for preset in "${presets[@]}"; do
  echo "=== $preset ===" >&2
  cmake --preset "$preset" -DBUILD_TESTING=ON >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
