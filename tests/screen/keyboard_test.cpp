// The key reader: the hot keys every key reader serves, the keys passed on
// while a box or the help viewer is up, the print-screen request, the quit
// request, and the characters an entry field may store.
#include <cstdlib>
#include "screen_fixture.h"

#include "files/files.h"

#include <string>
#include <vector>

using namespace kinfolio;

namespace {

using KeyboardTest = ScreenTest;

TEST_F(KeyboardTest, OrdinaryAndExtendedKeysPassThrough) {
    int keys[3] = {0, 0, 0};
    FlowResult r = run_flow(
        [&] {
            for (int& k : keys) k = get_key();
        },
        {'a', KEY_F10, KEY_DEL});
    ASSERT_FALSE(r.keys_ran_out);
    EXPECT_EQ(keys[0], 'a');
    EXPECT_EQ(keys[1], KEY_F10);
    EXPECT_EQ(keys[2], KEY_DEL);
    EXPECT_EQ(poll_key(), 0); // nothing waiting, and poll_key does not wait
}

TEST_F(KeyboardTest, AltMAndAltDShowTheirFiguresAndReadAsNoKey) {
    struct Case {
        int key;
        std::string text;
    };
    const Case cases[] = {
        {KEY_ALT_M, "Memory Available " + std::to_string(free_memory())},
        {KEY_ALT_D, "Space left on disk: 1234567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        harness_reset();
        screen_init();
        fs_set_free_space_override(1234567);
        FlowResult r = run_flow([] { get_key(); }, {c.key});
        ASSERT_TRUE(r.keys_ran_out); // waiting in the box for any key
        EXPECT_TRUE(screen_contains(c.text)) << r.screen;
        EXPECT_TRUE(screen_contains("--Press any key to continue--"));

        screen_init(); // the flow above stopped inside the box
        int key = 0;
        r = run_flow([&] { key = get_key(); }, {c.key, 'k', 'z'});
        ASSERT_FALSE(r.keys_ran_out);
        EXPECT_EQ(key, 'z'); // the hot key and the key that closed the box are used up
        EXPECT_FALSE(screen_contains(c.text));
        EXPECT_EQ(message_box_level, 0);
    }
}

TEST_F(KeyboardTest, WithABoxOnScreenAltMAndAltDAreOrdinaryKeys) {
    wait_box(7, "Is this correct? ");
    int keys[2] = {0, 0};
    FlowResult r = run_flow(
        [&] {
            keys[0] = get_key();
            keys[1] = get_key();
        },
        {KEY_ALT_M, KEY_ALT_D});
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(keys[0], 306);
    EXPECT_EQ(keys[1], 288);
    wait_box(0);
}

TEST_F(KeyboardTest, F1ShowsHelpOnTheCurrentTopicButNotInsideHelp) {
    TempDir tmp;
    tmp.write("kinfolio.hlp", ".main\nMain menu help\n.edit card\nHelp for editing a card\n");
    char cwd[1024];
    ASSERT_TRUE(fs_current_dir(cwd, sizeof cwd));
    ASSERT_TRUE(fs_change_dir(tmp.path().c_str()));
    help_file_name[0] = '\0';
    const char* kept_topic = session().help_topic;
    session().help_topic = "edit card";

    FlowResult r = run_flow([] { get_key(); }, {KEY_F1});
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_TRUE(screen_contains("Help for editing a card")) << r.screen;
    EXPECT_FALSE(screen_contains("Main menu help"));
    EXPECT_TRUE(session().in_help); // the flow stopped inside the viewer

    // Inside the viewer F1 is an ordinary key.
    int key = 0;
    r = run_flow([&] { key = get_key(); }, {KEY_F1});
    EXPECT_FALSE(r.keys_ran_out);
    EXPECT_EQ(key, KEY_F1);

    session().help_topic = kept_topic;
    help_file_name[0] = '\0';
    fs_change_dir(cwd);
}

TEST_F(KeyboardTest, PrintScreenRequestIsTakenOnce) {
    // The printer is a spool file here, so the screen print needs no answer.
    // (The print takes any key waiting while it runs, as ESC would cancel it:
    // the polls here have none.)
    TempDir spool_dir;
    const std::string spool = spool_dir.file("lpt1.txt");
    setenv("KINFOLIO_LPT1", spool.c_str(), 1);
    vconsole_request_print();
    int first = -1, second = -1;
    FlowResult r = run_flow(
        [&] {
            first = poll_key();
            second = poll_key();
        },
        {});
    unsetenv("KINFOLIO_LPT1");
    lpt_close_all();
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    EXPECT_FALSE(print_screen_requested);
    EXPECT_FALSE(console_take_print_request());
    // One copy of the screen's 25 rows reached the printer.
    const std::string printed = spool_dir.read("lpt1.txt");
    size_t lines = 0;
    for (char c : printed) lines += c == '\n';
    EXPECT_EQ(lines, 25u) << printed;
}

TEST_F(KeyboardTest, QuitRequestLeavesThroughTheOrderlyExit) {
    platform_request_quit(true);
    // A box waiting for any key gives way at once, so that the next key poll
    // can leave the program.
    int key = 0;
    FlowResult r = run_flow([&] { key = message_box("Ten chars!"); }, {});
    EXPECT_FALSE(r.keys_ran_out);
    EXPECT_EQ(key, KEY_ESC);
    EXPECT_FALSE(screen_contains("Ten chars!"));

    r = run_flow([] { get_key(); }, {'a'});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.keys_left, 1u); // no key was taken on the way out
    platform_request_quit(false);
}

TEST_F(KeyboardTest, CharactersAFieldMayStore) {
    struct Case {
        int key;
        bool plain;     // allowed in an ordinary field
        bool file_name; // allowed while a file name is typed
    };
    const Case cases[] = {
        {' ', true, false},  {'a', true, true},   {'Z', true, true},   {'5', true, true},
        {'_', true, true},   {'(', true, true},   {'\'', true, true},  {'*', true, false},
        {'.', true, false},  {127, true, false},  {31, false, false},  {0, false, false},
        {128, false, false}, {255, false, false}, {256, false, false}, {KEY_F1, false, false},
    };
    for (const Case& c : cases) {
        file_name_chars = false;
        EXPECT_EQ(char_allowed(c.key), c.plain) << c.key;
        file_name_chars = true;
        EXPECT_EQ(char_allowed(c.key), c.file_name) << c.key;
    }
    file_name_chars = false;
    EXPECT_EQ(to_upper('a'), 'A');
    EXPECT_EQ(to_upper('z'), 'Z');
    EXPECT_EQ(to_upper('A'), 'A');
    EXPECT_EQ(to_upper('{'), '{');
    EXPECT_EQ(to_upper(KEY_F1), KEY_F1);
}

TEST_F(KeyboardTest, CursorShapes) {
    const struct {
        int shape;
        ConsoleCursor want;
    } cases[] = {
        {CURSOR_BLOCK, CONSOLE_CURSOR_BLOCK},
        {CURSOR_HIDDEN, CONSOLE_CURSOR_HIDDEN},
        {CURSOR_UNDERLINE, CONSOLE_CURSOR_UNDERLINE},
    };
    for (const auto& c : cases) {
        set_cursor_shape(c.shape);
        EXPECT_EQ(console_cursor_shape(), c.want);
    }
}

} // namespace
