#include "bsp/largeArray.h"

#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

namespace {

// An array keeps its elements as it grows from the ordinary heap into huge
// pages and back (each block given back the way it was taken, which the
// sanitizer build checks), and a large one starts on a huge page.
TEST(LargeArrayTest, KeepsItsElementsAcrossTheLargeSize)
{
    using CAllocator = CLargeArrayAllocator<std::int32_t>;
    const std::size_t large = CAllocator::largeBytes / sizeof(std::int32_t);
    CLargeArray<std::int32_t> values;
    for (const std::size_t size : {std::size_t(1000), large + 1, 3 * large, std::size_t(10)}) {
        SCOPED_TRACE(size);
        const std::size_t kept = std::min(values.size(), size);
        values.resize(size);
        values.shrink_to_fit();
        for (std::size_t i = 0; i < kept; ++i)
            ASSERT_EQ(values[i], std::int32_t(i));
        for (std::size_t i = kept; i < size; ++i)
            values[i] = std::int32_t(i);
        if (size * sizeof(std::int32_t) >= CAllocator::largeBytes) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % CAllocator::hugePageBytes, 0u);
        }
        const CLargeArray<std::int32_t> copy = values;
        EXPECT_EQ(copy, values);
    }
}

}  // namespace
