#!/usr/bin/env bash
# The include check must find includes against the direction: a small tree
# with such includes in the core, in a wing, between the programs and from an
# unknown folder, beside the ones that are allowed.
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/maths" "$tree/output" "$tree/scenes" "$tree/app" "$tree/batch/files" "$tree/batch/run" \
    "$tree/batch/report" "$tree/batch/pictures" "$tree/stray" "$tree/tests"
echo '#include "batch/files/writeAll.h"' >"$tree/maths/vector.h"
echo '#include "app/displayMessage.h"' >"$tree/maths/matrix.cpp"
echo '#include "app/scene.h"' >"$tree/scenes/fence.cpp"
echo '#include "app/progressLine.h"' >"$tree/output/atomicFile.cpp"
echo '#include "batch/run/runBatch.h"' >"$tree/batch/files/atomicFile.cpp"
echo '#include "batch/pictures/colourMap.h"' >"$tree/batch/report/table.cpp"
echo '#include "batch/files/atomicFile.h"' >"$tree/batch/run/settingRun.cpp"
printf '#include "app/scene.h"\n#include "app/displayMessage.h"\n#include "output/atomicFile.h"\n' >"$tree/batch/run/fenceCache.cpp"
echo '#include "app/windowKeys.h"' >"$tree/batch/run/runBatch.cpp"
echo '#include "batch/options/commandLine.h"' >"$tree/app/main.cpp"
echo '#include "scenes/fence.h"' >"$tree/app/scene.h"
echo '#include "batch/run/runBatch.h"' >"$tree/tests/anyTest.cpp"
echo '#include "maths/vector.h"' >"$tree/stray/thing.cpp"
if errors=$("$check" "$tree" 2>&1); then
    echo "the check passed a tree with includes against the direction" >&2
    exit 1
fi
expected=(
    '^maths/vector.h:1: the core includes batch/files$'
    '^maths/matrix.cpp:1: the core includes app/displayMessage.h$'
    '^scenes/fence.cpp:1: the core includes app/scene.h$'
    '^output/atomicFile.cpp:1: the core includes app/progressLine.h$'
    '^batch/files/atomicFile.cpp:1: files includes batch/run, which is not below it$'
    '^batch/report/table.cpp:1: report includes batch/pictures, which is not below it$'
    '^batch/run/runBatch.cpp:1: batch includes app/windowKeys.h; of app it may include only displayMessage.h scene.h$'
    '^app/main.cpp:1: app includes batch/options/commandLine.h; the two programs include nothing of each other$'
    '^stray/: a folder of sources the include check does not know$'
)
for line in "${expected[@]}"; do
    grep -q "$line" <<<"$errors" || { echo "the check did not report: $line" >&2; echo "$errors" >&2; exit 1; }
done
if [ "$(wc -l <<<"$errors")" -ne ${#expected[@]} ]; then
    echo "the check reported more than it should:" >&2
    echo "$errors" >&2
    exit 1
fi
echo "the check finds includes against the direction"
