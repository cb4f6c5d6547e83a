#!/usr/bin/env bash
# Checks that includes run one way: the core (app, maths, geometry, bsp,
# tracer, display, packet) includes nothing of the batch tool, and within the
# batch tool each wing includes only itself and the wings below it:
#   main.cpp -> ranks -> run -> {pictures, report} -> options -> files
# Prints every include against the direction and exits 1 if there is one.
#
#   scripts/checkIncludes.sh [ROOT]     (ROOT: the source tree, by default this one)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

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

status=0
while IFS=: read -r file line include; do
    target=$(sed -E 's/.*#include "batch\/([^/"]+).*/\1/' <<<"$include")
    case $file in
        batch/*)
            from=$(cut -d/ -f2 <<<"$file")
            [ "$from" = "$target" ] && continue
            from_level=$(level "$from")
            to_level=$(level "$target")
            if [ "$to_level" -lt 0 ] || [ "$to_level" -ge "$from_level" ]; then
                echo "$file:$line: $from includes batch/$target, which is not below it" >&2
                status=1
            fi
            ;;
        *)
            echo "$file:$line: the core includes batch/$target" >&2
            status=1
            ;;
    esac
done < <(grep -rnE --include='*.h' --include='*.cpp' '^\s*#\s*include\s+"batch/' \
             app output process scenes maths geometry bsp tracer display packet batch 2>/dev/null || true)

[ $status -eq 0 ] && echo "includes run one way"
exit $status
