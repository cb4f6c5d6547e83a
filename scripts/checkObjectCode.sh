#!/usr/bin/env bash
# Checks the machine code of the tracer:
#   - no fused multiply-add instruction in any file given (libraries, programs),
#     x86-64 or aarch64 (OBJDUMP names the objdump of another processor's build);
#   - the AVX2 kernel's object file (after --avx2-object) defines no global or
#     weak symbol outside its namespace, packetAvx2 (its kernel, its lane types
#     and the templates instantiated over them), so no
#     inline function compiled for AVX2 can be linked in place of a baseline
#     one; and any other local function in it (a sanitizer's constructor) holds
#     no AVX instruction.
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

objdump=${OBJDUMP:-objdump}
# x86-64: vfmadd231ps and its kin; aarch64: fmadd, fnmsub, fmla, fmls.
fusedPattern='\s(v?fn?m(add|sub|addsub|subadd)[0-9]{3}[sp][sd]|fn?m(add|sub)|fml[as])\s'

status=0
for file in "${files[@]}"; do
    fused=$("$objdump" -d --no-show-raw-insn "$file" | grep -Eci "$fusedPattern" || true)
    if [ "$fused" != 0 ]; then
        echo "$file: $fused fused multiply-add instructions" >&2
        "$objdump" -d --no-show-raw-insn "$file" | grep -Ei "$fusedPattern" | head -5 >&2
        status=1
    else
        echo "$file: no fused multiply-add"
    fi
done

if [ -n "$avx2Object" ]; then
    # Global and weak definitions could be linked in place of a baseline unit's.
    # DW.ref.__gxx_personality_v0 is no code: a word holding the address of the
    # C++ runtime's unwinding routine, the same in every unit that refers to it
    # (g++ leaves one in this unit under AddressSanitizer).
    foreign=$(nm -C --defined-only "$avx2Object" | awk '$2 ~ /^[TWVuR]$/' |
        grep -v -e 'packetAvx2::' -e ' V DW\.ref\.__gxx_personality_v0$' || true)
    if [ -n "$foreign" ]; then
        echo "$avx2Object defines code that is not its own:" >&2
        echo "$foreign" | head -10 >&2
        status=1
    fi
    # Local functions that are not the kernel's (a sanitizer's module constructor)
    # run on any processor: they must hold no VEX-encoded instruction.
    for symbol in $(nm --defined-only "$avx2Object" | awk '$2 == "t" {print $3}'); do
        case $(echo "$symbol" | c++filt) in *packetAvx2::*) continue ;; esac
        if objdump -d --no-show-raw-insn --disassemble="$symbol" "$avx2Object" |
            sed -n "/<$symbol>:/,/^\$/p" | grep -Eq '^\s+[0-9a-f]+:\s+v[a-z]'; then
            echo "$avx2Object: $symbol runs AVX instructions outside the kernel" >&2
            status=1
        fi
    done
    [ $status = 0 ] && echo "$avx2Object: only its own kernel uses AVX2"
fi
exit $status
