#!/usr/bin/env bash
# Times the packet tracer and the project's Embree benchmarks against an Embree
# yardstick program, in interleaved rounds on the same cores, and prints the
# median of the rounds for every frame with the ratios the README's tables give.
#
#   scripts/yardstick.sh YARDSTICK [ROUNDS]
#
# YARDSTICK is the yardstick's program (built apart from the project; it takes
# --packet 8, --ns, --sizes, --modes st|mt, --threads and --reps and prints the
# median wall time of a frame in ms in its eighth column). ROUNDS defaults to 5;
# the yardstick runs first in odd rounds and last in even ones.
# CORES (default 8-14) are the cores every program is pinned to; "all threads"
# is their count. The benchmarks are built with the clang preset into
# build/bench-clang (BENCH_DIR to change it), without the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || [ ! -x "$1" ]; then
  echo "Usage: scripts/yardstick.sh YARDSTICK [ROUNDS]  (YARDSTICK: the yardstick's program)" >&2
  exit 2
fi
yardstick=$1
rounds=${2:-5}
cores=${CORES:-8-14}
dir=${BENCH_DIR:-build/bench-clang}
threads=$(taskset -c "$cores" nproc)

scripts/setup.sh bench
cmake --preset clang -B "$dir" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$dir" --target RayTracerCompareBench >&2
bench="$dir/bench/RayTracerCompareBench"

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

# Lines "key ms": the yardstick's rows keyed as the benchmarks' arguments are.
runYardstick() {
  local mode flag
  for mode in packets single; do
    flag=(); [ $mode = packets ] && flag=(--packet 8)
    taskset -c "$cores" "$yardstick" "${flag[@]}" --ns 500,100000 --sizes 1920x1080,300x200 --modes st --reps 5 |
      awk -v m="$mode" -v t=1 '$1 ~ /^[0-9]+$/ { split($2, s, "x"); print "yardstick_" m "/" s[1] "/" s[2] "/" $1 "/" t, $8 }'
    taskset -c "$cores" "$yardstick" "${flag[@]}" --ns 500,100000 --sizes 1920x1080,300x200 --modes mt \
      --threads "$threads" --reps 5 |
      awk -v m="$mode" -v t="$threads" '$1 ~ /^[0-9]+$/ { split($2, s, "x"); print "yardstick_" m "/" s[1] "/" s[2] "/" $1 "/" t, $8 }'
  done
}

runBenchmarks() {
  taskset -c "$cores" "$bench" --benchmark_filter='BM_(Packet|Embree|EmbreePackets)(Engine)?/' \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
    awk -v t="$threads" '$1 ~ /_median$/ {
      name = $1; sub(/_median$/, "", name); n = split(name, p, "/"); key = p[1]
      for (i = 2; i <= n; ++i) { if (p[i] !~ /^[a-z]+:/) continue; v = p[i]; sub(/^[a-z]+:/, "", v); if (p[i] ~ /^threads:/ && v == 0) v = t; key = key "/" v }
      ms = $2; if ($3 == "us") ms /= 1000; if ($3 == "ns") ms /= 1e6; if ($3 == "s") ms *= 1000
      print key, ms }'
}

for ((round = 1; round <= rounds; ++round)); do
  echo "round $round of $rounds: load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
  if ((round % 2)); then
    runYardstick >>"$results/times"; runBenchmarks >>"$results/times"
  else
    runBenchmarks >>"$results/times"; runYardstick >>"$results/times"
  fi
done
echo "after the last round: load $(cut -d' ' -f1-3 /proc/loadavg)" >&2

# The median of the rounds for every key, then one row per frame.
sort -k1,1 -k2,2g "$results/times" |
  awk '{ v[$1, ++c[$1]] = $2 } END { for (k in c) { n = c[k]; m = n % 2 ? v[k, (n + 1) / 2] : (v[k, n / 2] + v[k, n / 2 + 1]) / 2; print k, m } }' \
    >"$results/medians"
echo "| width x height, panels, threads | packet | Embree packets | yardstick packets | Embree / yardstick | packet / yardstick | Embree single | yardstick single | Embree / yardstick |"
echo "|---|---|---|---|---|---|---|---|---|"
awk '{ split($1, p, "/"); frame = p[2] "/" p[3] "/" p[4] "/" p[5]; t[p[1], frame] = $2; frames[frame] = 1 }
  END {
    for (f in frames) {
      split(f, q, "/"); y = t["yardstick_packets", f]; e = t["BM_EmbreePackets", f]; k = t["BM_Packet", f]
      ys = t["yardstick_single", f]; es = t["BM_Embree", f]
      printf "| %s x %s, %s, %s | %.3g | %.3g | %.3g | %.2f | %.2f | %.3g | %.3g | %.2f |\n", q[1], q[2], q[3], q[4],
        k, e, y, y ? e / y : 0, y ? k / y : 0, es, ys, ys ? es / ys : 0
    }
  }' "$results/medians" | grep -v '| 0 | 0 | 0 |' | sort -t'|' -k2,2V
grep Engine "$results/medians" | sed 's/^/engine: /' || true
