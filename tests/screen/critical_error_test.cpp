// The critical-error questions: the message for each kind of failure, the
// retry question, the second confirmation and the disk_failed rule, asked
// directly and from a real file call that fails.
#include "screen_fixture.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

using namespace kinfolio;

namespace {

using CriticalErrorTest = ScreenTest;

// Runs the handler on info with the scripted keys and leaves the outcome in *r. When the keys run
// out the handler never returns, so answer keeps its 0 and only the screen is worth checking.
int ask(const CriticalErrorInfo& info, const std::vector<int>& keys, FlowResult* r) {
    int answer = 0;
    *r = run_flow([&] { answer = critical_error_handler(&info); }, keys);
    return answer;
}

TEST_F(CriticalErrorTest, MessageTextAndBox) {
    struct Case {
        CriticalErrorInfo info;
        std::string message;
    };
    // The four values are the non-disk flag, the write flag, the drive number and the error code:
    // {false, true, 1, 0} is a write to drive B with code 0. Codes 13 and -1 have no text, so
    // their message stops after the drive; the non-disk flag drops both direction and drive.
    const Case cases[] = {
        {{false, false, 0, 2}, "Error Reading: Drive A: drive not ready"},
        {{false, true, 1, 0}, "Error Writing: Drive B: write protected"},
        {{false, false, 2, 11}, "Error Reading: Drive C: read fault"},
        {{false, true, 2, 12}, "Error Writing: Drive C: General failure"},
        {{false, true, 1, 13}, "Error Writing: Drive B: "},
        {{false, false, 3, -1}, "Error Reading: Drive D: "},
        {{true, true, 0, 9}, "Error Non-Disk "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        harness_reset();
        screen_init();
        FlowResult r;
        ask(c.info, {}, &r);
        ASSERT_TRUE(r.keys_ran_out);
        // The box is the message plus two border columns, but at least 31: the 29 characters of
        // the question and its borders. A message of 39 characters gives width 41 and left 19; the
        // 15 of the non-disk message are raised to 31, with left 24.
        int width = static_cast<int>(c.message.size()) + 2;
        if (width < 31) width = 31;
        int left = (80 - width) / 2;
        EXPECT_EQ(cells(10, left, left + width - 1), "\xC9" + run_of(width - 2, 0xCD) + "\xBB");
        EXPECT_EQ(cells(13, left, left + width - 1), "\xC8" + run_of(width - 2, 0xCD) + "\xBC");
        EXPECT_EQ(screen_text(11, left + 1, width - 2),
                  c.message + std::string(width - 2 - c.message.size(), ' '));
        EXPECT_EQ(screen_text(12, (width - 31) / 2 + left + 1, 29), " Do you want to retry (y/n)? ");
        EXPECT_EQ(screen_attr(10, left), colours.border_attr);
    }
}

TEST_F(CriticalErrorTest, AnswersAndTheDiskFailedRule) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        int want;
        bool failed;
        int bells;
    };
    const Case cases[] = {
        {"yes retries", {'y'}, RETRY, false, 1},
        {"no then no retries", {'n', 'N'}, RETRY, false, 2},
        {"no then yes gives up", {'N', 'y'}, FAIL, true, 2},
        {"other keys ring again", {'x', KEY_ESC, KEY_ENTER, KEY_F1, 'Y'}, RETRY, false, 5},
        {"other keys in the second box", {'n', 'q', 'Y'}, FAIL, true, 3},
    };
    const CriticalErrorInfo info = {false, false, 0, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness_reset();
        screen_init();
        guarded_set_disk_failed(false);
        show_bottom_line("F2 - Get Card", colours.bottom_line_attr);
        wait_box(2, "rebuilding index"); // the handler saves its own cells, also over a box
        std::vector<std::string> before;
        for (int row = 0; row < 25; row++) before.push_back(screen_row(row));
        set_cell_pos(7, 3);
        FlowResult r;
        int answer = ask(info, c.keys, &r);
        ASSERT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(r.keys_left, 0u);
        EXPECT_EQ(answer, c.want);
        EXPECT_EQ(guarded_disk_failed(), c.failed);
        EXPECT_EQ(vconsole_tones().size(), static_cast<size_t>(c.bells));
        int row, col;
        get_cell_pos(&row, &col);
        EXPECT_EQ(row, 3);
        EXPECT_EQ(col, 7);
        for (int row2 = 0; row2 < 25; row2++) EXPECT_EQ(screen_row(row2), before[row2]) << "row " << row2;
        EXPECT_EQ(window_top, 0);
        wait_box(0);
    }
}

TEST_F(CriticalErrorTest, SecondBoxAsksWhetherToLoseTheChanges) {
    const CriticalErrorInfo info = {false, true, 2, 10};
    FlowResult r;
    ask(info, {'n'}, &r);
    ASSERT_TRUE(r.keys_ran_out);
    // The second box is 38 wide with its borders, so it starts at (80 - 38) / 2 = 21 and ends at
    // column 58.
    EXPECT_EQ(cells(10, 21, 58), "\xC9" + run_of(36, 0xCD) + "\xBB");
    EXPECT_EQ(screen_text(11, 22, 34), " All unsaved changes will be lost.");
    EXPECT_EQ(screen_text(12, 22, 34), " Is this what you really want? Y/N");
    EXPECT_EQ(cells(13, 21, 58), "\xC8" + run_of(36, 0xCD) + "\xBC");
    EXPECT_FALSE(screen_contains("retry")); // the first box is gone
}

TEST_F(CriticalErrorTest, AQuitRequestFailsTheCallWithoutGivingTheDiskUp) {
    const CriticalErrorInfo info = {false, false, 2, 11};
    platform_request_quit(true);
    FlowResult r;
    int answer = ask(info, {}, &r);
    platform_request_quit(false);
    EXPECT_FALSE(r.keys_ran_out);
    EXPECT_EQ(answer, FAIL);
    EXPECT_FALSE(guarded_disk_failed());
    EXPECT_FALSE(screen_contains("retry")); // the box is taken down
}

// A real file whose read fails once with an I/O error.
class CriticalFileTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        install_break_handlers();
        tmp.write("card.dat", "0123456789");
        handle = fs_open(tmp.file("card.dat").c_str(), FS_READ_WRITE);
        ASSERT_GE(handle, 0);
    }
    void TearDown() override {
        fs_clear_faults();
        fs_close(handle);
        guarded_set_disk_failed(false);
        ScreenTest::TearDown();
    }
    TempDir tmp;
    int handle = -1;
};

TEST_F(CriticalFileTest, ReadFaultAsksAndYesRetriesTheRead) {
    fs_inject_fault(FS_OP_READ, 1, EIO, false);
    char buffer[11] = "";
    FlowResult r = run_flow([&] { fs_read(handle, buffer, 10); }, {});
    ASSERT_TRUE(r.keys_ran_out);
    EXPECT_TRUE(screen_contains("Error Reading: Drive C: read fault")) << r.screen;
    EXPECT_TRUE(screen_contains(" Do you want to retry (y/n)? "));

    screen_init(); // the flow above stopped with the question on screen
    fs_seek(handle, 0, 0);
    fs_inject_fault(FS_OP_READ, 1, EIO, false);
    long got = 0;
    r = run_flow([&] { got = fs_read(handle, buffer, 10); }, {'y'});
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(got, 10);
    EXPECT_STREQ(buffer, "0123456789");
    EXPECT_FALSE(guarded_disk_failed());
    EXPECT_FALSE(screen_contains("Error Reading"));
}

TEST_F(CriticalFileTest, GivingUpFailsTheCallAndSetsDiskFailed) {
    fs_inject_fault(FS_OP_WRITE, 1, EIO, false);
    long put = 0;
    FlowResult r = run_flow([&] { put = fs_write(handle, "abc", 3); }, {'n', 'y'});
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_LT(put, 0);
    EXPECT_TRUE(guarded_disk_failed());
    EXPECT_EQ(tmp.read("card.dat"), "0123456789"); // nothing written
}

TEST_F(CriticalFileTest, NoThenNoRetriesTheWrite) {
    fs_inject_fault(FS_OP_WRITE, 1, EIO, false);
    long put = 0;
    FlowResult r = run_flow([&] { put = fs_write(handle, "abc", 3); }, {'n', 'n'});
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(put, 3);
    EXPECT_FALSE(guarded_disk_failed());
    EXPECT_EQ(tmp.read("card.dat"), "abc3456789");
}

} // namespace
