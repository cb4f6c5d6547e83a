#!/usr/bin/env bash
# Checks the machine code of the tracer:
#   - no fused multiply-add instruction in any file given (libraries, programs);
#   - the AVX2 kernel's object file (after --avx2-object) defines no symbol but
#     its own kernel and templates over its lane type, so no inline function
#     compiled for AVX2 can be linked in place of a baseline one.
#
#   scripts/checkObjectCode.sh [--avx2-object FILE] FILE...
set -euo pipefail

avx2Object=
files=()
while [ $# -gt 0 ]; do
    case $1 in
        --avx2-object) avx2Object=$2; shift 2 ;;
        *) files+=("$1"); shift ;;
    esac
done

status=0
for file in "${files[@]}"; do
    fused=$(objdump -d --no-show-raw-insn "$file" | grep -Eci '\sv?f(n)?m(add|sub|addsub|subadd)[0-9]{3}[sp][sd]\s' || true)
    if [ "$fused" != 0 ]; then
        echo "$file: $fused fused multiply-add instructions" >&2
        objdump -d --no-show-raw-insn "$file" | grep -Ei '\sv?f(n)?m(add|sub|addsub|subadd)[0-9]{3}[sp][sd]\s' | head -5 >&2
        status=1
    else
        echo "$file: no fused multiply-add"
    fi
done

if [ -n "$avx2Object" ]; then
    foreign=$(nm -C --defined-only "$avx2Object" | awk '$2 ~ /^[TtWwVvuR]$/' |
        grep -v -e 'CAvx2Lanes' -e 'avx2PacketKernel' || true)
    if [ -n "$foreign" ]; then
        echo "$avx2Object defines code that is not its own:" >&2
        echo "$foreign" | head -10 >&2
        status=1
    else
        echo "$avx2Object: only its own kernel"
    fi
fi
exit $status
