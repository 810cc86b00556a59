#include "platform/HeapMemory.h"
#include "support/ResidentBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// 64 MB of small blocks freed in the middle of the heap (a block allocated after them keeps its
// top in place) stay with the process until the heap's free memory is given back.
TEST(HeapMemory, FreedMemoryGoesBackToTheSystem)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory apart";
#endif
    constexpr long long Block = 4096, Blocks = 16384;
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < Blocks; ++i)
        blocks.push_back(std::make_unique<char[]>(Block)); // zeroed: its pages are in use
    const auto last = std::make_unique<char[]>(Block);
    blocks.clear();
    const long long freed = ResidentBytes();
    platform::ReturnFreeMemory();
    EXPECT_LT(ResidentBytes(), freed - Blocks * Block / 2);
}
