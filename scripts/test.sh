#!/usr/bin/env bash
# Builds and runs every test, of every label (unit and process: no display
# needed; e2e: the window under Xvfb): the clang build, the g++ build, a g++
# build with AddressSanitizer and UndefinedBehaviorSanitizer, and the core
# cross-built for aarch64, whose digest table runs under qemu and must equal
# the clang build's. Each is one workflow preset (configure, build, test).
# Pass preset names (clang, gcc, sanitize, aarch64) to run only those.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh test

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(clang gcc sanitize aarch64)

for preset in "${presets[@]}"; do
  echo "=== $preset ===" >&2
  if [ "$preset" = aarch64 ]; then
    # The table the emulated build must print comes from the clang build.
    cmake --preset clang >/dev/null
    cmake --build --preset clang --target fenceDigests
  fi
  # The presets configure with BUILD_TESTING=ON.
  cmake --workflow --preset "$preset"
done
