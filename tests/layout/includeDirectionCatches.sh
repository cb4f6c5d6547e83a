#!/usr/bin/env bash
# The include check must find includes against the direction: a small tree
# with one such include in the core and one in a wing, and one allowed.
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/maths" "$tree/batch/files" "$tree/batch/run" "$tree/batch/report" "$tree/batch/pictures"
echo '#include "batch/files/writeAll.h"' >"$tree/maths/vector.h"
echo '#include "batch/run/runBatch.h"' >"$tree/batch/files/atomicFile.cpp"
echo '#include "batch/pictures/colourMap.h"' >"$tree/batch/report/table.cpp"
echo '#include "batch/files/atomicFile.h"' >"$tree/batch/run/settingRun.cpp"
if errors=$("$check" "$tree" 2>&1); then
    echo "the check passed a tree with includes against the direction" >&2
    exit 1
fi
grep -q '^maths/vector.h:1: the core includes batch/files$' <<<"$errors"
grep -q '^batch/files/atomicFile.cpp:1: files includes batch/run, which is not below it$' <<<"$errors"
grep -q '^batch/report/table.cpp:1: report includes batch/pictures, which is not below it$' <<<"$errors"
! grep -q settingRun <<<"$errors"
echo "the check finds includes against the direction"
