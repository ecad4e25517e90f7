// The save journal on two plain files: what it keeps of a write, by where the
// write falls against the last save's end, and what its rollback puts back.

#include "file_guard/save_journal.h"

#include "file_guard/file_guard.h"
#include "files/files_fixture.h"

namespace {

using SaveJournal = FilesTest;

TEST_F(SaveJournal, KeepsOnlyBytesTheLastSaveHeldAndPutsThemBack) {
    // The card file's last save ends 100 KiB in, past its first whole chunk.
    const long saved = 100 * 1024;
    struct Case {
        const char* what;
        long at;         // where the write falls
        bool old_bytes;  // the journal keeps some of the last save
    };
    const Case cases[] = {
        {"a write over the last save", 4096, true},
        {"a write that straddles its end", saved - 10, true},
        {"a write wholly past its end, in the chunk where it ends", saved + 10, false},
        {"a write far past its end", 3 * saved, false},
    };
    const std::string old_bytes(size_t(saved), 'o');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tmp.write("FAM.CRD", old_bytes);
        tmp.write("FAM.KEY", "keys");
        int card = guarded_open(at("FAM.CRD").c_str());
        ASSERT_GE(card, 0);
        kinfolio::SaveJournal journal;
        journal_watch(journal, at("FAM.CRJ"), at("FAM.CRD"), card, at("FAM.KEY"), -1);
        const std::string fresh(64, 'n');
        ASSERT_EQ(guarded_seek(card, c.at, 0), c.at);
        ASSERT_EQ(guarded_write(card, fresh.data(), fresh.size()), long(fresh.size()));
        // A journal is there before the write, whatever it keeps.
        ASSERT_TRUE(tmp.exists("FAM.CRJ"));
        journal_stop(journal);
        guarded_close(card);

        JournalReport looked = journal_roll_back(at("FAM.CRJ"), at("FAM.CRD"), at("FAM.KEY"), false, true);
        EXPECT_EQ(looked.outcome, JOURNAL_ROLLED_BACK);
        EXPECT_EQ(looked.ranges > 0, c.old_bytes);
        EXPECT_EQ(looked.card_size, saved);
        JournalReport done = journal_roll_back(at("FAM.CRJ"), at("FAM.CRD"), at("FAM.KEY"), true, true);
        EXPECT_EQ(done.outcome, JOURNAL_ROLLED_BACK);
        EXPECT_EQ(tmp.read("FAM.CRD"), old_bytes);
        EXPECT_EQ(tmp.read("FAM.KEY"), "keys");
        EXPECT_FALSE(tmp.exists("FAM.CRJ"));
    }
}

} // namespace
