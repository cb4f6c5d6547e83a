#!/usr/bin/env bash
# Checks that includes run one way, from the programs down to the core:
#   the programs: app (RayTracer) and batch (RayTracerBatch), neither of which
#     includes the other, except that batch may include app/displayMessage.h
#     and app/scene.h;
#   the core: output, process, scenes, maths, geometry, bsp, tracer, display,
#     packet, which includes nothing of either program (it throws or returns,
#     and only the programs' top level prints and exits);
#   within batch, each wing includes only itself and the wings below it:
#     main.cpp -> ranks -> run -> {pictures, report} -> options -> files
# A folder with source files that is in neither list is an error too, so that a
# new folder is placed on purpose. Prints every include against the direction
# and exits 1 if there is one.
#
#   scripts/checkIncludes.sh [ROOT]     (ROOT: the source tree, by default this one)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

programs="app batch"
core="output process scenes maths geometry bsp tracer display packet"
# Folders with sources of their own that are neither: the benchmarks and tests
# (which may include anything), the build, packaging and the CMake files.
outside="bench tests build cmake packaging scripts"

# What the batch tool may include of app/.
batch_from_app="displayMessage.h scene.h"

# A wing's level; wings on one level may not include each other.
level() {
    case $1 in
        files) echo 0 ;;
        options) echo 1 ;;
        pictures | report) echo 2 ;;
        run) echo 3 ;;
        ranks) echo 4 ;;
        main.cpp) echo 5 ;;
        *) echo -1 ;;
    esac
}

listed() { [[ " $2 " == *" $1 "* ]]; }

status=0
fail() {
    echo "$1" >&2
    status=1
}

for folder in */; do
    folder=${folder%/}
    listed "$folder" "$programs $core $outside" && continue
    if [ -n "$(find "$folder" -name '*.h' -o -name '*.cpp' | head -1)" ]; then
        fail "$folder/: a folder of sources the include check does not know"
    fi
done

quoted='^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)"'
# shellcheck disable=SC2086
while IFS=: read -r file line include; do
    [[ $include =~ $quoted ]] || continue
    path=${BASH_REMATCH[1]}
    [[ $path == */* ]] || continue
    to=${path%%/*}
    from=${file%%/*}
    listed "$to" "$programs $core" || continue
    [ "$from" = "$to" ] && [ "$from" != batch ] && continue
    case $from in
        batch)
            if [ "$to" = app ]; then
                listed "${path#app/}" "$batch_from_app" ||
                    fail "$file:$line: batch includes $path; of app it may include only $batch_from_app"
            elif [ "$to" = batch ]; then
                wing=${file#batch/}
                wing=${wing%%/*}
                target=${path#batch/}
                target=${target%%/*}
                [ "$wing" = "$target" ] && continue
                from_level=$(level "$wing")
                to_level=$(level "$target")
                if [ "$to_level" -lt 0 ] || [ "$to_level" -ge "$from_level" ]; then
                    fail "$file:$line: $wing includes batch/$target, which is not below it"
                fi
            fi
            ;;
        app)
            [ "$to" = batch ] && fail "$file:$line: app includes $path; the two programs include nothing of each other"
            ;;
        *)
            if [ "$to" = batch ]; then
                target=${path#batch/}
                fail "$file:$line: the core includes batch/${target%%/*}"
            elif [ "$to" = app ]; then
                fail "$file:$line: the core includes $path"
            fi
            ;;
    esac
done < <(grep -rnE --include='*.h' --include='*.cpp' '^\s*#\s*include\s+"' $programs $core 2>/dev/null || true)

[ $status -eq 0 ] && echo "includes run one way"
exit $status
