#!/usr/bin/env bash
# Installs what is missing of the Debian packages that the named uses need
# (all of them when none is named):
#
#   run      building the two programs and running them (RayTracer under Xvfb;
#            Assimp reads the batch tool's model files)
#   test     the test suite on top of run: its libraries, Chromium, the
#            g++ build, the aarch64 cross build under qemu, the fuzzers and
#            the Debian packages, and Assimp's test models under
#            /usr/share/assimp/models; it also builds the benchmarks and the MPI
#            build, so it takes those uses too
#   bench    the benchmarks: Google Benchmark, jemalloc, Embree as a yardstick,
#            oneTBB against the project's own threads
#   mpi      the MPI build of RayTracerBatch and mpirun
#   package  the Debian packages: dpkg-shlibdeps and help2man
#
#   scripts/setup.sh [run|test|bench|mpi|package]...
set -euo pipefail

declare -A uses=(
  [run]="cmake ninja-build pkgconf clang freeglut3-dev libglu1-mesa-dev libgl1-mesa-dri
         libpng-dev libcairo2-dev libassimp-dev fonts-dejavu-core xvfb xauth"
  [test]="g++ libgtest-dev libgmock-dev libx11-dev libxtst-dev x11-apps gnuplot-nox chromium
          g++-aarch64-linux-gnu qemu-user libclang-rt-14-dev assimp-testmodels"
  [bench]="g++ libbenchmark-dev libjemalloc-dev libembree-dev libtbb-dev"
  [mpi]="libopenmpi-dev openmpi-bin"
  [package]="dpkg-dev file help2man"
)
# What each use needs besides its own packages.
declare -A needs=([run]="" [test]="run bench mpi package" [bench]="run" [mpi]="run" [package]="run")

wanted=("$@")
[ ${#wanted[@]} -gt 0 ] || wanted=(test)

packages=()
add() {
  local use=$1
  if [ -z "${uses[$use]+set}" ]; then
    echo "setup.sh: unknown use '$use' (run, test, bench, mpi or package)" >&2
    exit 2
  fi
  local other
  for other in ${needs[$use]}; do add "$other"; done
  # shellcheck disable=SC2206
  packages+=(${uses[$use]})
}
for use in "${wanted[@]}"; do add "$use"; done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
