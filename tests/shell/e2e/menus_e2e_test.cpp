// The Files menu in a real terminal (tmux at 80 x 25): a new family file named
// on the command line is created through F4 F5, chosen again in the file
// picker, left with ESC ESC, and opens again on the next run.

#include <gtest/gtest.h>

#include <string>

#include "support/harness.h"

namespace {

class FilesMenuRun : public ::testing::Test {
protected:
    bool start(Tmux& tmux, const std::string& args) {
        TmuxOptions options;
        options.cwd = dir.path();
        options.env.push_back({"LANG", "C.UTF-8"});
        return tmux.start(shell_quote(kinfolio_binary()) + args, options);
    }
    TempDir dir;
};

TEST_F(FilesMenuRun, NewFileFromTheCommandLineIsCreatedChosenAgainAndReopens) {
    {
        Tmux tmux;
        ASSERT_TRUE(start(tmux, " FAMILY"));
        ASSERT_TRUE(tmux.wait_for("F5 - Utilities")) << tmux.capture();
        tmux.send_keys({"F4"});
        ASSERT_TRUE(tmux.wait_for("F5-Get New File")) << tmux.capture();
        EXPECT_TRUE(tmux.wait_for("ESC - Main Menu")) << tmux.capture();
        EXPECT_TRUE(tmux.wait_for("\"linked\" to any other card")) << tmux.capture();

        // The named file is not there, in a folder there is to write in:
        // creating it is the first question, and yes its answer unless the
        // user says otherwise. No other path or disk is asked about.
        tmux.send_keys({"F5"});
        ASSERT_TRUE(tmux.wait_for("Should one be created?")) << tmux.capture();
        std::string asked = tmux.capture();
        EXPECT_EQ(asked.find("Can't find"), std::string::npos) << asked;
        EXPECT_EQ(asked.find("Try another disk?"), std::string::npos) << asked;
        // The answer offered, on the line under the question.
        size_t question = asked.find("Should one be created?");
        size_t next_line = asked.find('\n', question) + 1;
        EXPECT_NE(asked.substr(next_line, asked.find('\n', next_line) - next_line).find("Yes"),
                  std::string::npos)
            << asked;
        tmux.send_keys({"Enter"});
        ASSERT_TRUE(tmux.wait_for("File is Empty.")) << tmux.capture();
        tmux.send_text(" ");
        ASSERT_TRUE(tmux.wait_for("File:FAMILY")) << tmux.capture();
        ASSERT_TRUE(tmux.wait_for("F5-Get New File")) << tmux.capture();
        EXPECT_TRUE(dir.exists("FAMILY.CRD"));
        EXPECT_TRUE(dir.exists("FAMILY.KEY"));

        // F5 again: the pair closes and the picker lists it; Return opens it.
        tmux.send_keys({"F5"});
        ASSERT_TRUE(tmux.wait_for("KINFOLIO Data Files")) << tmux.capture();
        EXPECT_TRUE(tmux.wait_for("FAMILY")) << tmux.capture();
        EXPECT_TRUE(tmux.wait_gone("File:FAMILY")) << tmux.capture();
        tmux.send_keys({"Enter"});
        ASSERT_TRUE(tmux.wait_gone("KINFOLIO Data Files")) << tmux.capture();
        ASSERT_TRUE(tmux.wait_for("File:FAMILY")) << tmux.capture();

        // ESC back to the main menu, ESC ends the program.
        tmux.send_keys({"Escape"});
        ASSERT_TRUE(tmux.wait_for("F5 - Utilities")) << tmux.capture();
        EXPECT_TRUE(tmux.wait_for("ESC - Exit Program")) << tmux.capture();
        tmux.send_keys({"Escape"});
        EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();
    }
    ASSERT_TRUE(dir.exists("FAMILY.CRD"));
    ASSERT_TRUE(dir.exists("FAMILY.KEY"));
    EXPECT_EQ(dir.read("FAMILY.CRD").size(), 1115u);

    // The next run opens the pair by its name at once.
    Tmux tmux;
    ASSERT_TRUE(start(tmux, " FAMILY"));
    ASSERT_TRUE(tmux.wait_for("F5 - Utilities")) << tmux.capture();
    tmux.send_keys({"F4"});
    ASSERT_TRUE(tmux.wait_for("F5-Get New File")) << tmux.capture();
    tmux.send_keys({"F5"});
    ASSERT_TRUE(tmux.wait_for("File:FAMILY")) << tmux.capture();
    std::string pane = tmux.capture();
    EXPECT_EQ(pane.find("Can't find"), std::string::npos) << pane;
    EXPECT_EQ(pane.find("Should one be created?"), std::string::npos) << pane;
    tmux.send_keys({"Escape"});
    ASSERT_TRUE(tmux.wait_for("ESC - Exit Program")) << tmux.capture();
    tmux.send_keys({"Escape"});
    EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();
}

} // namespace
