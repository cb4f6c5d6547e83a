#!/usr/bin/env bash
# Builds and runs every test, of both labels (unit: no display needed; e2e:
# the window under Xvfb): the clang build, the g++ build, and a g++ build with
# AddressSanitizer and UndefinedBehaviorSanitizer. Each is one workflow preset
# (configure, build, test). Pass preset names (clang, gcc, sanitize) to run
# only those.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(clang gcc sanitize)

for preset in "${presets[@]}"; do
  echo "=== $preset ===" >&2
  # The presets configure with BUILD_TESTING=ON.
  cmake --workflow --preset "$preset"
done
