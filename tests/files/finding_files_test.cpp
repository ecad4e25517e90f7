// Finding files: the PATH search, the chain of directories of locate_file with
// its questions, and the file picker.

#include <cstring>

#include "files_fixture.h"
#include "setup/setup.h"

using namespace kinfolio;

namespace {

using FindOnPath = FilesTest;

// The temporary directory is the current one and holds no kinfolio.hlp until the end of the test,
// so a hit in the table can come only from a PATH entry.
TEST_F(FindOnPath, SearchesTheCurrentDirectoryThenEachPathEntry) {
    tmp.mkdir("a");
    tmp.mkdir("b");
    tmp.write("b/kinfolio.hlp", "help");
    std::string a = at("a");
    std::string b = at("b");
    // At 300 characters this entry alone exceeds the 128 bytes of out. The search must pass over
    // it and go on, since b, named after it, still has to be found.
    std::string huge(300, 'h');
    struct Case {
        std::string path;
        const char* found; // nullptr: not found
    };
    const Case cases[] = {
        {a + ":" + b, "b"},
        {"::" + a + "::" + b + ":", "b"}, // empty entries are skipped
        {a + "/;;" + b + "/", "b"},       // ";" as written for a PC
        {huge + ":" + b, "b"},            // an entry too long for the buffer
        {a, nullptr},
        {"", nullptr},
        {":::", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        setenv("PATH", c.path.c_str(), 1);
        // Filled beforehand so that a miss proves something: the empty string expected below can
        // only come from find_on_path clearing the buffer.
        char out[128] = "junk";
        bool found = find_on_path("kinfolio.hlp", out, sizeof out);
        EXPECT_EQ(found, c.found != nullptr);
        if (c.found != nullptr) {
            // The separator appears once whether or not the entry ended in one: both "b" and "b/"
            // give b/kinfolio.hlp.
            EXPECT_EQ(std::string(out), at(std::string(c.found) + "/kinfolio.hlp"));
        } else {
            EXPECT_STREQ(out, "");
        }
    }
    // An unset PATH is a different case from the empty one in the table, because getenv then
    // returns a null pointer.
    unsetenv("PATH");
    char out[128];
    EXPECT_FALSE(find_on_path("kinfolio.hlp", out, sizeof out));

    // The current directory comes first.
    tmp.write("kinfolio.hlp", "here");
    // Directory b still holds its own help file, so both places could answer. The bare name,
    // without a directory in front, shows that the current one won.
    setenv("PATH", b.c_str(), 1);
    ASSERT_TRUE(find_on_path("kinfolio.hlp", out, sizeof out));
    EXPECT_STREQ(out, "kinfolio.hlp");
}

// Blank text stays as it is, since a separator added to it would turn "the current directory" into
// the root. An ending in a slash, backslash or drive colon is kept, and other text gains a "/".
TEST(NormalizeDirectory, EndsADirectoryWithASeparator) {
    struct Case {
        const char* text;
        const char* want;
    };
    const Case cases[] = {
        {"", ""},           {"   ", "   "}, {"data", "data/"},
        {"data/", "data/"}, {"B:", "B:"},   {"C:\\KIN\\", "C:\\KIN\\"},
        {" x", " x/"},
    };
    for (const Case& c : cases) {
        char text[DIRECTORY_SIZE];
        snprintf(text, sizeof text, "%s", c.text);
        EXPECT_TRUE(normalize_directory(text, sizeof text));
        EXPECT_STREQ(text, c.want) << "from \"" << c.text << "\"";
    }
    // Four letters and the terminator fill all five bytes, leaving no room for a separator. The
    // call must then fail and leave the text untouched.
    char full[5] = "abcd";
    EXPECT_FALSE(normalize_directory(full, sizeof full));
    EXPECT_STREQ(full, "abcd");
}

class LocateFile : public FilesTest {
protected:
    // Runs locate_file in a window as the data file dialogue does.
    FlowResult locate(const std::vector<int>& keys) {
        close_windows_left_open(); // by an earlier flow cut while waiting
        // -2 is neither a handle nor the -1 expected when the user gives up, so it remains only
        // when the flow was cut before locate_file returned.
        handle = -2;
        FlowResult r = run_flow(
            [&] {
                open_window(ScreenRect{6, 6, 46, 18});
                handle = locate_file(session().family, dir, "x", ".CRD");
                // Not reached when the keys run out, so the window and its question stay on the
                // screen for the test to examine.
                close_window();
            },
            keys);
        // Tests look only at the number in handle afterwards; the file behind it is already
        // closed.
        if (handle >= 0) { guarded_close(handle); }
        return r;
    }
    char dir[DIRECTORY_SIZE] = "";
    int handle = -2;
};

// No keys are supplied, so a question in any of these cases would cut the flow and show up as
// keys_ran_out. The directory text left behind tells which place was used.
TEST_F(LocateFile, FallsBackThroughTheConfiguredDirectories) {
    struct Case {
        const char* where;  // directory holding x.CRD ("" = current)
        const char* start;  // dir given
        const char* result; // dir afterwards
    };
    const Case cases[] = {
        {"given/", "given/", "given/"}, {"", "given/", ""},
        {"data/", "given/", "data/"},   {"index/", "given/", "index/"}, // a card file in the index directory
        {"index/", "data/", "index/"},                                  // dir is the data directory itself
    };
    tmp.mkdir("given");
    tmp.mkdir("data");
    tmp.mkdir("index");
    snprintf(session().family.data_directory, sizeof session().family.data_directory, "data/");
    snprintf(session().family.index_directory, sizeof session().family.index_directory, "index/");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.where) + " from " + c.start);
        tmp.write(std::string(c.where) + "x.CRD", "card");
        // For the start "data/" the configured field itself is passed, so the directory searched
        // and the setting share one buffer, and the result is written over the setting.
        char* target = strcmp(c.start, "data/") == 0 ? session().family.data_directory : dir;
        snprintf(target, DIRECTORY_SIZE, "%s", c.start);
        handle = -2;
        FlowResult r = run_flow([&] { handle = locate_file(session().family, target, "x", ".CRD"); }, {});
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_GE(handle, 0);
        EXPECT_STREQ(target, c.result);
        if (handle >= 0) guarded_close(handle);
        // Each case needs a single x.CRD. A copy left in given/ would answer the next case before
        // the current directory was tried.
        fs_remove(at(std::string(c.where) + "x.CRD").c_str());
        // The case that passes the field itself leaves "index/" in it.
        snprintf(session().family.data_directory, sizeof session().family.data_directory, "data/");
    }
}

TEST_F(LocateFile, AsksForAPathWhenNotFound) {
    tmp.mkdir("sub");
    tmp.write("sub/x.CRD", "card");
    snprintf(session().family.index_directory, sizeof session().family.index_directory, "idx/");
    // Y and Enter accept the offer to try another path, and the rest is typed into the prompt. The
    // path is typed without a separator and comes back as "sub/".
    FlowResult r = locate({'Y', KEY_ENTER, 's', 'u', 'b', KEY_ENTER});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_GE(handle, 0);
    EXPECT_STREQ(dir, "sub/");
}

TEST_F(LocateFile, QuestionsAndWaysOut) {
    snprintf(session().family.index_directory, sizeof session().family.index_directory, "idx/");
    struct Case {
        const char* what;
        std::vector<int> keys;
        bool ran_out;
        const char* shown;
    };
    // Enter alone takes the default answer, which declines: the first Enter refuses another path
    // and leads to the question about another disk, the second refuses that and ends the search.
    const Case cases[] = {
        {"escape", {KEY_ESC}, false, nullptr},
        {"no other disk", {KEY_ENTER, KEY_ENTER}, false, nullptr},
        {"first question", {}, true, "Can't find idx/x.CRD"},
        {"other disk", {KEY_ENTER, 'Y', KEY_ENTER}, true, "Insert a disk containing x.CRD"},
        {"asked again after a failed try", {KEY_ENTER, 'Y', KEY_ENTER, ' '}, true, "Can't find x.CRD"},
        {"path prompt", {'Y', KEY_ENTER}, true, "Enter path for file x.CRD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir[0] = '\0';
        FlowResult r = locate(c.keys);
        EXPECT_EQ(r.keys_ran_out, c.ran_out) << r.screen;
        if (!c.ran_out) {
            EXPECT_EQ(handle, -1);
            // No key may be left over, or the flow ended sooner than the case claims.
            EXPECT_EQ(r.keys_left, 0u);
        }
        if (c.shown != nullptr) { EXPECT_TRUE(screen_contains(c.shown)) << r.screen; }
        EXPECT_EQ(guarded_tracked_count(), 0);
    }
    // Reads the screen left by the last case, where the question still stands behind the path
    // prompt, so "path prompt" has to stay last in the table.
    EXPECT_TRUE(screen_contains("try a different path?")) << screen_trimmed();
}

// dir and name keep their values from one pick to the next within a test, so a second run starts
// with what the first one left.
class PickFile : public FilesTest {
protected:
    // Runs the picker in the data file window.
    FlowResult pick(const std::vector<int>& keys, bool allow_create = true, const char* ext = ".CRD") {
        close_windows_left_open(); // by an earlier flow cut while waiting
        key = -2;
        FlowResult r = run_flow(
            [&] {
                open_window(ScreenRect{6, 6, 46, 18});
                key = pick_file(session(), dir, name, ext, "KINFOLIO Data Files", allow_create);
                close_window();
            },
            keys);
        return r;
    }
    // The name shown on list line `line` (screen row 7 + line).
    std::string shown(int line, int len = 8) { return screen_text(7 + line, 7, len); }

    char dir[DIRECTORY_SIZE] = "";
    char name[PICK_NAME_SIZE] = "";
    int key = -2;
};

TEST_F(PickFile, ListsAtMostFortyNames) {
    for (int i = 0; i < 45; i++) {
        char file[16];
        snprintf(file, sizeof file, "P%02d.CRD", i);
        tmp.write(file, "");
    }
    // There are more presses than names: the 40 names kept end at P39, and the highlight must stop
    // there. Wrapping round would end on P05.
    std::vector<int> keys(45, KEY_DOWN);
    keys.push_back(KEY_ENTER);
    FlowResult r = pick(keys);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(key, KEY_ENTER);
    EXPECT_STREQ(name, "P39");

    // The screen while choosing: path, names, the current one highlighted.
    r = pick({KEY_DOWN});
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_EQ(shown(0, 23), "Path: Present Directory");
    EXPECT_EQ(shown(1, 4), "P00 ");
    EXPECT_EQ(shown(2, 4), "P01 ");
    EXPECT_EQ(screen_attr(8, 7), colours.text_attr);
    // One Down from P00 highlights P01, although name still holds P39 from the run before: the
    // picker starts at the top whatever name contains.
    EXPECT_EQ(screen_attr(9, 7), colours.entry_attr);
    EXPECT_TRUE(screen_contains("KINFOLIO Data Files")) << r.screen;
    EXPECT_TRUE(
        screen_contains("F2 - Create File   F3 - Enter Path   \x19 - Down   \x18 - Up   RTN - Selection"));
}

// The data file window shows the path and ten names; moving past them scrolls,
// and coming back to the first name brings the path line back too.
TEST_F(PickFile, ScrollingBackShowsThePathAgain) {
    for (int i = 0; i < 15; i++) {
        char file[16];
        snprintf(file, sizeof file, "S%02d.CRD", i);
        tmp.write(file, "");
    }
    std::vector<int> keys(12, KEY_DOWN);
    FlowResult r = pick(keys);
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_EQ(shown(10, 3), "S12") << r.screen;
    EXPECT_EQ(screen_attr(17, 7), colours.entry_attr);
    // The second run starts a new picker, so the list repeats the twelve Downs before the twelve
    // Ups.
    keys.insert(keys.end(), 12, KEY_UP);
    r = pick(keys);
    EXPECT_EQ(shown(0, 23), "Path: Present Directory") << r.screen;
    EXPECT_EQ(shown(1, 3), "S00");
    EXPECT_EQ(screen_attr(8, 7), colours.entry_attr);
    EXPECT_EQ(shown(10, 3), "S09");

    // A directory too long for the window is cut at its edge.
    tmp.mkdir(std::string(36, 'd'));
    tmp.write(std::string(36, 'd') + "/S.CRD", "");
    snprintf(dir, sizeof dir, "%s/", std::string(36, 'd').c_str());
    r = pick({});
    // The window has 39 columns inside its frame, 7 to 45. "Path: " takes 6, leaving 33 of the 36
    // letters and no room for the separator.
    EXPECT_EQ(shown(0, 39), "Path: " + std::string(33, 'd')) << r.screen;
    EXPECT_EQ(shown(1, 8), "S       ");
}

TEST_F(PickFile, MatchesTheExtensionInAnyLetterCase) {
    const char* files[] = {"alpha.crd", "beta.CRD",     "gamma.Crd",
                           "delta.txt", "epsilon.CRDX", "averyverylongname.CRD"};
    for (const char* f : files) tmp.write(f, "");
    // Four files match, in the order alpha, averyverylongname, beta, gamma. Up on the first name
    // and the surplus Downs must do nothing; with wrapping the choice would be alpha.
    FlowResult r = pick({KEY_UP, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_STREQ(name, "gamma");

    r = pick({});
    EXPECT_EQ(shown(1, 9), "alpha    ");
    EXPECT_EQ(shown(2, 9), "averyver "); // eight characters shown ...
    EXPECT_EQ(shown(3, 9), "beta     ");
    EXPECT_EQ(shown(4, 9), "gamma    ");
    // A blank fifth line shows that .txt and the longer .CRDX were both left out.
    EXPECT_EQ(shown(5, 9), "         ");
    r = pick({KEY_DOWN, KEY_ENTER});
    EXPECT_STREQ(name, "averyverylongname"); // ... the whole name chosen
}

TEST_F(PickFile, EnterPathChangesTheDirectory) {
    tmp.mkdir("sub");
    tmp.write("sub/inner.CRD", "");
    tmp.write("outer.CRD", "");
    FlowResult r = pick({KEY_F3, 's', 'u', 'b', KEY_ENTER});
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_TRUE(screen_contains("Path: sub/")) << r.screen;
    EXPECT_EQ(shown(1, 6), "inner ");
    EXPECT_STREQ(dir, "sub/");
    // The first run left "sub/" here; the second has to start from the present directory again.
    dir[0] = '\0';
    r = pick({KEY_F3, 's', 'u', 'b', KEY_ENTER, KEY_ENTER});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(key, KEY_ENTER);
    EXPECT_STREQ(name, "inner");
}

TEST_F(PickFile, EndingKeys) {
    tmp.write("one.CRD", "");
    // The picker puts its own key help on the bottom line, and each way of ending must bring this
    // text back.
    show_bottom_line("before", colours.bottom_line_attr);
    struct Case {
        const char* what;
        std::vector<int> keys;
        bool allow_create;
        int key;
        int tones;
    };
    // When creating is not allowed, F2 and the unknown key x each sound one tone and the picker
    // goes on waiting, hence 2 tones before Escape ends it.
    const Case cases[] = {
        {"escape", {KEY_ESC}, true, KEY_ESC, 0},
        {"create", {KEY_F2}, true, KEY_F2, 0},
        {"create refused", {KEY_F2, 'x', KEY_ESC}, false, KEY_ESC, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vconsole_clear_tones();
        FlowResult r = pick(c.keys, c.allow_create);
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(key, c.key);
        EXPECT_EQ((int)vconsole_tones().size(), c.tones);
        for (int hz : vconsole_tones()) EXPECT_EQ(hz, ATTENTION_TONE);
        EXPECT_STREQ(bottom_line_text, "before");
        EXPECT_STREQ(session().help_topic, "Select Files");
    }
    FlowResult r = pick({}, false);
    // Without the F2 part the line has two blanks before RTN instead of three, so the text of the
    // creating picker would not match here.
    EXPECT_TRUE(screen_contains("F3 - Enter Path   \x19 - Down   \x18 - Up  RTN - Selection")) << r.screen;
}

// With no name to choose, Enter does not end the picker; it still waits for further keys, and only
// Escape leaves it.
TEST_F(PickFile, NoFilesListedAgainOnReturn) {
    FlowResult r = pick({KEY_ENTER, KEY_DOWN});
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_TRUE(screen_contains("Can't Find Files In")) << r.screen;
    EXPECT_TRUE(screen_contains("Path: Present Directory")) << r.screen;

    // An old name must not survive leaving an empty list, or a caller could take it for a choice.
    snprintf(name, sizeof name, "stale");
    r = pick({KEY_ENTER, KEY_UP, KEY_ESC});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(key, KEY_ESC);
    EXPECT_STREQ(name, "");
}

} // namespace
