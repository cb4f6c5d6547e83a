#pragma once

// The test program's allocations through operator new, counted on every
// thread, the one numbered `number` from now failing with std::bad_alloc
// (counting from 0); none fails while it is negative, as it is at start.
void failAllocation(long long number);

// How many allocations are left before the failing one (negative while none is to fail).
long long allocationsLeft();
