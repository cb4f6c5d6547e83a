#!/usr/bin/env bash
# Builds the benchmarks and runs them.
#
#   scripts/bench.sh [clang|gcc|gcc-jemalloc] [benchmark flags...]
#       One build (clang by default): the allocation count of the first frame,
#       then RayTracerBench with the flags given, or with 5 repetitions
#       reported as mean, median and spread.
#   scripts/bench.sh compare [benchmark flags...]
#       All three builds: checks that they trace identical frames (statistics
#       and a hash of the pixels), counts allocations, and tabulates median
#       frame times and their ratios to clang.
#
# Build trees: build/clang and build/gcc (the presets) and build/gcc-jemalloc.
# BENCH_BUILD_PREFIX=build/mine- puts them at build/mine-clang and so on.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-clang}
[ $# -gt 0 ] && shift
flags=("$@")
[ ${#flags[@]} -gt 0 ] || flags=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
prefix=${BENCH_BUILD_PREFIX:-build/}

scripts/setup.sh bench

# Configures and builds one variant; prints its build directory.
build() {
    local variant=$1 dir="${prefix}$1"
    case $variant in
        clang) cmake --preset clang -B "$dir" -DBUILD_TESTING=OFF >/dev/null ;;
        gcc) cmake --preset gcc -B "$dir" -DBUILD_TESTING=OFF >/dev/null ;;
        gcc-jemalloc)
            if ! dpkg-query -W -f='${Status}' libjemalloc-dev 2>/dev/null | grep -q 'install ok installed'; then
                echo "gcc-jemalloc needs libjemalloc-dev (apt-get install libjemalloc-dev)" >&2
                exit 1
            fi
            cmake --preset gcc -B "$dir" -DBUILD_TESTING=OFF -DCORVEL_JEMALLOC=ON >/dev/null ;;
        *) echo "Usage: scripts/bench.sh [clang|gcc|gcc-jemalloc|compare] [benchmark flags...]" >&2; exit 2 ;;
    esac
    if ! grep -q RayTracerBench "$dir/build.ninja"; then
        echo "Google Benchmark was not found: install libbenchmark-dev" >&2
        exit 1
    fi
    cmake --build "$dir" --target RayTracerBench RayTracerAllocations -- -j4 >&2
    echo "$dir"
}

if [ "$mode" != compare ]; then
    dir=$(build "$mode")
    "$dir/bench/RayTracerAllocations"
    exec "$dir/bench/RayTracerBench" "${flags[@]}"
fi

variants=(clang gcc gcc-jemalloc)
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

declare -A dirs
for variant in "${variants[@]}"; do
    dirs[$variant]=$(build "$variant")
done

# The same frames from every build: statistics and pixel hash must agree.
echo "== Identical output =="
identical=yes
for frame in "300 200 500" "1920 1080 50000"; do
    for variant in "${variants[@]}"; do
        # shellcheck disable=SC2086
        "${dirs[$variant]}/bench/RayTracerAllocations" $frame >"$results/$variant.txt"
        grep -E '^(statistics|image):' "$results/$variant.txt" >"$results/$variant.out"
    done
    for variant in "${variants[@]:1}"; do
        cmp -s "$results/clang.out" "$results/$variant.out" || identical=no
    done
    echo "frame $frame:"
    sed 's/^/  /' "$results/clang.out"
    for variant in "${variants[@]}"; do
        printf '  %-13s %s\n' "$variant" "$(grep '^allocations per primary' "$results/$variant.txt")"
    done
done
echo "bit-identical across builds: $identical"

echo "== Frame times =="
for variant in "${variants[@]}"; do
    echo "-- $variant --" >&2
    "${dirs[$variant]}/bench/RayTracerBench" --benchmark_filter='^BM_Frame/' "${flags[@]}" \
        --benchmark_out="$results/$variant.csv" --benchmark_out_format=csv >&2
done

# Median (or, without repetitions, the single) CPU time of each frame, per build.
awk -F, -v builds="${variants[*]}" -v dir="$results" '
    BEGIN {
        n = split(builds, b, " ")
        for (i = 1; i <= n; ++i) {
            file = dir "/" b[i] ".csv"
            while ((getline line < file) > 0) {
                split(line, f, ",")
                name = f[1]; gsub(/"/, "", name)
                if (name !~ /^BM_Frame\//) continue
                if (name ~ /_(mean|stddev|cv)$/) continue
                sub(/_median$/, "", name)
                if (!(name in seen)) { seen[name] = 1; order[++m] = name }
                t[name, b[i]] = f[4]; unit = f[5]
            }
        }
        printf "%-45s", "median CPU time (" unit ")"
        for (i = 1; i <= n; ++i) printf " %13s", b[i]
        for (i = 2; i <= n; ++i) printf " %13s", b[i] "/clang"
        printf "\n"
        for (k = 1; k <= m; ++k) {
            printf "%-45s", order[k]
            for (i = 1; i <= n; ++i) printf " %13.1f", t[order[k], b[i]]
            for (i = 2; i <= n; ++i) printf " %13.2f", t[order[k], b[i]] / t[order[k], b[1]]
            printf "\n"
        }
    }'

[ "$identical" = yes ]
