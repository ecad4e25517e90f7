// The file layer's positioned transfers, its sync and its whole-file locks, on
// real files: the file position stays where it was, injected faults and the
// critical-error question work as for the plain calls, and a lock keeps a
// second holder out until its handle is closed.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "scratch_dir.h"

using namespace kinfolio;

namespace {

std::vector<CriticalErrorInfo> asked;

int failing_handler(const CriticalErrorInfo* info) {
    asked.push_back(*info);
    return CRITICAL_FAIL;
}

class DurableFiles : public ::testing::Test {
protected:
    void SetUp() override {
        asked.clear();
        fs_clear_faults();
        fs_set_critical_handler(failing_handler);
    }
    void TearDown() override {
        fs_clear_faults();
        fs_set_critical_handler(nullptr);
    }
    ScratchDir dir;
};

TEST_F(DurableFiles, PositionedTransfersLeaveThePositionAndTakeTheirFaults) {
    dir.put("card.CRD", "abcdefghij");
    int h = fs_open(dir.file("card.CRD").c_str(), FS_READ_WRITE);
    ASSERT_GE(h, 0);
    ASSERT_EQ(fs_seek(h, 2, 0), 2);
    char buffer[8] = {};
    EXPECT_EQ(fs_read_at(h, buffer, 3, 6), 3);
    EXPECT_STREQ(buffer, "ghi");
    EXPECT_EQ(fs_write_at(h, "XY", 2, 8), 2);
    EXPECT_EQ(fs_write_at(h, "Z", 1, 12), 1); // beyond the end: the gap reads as zeros
    EXPECT_EQ(fs_seek(h, 0, 1), 2);           // the position never moved
    EXPECT_EQ(fs_read(h, buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "cd");
    EXPECT_EQ(fs_read_at(h, buffer, 1, -1), -1);

    fs_inject_fault(FS_OP_WRITE, 1, 0, true);
    EXPECT_EQ(fs_write_at(h, "1234", 4, 0), 2); // short, as a full disk gives it
    fs_inject_fault(FS_OP_READ, 1, EIO, false);
    EXPECT_EQ(fs_read_at(h, buffer, 4, 0), -1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].error_code, 11); // read fault
    EXPECT_EQ(fs_close(h), 0);
    EXPECT_EQ(dir.get("card.CRD"), std::string("12cdefghXY\0\0Z", 13));
}

TEST_F(DurableFiles, SyncWorksAndAFailingSyncIsAWriteFault) {
    dir.put("card.CRD", "abc");
    int h = fs_open(dir.file("card.CRD").c_str(), FS_READ_WRITE);
    ASSERT_GE(h, 0);
    long before = fs_write_count();
    EXPECT_EQ(fs_sync(h), 0);
    EXPECT_EQ(fs_write_count(), before + 1);
    fs_inject_fault(FS_OP_SYNC, 1, EIO, false);
    EXPECT_EQ(fs_sync(h), -1);
    EXPECT_EQ(fs_last_error(), EIO);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].writing);
    EXPECT_EQ(asked[0].error_code, 10);
    EXPECT_EQ(fs_sync(h), 0); // the fault fired once
    EXPECT_EQ(fs_close(h), 0);
}

TEST_F(DurableFiles, AnExclusiveLockKeepsEveryOtherHolderOutUntilItsHandleCloses) {
    dir.put("card.CRD", "abc");
    const std::string path = dir.file("card.CRD");
    int first = fs_open(path.c_str(), FS_READ_WRITE);
    int second = fs_open(path.c_str(), FS_READ_ONLY);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    ASSERT_EQ(fs_lock_exclusive(first), 0);
    EXPECT_EQ(fs_lock_exclusive(second), -1);
    EXPECT_TRUE(fs_lock_conflict(fs_last_error()));
    EXPECT_EQ(fs_lock_shared(second), -1);

    // Another handle of the same file closing elsewhere keeps the lock.
    int third = fs_open(path.c_str(), FS_READ_ONLY);
    ASSERT_GE(third, 0);
    EXPECT_EQ(fs_close(third), 0);
    EXPECT_EQ(fs_lock_exclusive(second), -1);

    EXPECT_EQ(fs_close(first), 0); // the lock goes with its handle
    EXPECT_EQ(fs_lock_shared(second), 0);
    int fourth = fs_open(path.c_str(), FS_READ_WRITE);
    EXPECT_EQ(fs_lock_exclusive(fourth), -1); // a reader keeps a writer out
    fs_unlock(second);
    EXPECT_EQ(fs_lock_exclusive(fourth), 0);
    EXPECT_EQ(fs_close(fourth), 0);
    EXPECT_EQ(fs_close(second), 0);
}

} // namespace
