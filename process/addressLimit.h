#pragma once

// Under a limit on address space, has every thread allocate from the one
// shared arena of the C library's allocator. A thread's own arena takes 64 MB
// of address space at once; near the limit each small allocation would try
// for one, fail and fall back to a mapping of its own, and a build running
// out of memory would crawl for minutes instead of ending with its message.
// Without a limit nothing changes.
void shareAllocatorUnderAddressLimit();
