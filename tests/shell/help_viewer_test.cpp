// The help viewer on the virtual console, over help files in a temporary
// directory (the working directory and the whole PATH).

#include <string>
#include <vector>

#include "screen/screen.h"
#include "shell/shell.h"
#include "shell_fixture.h"

using namespace kinfolio;

namespace {

const std::string MORE = "\xCD\xCD\xCD ... More - PRESS ANY KEY \xCD\xCD\xCD";
const std::string END = " \xCD\xCD\xCD End - PRESS ANY KEY \xCD\xCD\xCD";

// The text of row `row` of the help window's inner area (columns 24..75),
// trailing blanks removed.
std::string help_row(int row) {
    std::string text = screen_text(4 + row, 24, 52);
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

// "line 1" .. "line n", one per file line.
std::string numbered_lines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

class HelpViewerTest : public ShellMachine {
protected:
    // Shows help on `topic` over a fresh base window with a key script.
    FlowResult help(const char* topic, const std::vector<int>& keys) {
        reset_machine();
        screen_init();
        return run_flow([topic] { EXPECT_EQ(show_help(topic), 0); }, keys);
    }
};

TEST(HelpHeaderMatch, TopicIsACaseFreePrefixOfTheHeader) {
    struct Case {
        const char* header;
        const char* topic;
        bool matches;
    } cases[] = {
        {"REPORTS", "reports", true}, {"reports menu", "reports", true},
        {"Main", "main", true},       {"select", "select desc", false},
        {"", "main", false},          {"mai", "main", false},
        {"main", "", true},           {"edit card", "edit cards", false},
        {"\xff\x80", "\xff", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(help_header_matches(c.header, c.topic), c.matches) << c.header << " / " << c.topic;
}

TEST(TabExpand, TabsReachTheNextMultipleOfEightWithinTheBuffer) {
    struct Case {
        const char* src;
        size_t n;
        const char* expected;
    } cases[] = {
        {"a\tb", 81, "a       b"},
        {"\t", 81, "        "},
        {"12345678\tx", 81, "12345678        x"},
        {"ab\t\tc", 81, "ab              c"},
        {"\t\t", 5, "    "},
        {"abcdef", 4, "abc"},
        {"abc", 1, ""},
        {"", 81, ""},
    };
    for (const Case& c : cases) {
        char out[100];
        size_t len = tab_expand(out, c.n, c.src);
        EXPECT_STREQ(out, c.expected) << c.src;
        EXPECT_EQ(len, std::string(c.expected).size()) << c.src;
    }
}

TEST_F(HelpViewerTest, FortyLineTopicPagesAsSeventeenSixteenAndSeven) {
    dir.write("kinfolio.hlp", ".other\nnot this\n.main\n" + numbered_lines(40) + ".next\nnot this\n");

    // First page: lines 1-17 on rows 0-16, the More line below.
    FlowResult r = help("main", {});
    ASSERT_TRUE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(screen_text(3, 25, 4), "HELP");
    for (int i = 0; i <= 16; ++i) EXPECT_EQ(help_row(i), " line " + std::to_string(i + 1)) << i;
    EXPECT_EQ(help_row(17), MORE);

    // Second page: row 0 empty, lines 18-33 on rows 1-16.
    r = help("main", {' '});
    ASSERT_TRUE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(help_row(0), "");
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(help_row(i), " line " + std::to_string(i + 17)) << i;
    EXPECT_EQ(help_row(17), MORE);

    // Last page: lines 34-40 on rows 1-7, the End line on row 8.
    r = help("main", {' ', KEY_ENTER});
    ASSERT_TRUE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(help_row(0), "");
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(help_row(i), " line " + std::to_string(i + 33)) << i;
    EXPECT_EQ(help_row(8), END);
    for (int i = 9; i <= 17; ++i) EXPECT_EQ(help_row(i), "") << i;
    EXPECT_EQ(screen_attr(5, 25), 0x0F);

    // The key at the End line closes the window and puts back what was under it.
    reset_machine();
    screen_init();
    std::string before = vconsole_dump();
    r = run_flow([] { show_help("main"); }, {' ', ' ', 'x'});
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(r.keys_left, 0u);
    EXPECT_EQ(vconsole_dump(), before);
    EXPECT_EQ(window_top, 0);
}

TEST_F(HelpViewerTest, TopicEndingAtAPageLeavesTheMoreLineAboveTheEnd) {
    dir.write("kinfolio.hlp", ".main\n" + numbered_lines(17));
    FlowResult r = help("main", {' '});
    ASSERT_TRUE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(help_row(1), MORE);
    EXPECT_EQ(help_row(2), END);
}

TEST_F(HelpViewerTest, EscAtMoreClosesWithoutTheEndLine) {
    dir.write("kinfolio.hlp", ".main\n" + numbered_lines(40));
    // Had the End line been shown, the viewer would wait for one more key.
    FlowResult r = help("main", {' ', KEY_ESC});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(r.keys_left, 0u);
    EXPECT_EQ(window_top, 0);
}

TEST_F(HelpViewerTest, TopicMatchingAndTextBeforeTheFirstHeader) {
    dir.write("kinfolio.hlp", "preamble never shown\n"
                              ".select\n"
                              "select text\n"
                              ".REPORTS\n"
                              "reports text\n"
                              ".reports menu\n"
                              "second reports text\n"
                              ".select descendants\n"
                              "descendants text\n");
    struct Case {
        const char* topic;
        const char* first_row; // "" = an empty topic: the End line on row 0
    } cases[] = {
        {"reports", " reports text"},
        {"reports menu", " second reports text"},
        {"select desc", " descendants text"},
        {"Select", " select text"},
        {"main", ""},
    };
    for (const Case& c : cases) {
        FlowResult r = help(c.topic, {});
        ASSERT_TRUE(r.keys_ran_out) << r.screen;
        if (c.first_row[0] != '\0') {
            EXPECT_EQ(help_row(0), c.first_row) << c.topic;
            EXPECT_EQ(help_row(1), END) << c.topic;
        } else {
            EXPECT_EQ(help_row(0), END) << c.topic;
        }
        EXPECT_FALSE(screen_contains("preamble")) << c.topic;
    }
}

TEST_F(HelpViewerTest, MissingFileIsReportedAndLookedForAgain) {
    FlowResult r = help("main", {});
    ASSERT_TRUE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(help_row(1), "Help file not available");
    EXPECT_EQ(help_row(2), "     PRESS ANY Key");
    EXPECT_EQ(screen_attr(5, 24), 0x70);
    EXPECT_STREQ(help_file_name, "");

    r = help("main", {'x'});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(window_top, 0);

    // Found at the next F1 once it is there (here along the PATH).
    dir.mkdir("helpdir");
    dir.write("helpdir/kinfolio.hlp", ".main\nfound it\n");
    setenv("PATH", dir.file("helpdir").c_str(), 1);
    r = help("main", {});
    EXPECT_EQ(help_row(0), " found it") << r.screen;

    // The name is kept; a file gone since gives the message again.
    std::string found = help_file_name;
    EXPECT_NE(found, "");
    fs_remove(dir.file("helpdir/kinfolio.hlp").c_str());
    r = help("main", {});
    EXPECT_EQ(help_row(1), "Help file not available") << r.screen;
    EXPECT_EQ(std::string(help_file_name), found);
}

TEST_F(HelpViewerTest, LongLinesComeInPiecesAndNeverMakeHeaders) {
    std::string exact(79, 'e'); // fits one piece: no empty row after it
    std::string long_line = std::string(79, 'x') + ".notaheader";
    std::string long_header = ".main" + std::string(120, 'h');
    dir.write("kinfolio.hlp", long_header + "\n" + exact + "\n" + long_line + "\nlast\n.end\n");
    FlowResult r = help("main", {});
    ASSERT_TRUE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(help_row(0), " " + std::string(51, 'e'));
    EXPECT_EQ(help_row(1), " " + std::string(51, 'x'));
    EXPECT_EQ(help_row(2), " .notaheader");
    EXPECT_EQ(help_row(3), " last");
    EXPECT_EQ(help_row(4), END);
    EXPECT_EQ(screen_text(4, 76, 1), "\xB3"); // the window's border is untouched
}

TEST_F(HelpViewerTest, TabsAreExpandedAndCrLfLinesRead) {
    dir.write("kinfolio.hlp", ".main\r\na\tb\r\n\tindented\r\n");
    FlowResult r = help("main", {});
    ASSERT_TRUE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(help_row(0), " a       b");
    EXPECT_EQ(help_row(1), "         indented");
    EXPECT_EQ(help_row(2), END);
}

TEST_F(HelpViewerTest, BinaryBytesAndNulsDoNotBreakTheViewer) {
    std::string bytes;
    for (int round = 0; round < 8; ++round)
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>((b * 7 + round) & 0xFF);
    dir.write("kinfolio.hlp", ".main\n" + bytes + std::string(300, '\0') + "\n\t\t\t\t\t\t\t\t\t\t\t\t");
    std::vector<int> keys(200, ' ');
    FlowResult r = help("main", keys);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(window_top, 0);
}

} // namespace
