// The memory budget: blocks are zero-filled and drawn from it, freeing gives
// them back, and a budget set later counts only what is allocated after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

using namespace kinfolio;

static bool all_zero(const void* p, size_t n) {
    const unsigned char* bytes = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; i++)
        if (bytes[i] != 0) return false;
    return true;
}

TEST(MemoryBudget, BlocksAreZeroFilledAlignedAndDrawnFromTheBudget) {
    mem_set_budget(1000);
    void* dirty = mem_alloc(600);
    ASSERT_NE(dirty, nullptr);
    memset(dirty, 0xAB, 600);
    mem_free(dirty);

    void* a = mem_alloc(600);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(all_zero(a, 600));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % alignof(std::max_align_t), 0u);
    EXPECT_EQ(mem_available(), 400u);
    EXPECT_EQ(mem_alloc(401), nullptr);
    EXPECT_EQ(mem_available(), 400u); // a refused request takes nothing
    void* b = mem_alloc(400);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(mem_available(), 0u);
    EXPECT_EQ(mem_alloc(1), nullptr);
    mem_free(a);
    EXPECT_EQ(mem_available(), 600u);
    mem_free(b);
    mem_free(nullptr);
    EXPECT_EQ(mem_available(), 1000u);
}

TEST(MemoryBudget, ANewBudgetCountsOnlyWhatIsAllocatedAfterIt) {
    mem_set_budget(1000);
    void* before = mem_alloc(300);
    ASSERT_NE(before, nullptr);
    mem_set_budget(500);
    EXPECT_EQ(mem_available(), 500u);
    void* after = mem_alloc(200);
    ASSERT_NE(after, nullptr);
    mem_free(before); // drawn from the old budget: gives nothing to the new one
    EXPECT_EQ(mem_available(), 300u);
    mem_free(after);
    EXPECT_EQ(mem_available(), 500u);
}

TEST(MemoryBudget, AnImpossibleSizeIsRefusedNotWrapped) {
    mem_set_budget(SIZE_MAX);
    EXPECT_EQ(mem_alloc(SIZE_MAX - 4), nullptr);
    EXPECT_EQ(mem_available(), SIZE_MAX);
    mem_set_budget(64u * 1024u * 1024u);
}

// The budget from the environment is read on first use, so each case runs in a
// fresh process.
TEST(MemoryBudgetDeathTest, ComesFromKinfolioMemoryOrIsLarge) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("KINFOLIO_MEMORY", "12345", 1);
            exit(mem_available() == 12345 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            setenv("KINFOLIO_MEMORY", "lots", 1);
            exit(mem_available() >= 16u * 1024u * 1024u ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            unsetenv("KINFOLIO_MEMORY");
            exit(mem_available() >= 16u * 1024u * 1024u ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
