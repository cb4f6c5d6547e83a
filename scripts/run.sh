#!/usr/bin/env bash
# Builds RayTracer and RayTracerBatch (both land in build/clang/) and runs
# RayTracer with its defaults (or the three numbers given). Without a display
# it runs under a virtual X server, and says so first; end it with Ctrl-C. It
# installs only what building and running need: the tests install the rest
# (scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh run
cmake --preset clang -DBUILD_TESTING=OFF >/dev/null
cmake --build --preset clang --target RayTracer RayTracerBatch

if [ -n "${DISPLAY:-}" ]; then
  exec build/clang/RayTracer "$@"
fi

# The same setting for the batch tool, quoted for the shell.
setting=""
if [ $# -eq 3 ]; then
  printf -v setting -- '--fence %q --leaf %q --depth %q ' "$1" "$2" "$3"
fi
cat >&2 <<EOF
run.sh: no display is set, so RayTracer's window opens on a virtual X display
(xvfb-run) that nobody can see; the console shows its tree lines and statistics
as usual. End it with Ctrl-C. To write the same image to a file instead:
  build/clang/RayTracerBatch ${setting}-o fence.png
EOF
exec xvfb-run -a -s "-screen 0 1280x1024x24" build/clang/RayTracer "$@"
