/*
 * Caps malloc at one arena when the soft address-space limit is finite.
 */
#include "process/addressLimit.h"

#include <malloc.h>
#include <sys/resource.h>

void shareAllocatorUnderAddressLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        mallopt(M_ARENA_MAX, 1);
}
