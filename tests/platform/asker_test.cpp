// The askers of a program without a screen: the batch asker's notices and
// questions on standard error, and the asker in use for a scope.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include <unistd.h>

#include "platform/asker.h"
#include "platform/platform.h"
#include "support/harness.h"

using namespace kinfolio;

namespace {

// Standard error, caught in a file while the object lives.
class CaughtStderr {
public:
    // Descriptor 2 itself is redirected, so output is caught whether it comes through stderr or
    // straight through the descriptor. The duplicate in saved_ is the way back to the original.
    CaughtStderr() : file_(std::tmpfile()), saved_(dup(2)) { dup2(fileno(file_), 2); }
    ~CaughtStderr() {
        restore();
        std::fclose(file_);
    }
    // What was written so far; standard error goes back to where it was.
    std::string text() {
        restore();
        std::string out;
        // Descriptor 2 and file_ share one file offset, which the caught output has left at its
        // end. Without the rewind nothing would be read.
        std::rewind(file_);
        int c;
        while ((c = std::fgetc(file_)) != EOF) out.push_back(char(c));
        return out;
    }

private:
    void restore() {
        // A saved_ of -1 means the work is done. The destructor calls this again after text(), and
        // must not close a descriptor number that may since have been reused.
        if (saved_ < 0) return;
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    FILE* file_;
    int saved_;
};

int tidied = 0;
void tidy_up() {
    tidied++;
}

TEST(BatchAsker, ANoticeIsOneLineAndTheRunGoesOn) {
    harness_reset();
    BatchAsker batch("tool", "tool: stopped at: ", tidy_up);
    tidied = 0;
    CaughtStderr err;
    FlowResult r = run_flow([&] { batch.notice("Warning! only room for 3 cards in file"); }, {});
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(tidied, 0);
    EXPECT_EQ(err.text(), "tool: Warning! only room for 3 cards in file\n");
}

TEST(BatchAsker, EveryQuestionEndsTheRunWithItsTextAfterTheTidyingUp) {
    struct Case {
        const char* what;
        std::function<void(BatchAsker&)> ask;
        const char* line;
    };
    // The first case captures this buffer by reference, so it has to outlive the table.
    char dir[65] = "A:";
    const Case cases[] = {
        {"a file not found",
         [&](BatchAsker& a) { a.find_again("A:SMITH.KEY", dir, sizeof dir, "SMITH", ".KEY"); },
         "tool: stopped at: Can't find A:SMITH.KEY try a different path?\n"},
        {"a missing disk", [](BatchAsker& a) { a.insert_disk("A:SMITH.CRD", 'A', true); },
         "tool: stopped at: Put a disk containing A:SMITH.CRD in Drive A:\n"},
        {"a changed disk", [](BatchAsker& a) { a.insert_disk("A:SMITH.CRD", 'A', false); },
         "tool: stopped at: Put the SAME DISK as before with A:SMITH.CRD in Drive A:\n"},
        {"a file to delete for room", [](BatchAsker& a) { a.delete_for_room("OLD.TXT", false); },
         "tool: stopped at: Not enough space on disk for this file Delete OLD.TXT?\n"},
        {"the last question of the room", [](BatchAsker& a) { a.abort_for_room(); },
         "tool: stopped at: Not enough space on disk for this file Still not enough room, Abort Program?\n"},
    };
    // Each case needs its own catcher, because text() ends the catching, and a zeroed counter, so
    // that 1 means one tidying up for that question alone.
    for (const Case& c : cases) {
        harness_reset();
        BatchAsker batch("tool", "tool: stopped at: ", tidy_up);
        tidied = 0;
        CaughtStderr err;
        // run_flow reports the ending of the run in its result, which lets the loop carry on to
        // the next question.
        FlowResult r = run_flow([&] { c.ask(batch); }, {});
        EXPECT_TRUE(r.exited) << c.what;
        EXPECT_EQ(r.exit_code, 2) << c.what;
        EXPECT_EQ(tidied, 1) << c.what;
        EXPECT_EQ(err.text(), c.line) << c.what;
    }
}

TEST(ScopedAsker, InstallsForItsScopeAndPutsTheOneBeforeBack) {
    harness_reset();
    Asker* program = &asker();
    {
        // Declared before the ScopedAsker and so destroyed after it: the former asker is back in
        // place before this one goes.
        SilentAsker quiet;
        ScopedAsker asking(quiet);
        EXPECT_EQ(&asker(), &quiet);
    }
    EXPECT_EQ(&asker(), program);
}

} // namespace
