#!/usr/bin/env bash
# Strong scaling of one heavy frame: K MPI ranks of one thread each (mpirun on
# this machine) against K threads in one process, for K = 1, 2, 4, 8.
#
#   scripts/mpiScaling.sh [preset] [RayTracerBatch options...]
#
# The preset's build (clang by default) must have found MPI. The frame is
# 1920x1080 over 100000 panels at depth 8 unless options are given; every run
# traces --frames 5 (median frame time) and the rounds alternate the two kinds
# of run, ROUNDS times (3 by default), reporting the median round, so that a
# machine shared with other work loads both alike.
#
# Traffic: rank 0 sends each band an order of 24 bytes; a rank other than 0
# answers with 56 bytes of counts and the band's pixels, 3 bytes each. Bands
# that rank 0's own thread traces cross no process boundary.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:-clang}
[ $# -gt 0 ] && shift
frame=("$@")
[ ${#frame[@]} -gt 0 ] || frame=(--size 1920x1080 --fence 100000 --leaf 5 --depth 8)
rounds=${ROUNDS:-3}
counts=(1 2 4 8)
tool=build/$preset/RayTracerBatch

scripts/setup.sh mpi
cmake --preset "$preset" -DBUILD_TESTING=OFF >/dev/null
cmake --build --preset "$preset" --target RayTracerBatch >/dev/null
if ! grep -q "CORVEL_WITH_MPI" "build/$preset/build.ninja" 2>/dev/null; then
    echo "mpiScaling: $tool is built without MPI (install libopenmpi-dev and openmpi-bin)" >&2
    exit 1
fi

# mpirun refuses root unless told; --oversubscribe lets K exceed the cores it
# counts, and --bind-to none leaves the ranks as free as the threads are.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
# Keeps the topology discovery from probing X servers for GPUs.
export HWLOC_COMPONENTS=-gl
mpirun_flags=(--oversubscribe --bind-to none)

# The median frame time in ms from a one-setting run's timing line.
frame_ms() { sed -n 's/^Tree build [0-9.]* ms, frame \([0-9.]*\) ms.*/\1/p'; }

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A threads_ms ranks_ms
for k in "${counts[@]}"; do
    t=() r=()
    for ((i = 0; i < rounds; ++i)); do
        t+=("$("$tool" "${frame[@]}" --frames 5 --threads "$k" | frame_ms)")
        r+=("$(mpirun "${mpirun_flags[@]}" -np "$k" "$tool" "${frame[@]}" --frames 5 --threads 1 | frame_ms)")
    done
    threads_ms[$k]=$(printf '%s\n' "${t[@]}" | median)
    ranks_ms[$k]=$(printf '%s\n' "${r[@]}" | median)
done

# Width and height for the traffic estimate.
size=$(printf '%s\n' "${frame[@]}" | awk 'prev == "--size" { print } { prev = $0 }')
[ -n "$size" ] || size=300x200
width=${size%x*} height=${size#*x}

echo "frame: ${frame[*]}; median of ${rounds} rounds of 5 frames; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| K | K threads, 1 process | speed-up | efficiency | K ranks x 1 thread | speed-up | efficiency | ranks / threads | pixels sent per frame |"
echo "|---|---|---|---|---|---|---|---|---|"
for k in "${counts[@]}"; do
    awk -v k="$k" -v t="${threads_ms[$k]}" -v r="${ranks_ms[$k]}" -v t1="${threads_ms[1]}" -v r1="${ranks_ms[1]}" \
        -v w="$width" -v h="$height" 'BEGIN {
        # About (K-1)/K of the bands are traced on ranks other than 0.
        mb = w * h * 3 * (k - 1) / k / 1e6
        printf "| %d | %.0f ms | %.2fx | %.0f%% | %.0f ms | %.2fx | %.0f%% | %.2f | %.1f MB |\n",
            k, t, t1 / t, 100 * t1 / t / k, r, t1 / r, 100 * t1 / r / k, r / t, mb }'
done
