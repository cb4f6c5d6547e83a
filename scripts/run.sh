#!/usr/bin/env bash
# Builds RayTracer and RayTracerBatch (both land in build/clang/) and runs
# RayTracer with its defaults (or the three numbers given). Without a display
# it runs under a virtual X server; end it with Ctrl-C. It installs only what
# building and running need: the tests install the rest (scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh run
cmake --preset clang -DBUILD_TESTING=OFF >/dev/null
cmake --build --preset clang --target RayTracer RayTracerBatch

if [ -n "${DISPLAY:-}" ]; then
  exec build/clang/RayTracer "$@"
else
  exec xvfb-run -a -s "-screen 0 1280x1024x24" build/clang/RayTracer "$@"
fi
