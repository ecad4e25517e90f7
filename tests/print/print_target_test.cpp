// The destination dialogue of a print job: the printer, a new or existing text
// file with its translation, a file that cannot be opened, cancelling, the
// starting page number, and the printer's line count parked while a file is
// written.
#include "reports_fixture.h"

using namespace kinfolio;

namespace {

class PrintTargetDialogue : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        open_window(ScreenRect{18, 4, 74, 22});
    }

    // Runs open_print_target with the keys; the target it gave.
    PrintTarget run_dialogue(const std::vector<int>& keys, std::vector<std::string>* screens = nullptr) {
        PrintTarget target = NO_PRINT_TARGET;
        std::vector<std::string> seen;
        FlowResult r = run_flow_watching([&] { target = open_print_target(session()); }, keys, &seen);
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(r.keys_left, 0u) << r.screen;
        if (screens != nullptr) *screens = seen;
        return target;
    }
};

// The keys that type text.
std::vector<int> typed(const std::string& text, std::vector<int> then = {KEY_ENTER}) {
    std::vector<int> keys(text.begin(), text.end());
    keys.insert(keys.end(), then.begin(), then.end());
    return keys;
}

// Pieces of a key script one after the other.
std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> keys;
    for (const std::vector<int>& part : parts) keys.insert(keys.end(), part.begin(), part.end());
    return keys;
}

TEST_F(PrintTargetDialogue, CancelIsHighlightedAndTakenWhateverEndsTheChoice) {
    std::vector<std::string> screens;
    PrintTarget target = run_dialogue({KEY_ESC}, &screens);
    EXPECT_FALSE(is_print_target(target));
    EXPECT_TRUE(any_screen_shows(screens, " Where should file be printed?"));
    EXPECT_TRUE(any_screen_shows(screens, "   3 - PDF File"));
    EXPECT_TRUE(any_screen_shows(screens, "   4 - Cancel"));
    EXPECT_FALSE(print_channel.setup_loaded);

    // Moving to the printer and ending with ESC still takes the printer.
    target = run_dialogue({'1', KEY_ESC, KEY_ENTER, KEY_ENTER});
    EXPECT_TRUE(is_printer(target));
}

TEST_F(PrintTargetDialogue, PrinterLoadsTheSetupAndAsksTheStartingPage) {
    print_channel.saved_printer_line = 12; // left by an earlier text-file job
    std::vector<std::string> screens;
    PrintTarget target = run_dialogue(join({{'1', KEY_ENTER, KEY_ENTER}, typed("7")}), &screens);
    ASSERT_TRUE(is_printer(target));
    EXPECT_TRUE(any_screen_shows(screens, " Check printer setup? No"));
    EXPECT_TRUE(any_screen_shows(screens, " Starting page number:1"));
    EXPECT_EQ(print_channel.next_page_number, 7);
    EXPECT_TRUE(print_channel.setup_loaded);
    EXPECT_EQ(print_channel.translation, printer_table);
    EXPECT_EQ(print_channel.current_line, 12);
    EXPECT_EQ(print_channel.saved_printer_line, 0);

    // The number runs on from the last job; a field of no digits gives 0.
    print_channel.next_page_number = 31;
    run_dialogue({'1', KEY_ENTER, KEY_ENTER, KEY_ENTER}, &screens);
    EXPECT_TRUE(any_screen_shows(screens, " Starting page number:31"));
    EXPECT_EQ(print_channel.next_page_number, 31);
    run_dialogue({'1', KEY_ENTER, KEY_ENTER, KEY_DEL, KEY_DEL, KEY_ENTER});
    EXPECT_EQ(print_channel.next_page_number, 0);
}

TEST_F(PrintTargetDialogue, NewTextFileWithoutTranslationGetsTheBytesAsTheyAre) {
    print_channel.page_number_column = 0; // no page numbers: nothing asked
    print_channel.current_line = 20;      // the printer's page
    std::vector<std::string> screens;
    PrintTarget file = run_dialogue(join({{'2', KEY_ENTER}, typed("out.txt"), {'1', KEY_ENTER}}), &screens);
    ASSERT_TRUE(is_print_target(file));
    ASSERT_FALSE(is_printer(file));
    EXPECT_TRUE(any_screen_shows(screens, " Enter desired file name:"));
    EXPECT_TRUE(any_screen_shows(screens, " Character Translation:"));
    EXPECT_EQ(print_channel.translation, nullptr);
    EXPECT_EQ(print_channel.current_line, 0);
    EXPECT_EQ(print_channel.saved_printer_line, 20);

    print_channel.print_width = 4;
    ASSERT_TRUE(set_print_spacing(session(), file, 0, 0));
    print_line(session(), "\xC9\xCD\xBB", file);
    print_rule_line(session(), file);
    finish_print_job(session(), file);
    std::string expected = "\xC9\xCD\xBB\r\n\xC4\xC4\xC4\r\n";
    for (int i = 2; i < 66; i++) expected += "\r\n";
    EXPECT_EQ(tmp.read("out.txt"), expected);
    EXPECT_EQ(print_channel.translation, printer_table);
    EXPECT_EQ(spooled(), "");

    // The next job on the printer goes on with the printer's page.
    ASSERT_TRUE(is_printer(run_dialogue({'1', KEY_ENTER, KEY_ENTER})));
    EXPECT_EQ(print_channel.current_line, 20);
}

TEST_F(PrintTargetDialogue, ExistingFileIsAppendedDestroyedOrKept) {
    print_channel.page_number_column = 0;
    const std::vector<int> ascii_only = {'2', KEY_ENTER};
    struct Case {
        const char* what;
        std::vector<int> choice; // after " File (old.txt) already exists,"
        bool opened;
        std::string old_after;
        std::string new_after;
    };
    const Case cases[] = {
        {"append", join({{'3', KEY_ENTER}, ascii_only}), true, "old\r\n+=+\r\n", ""},
        {"destroy", join({{'2', KEY_ENTER}, ascii_only}), true, "+=+\r\n", ""},
        {"cancel", {KEY_ENTER}, false, "old\r\n", ""},
        // The name field offers the last name again: typing over it.
        {"other name", join({{'1', KEY_ENTER}, typed("new"), ascii_only}), true, "old\r\n", "+=+\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tmp.write("old.txt", "old\r\n");
        std::vector<std::string> screens;
        PrintTarget file = run_dialogue(join({{'2', KEY_ENTER}, typed("old.txt"), c.choice}), &screens);
        EXPECT_TRUE(any_screen_shows(screens, " File (old.txt) already exists,"));
        EXPECT_EQ(is_print_target(file), c.opened);
        if (is_print_target(file)) {
            EXPECT_EQ(print_channel.translation, ASCII_ONLY_TABLE.data());
            ASSERT_TRUE(set_print_spacing(session(), file, 0, 0));
            print_line(session(), "\xC9\xCD\xBB", file);
            close_print_target(session(), file);
        }
        EXPECT_EQ(tmp.read("old.txt"), c.old_after);
        EXPECT_EQ(tmp.read("new.txt"), c.new_after);
        EXPECT_EQ(guarded_tracked_count(), 0);
        fs_remove(tmp.file("new.txt").c_str());
    }
}

TEST_F(PrintTargetDialogue, FileThatCannotBeOpenedOffersAnotherTry) {
    print_channel.page_number_column = 0;
    print_channel.current_line = 9;
    const std::vector<int> no_translation = {'1', KEY_ENTER};
    std::vector<std::string> screens;
    PrintTarget file = run_dialogue(
        join({{'2', KEY_ENTER}, typed("no/such/dir/out.txt"), no_translation, {KEY_ENTER}}), &screens);
    EXPECT_FALSE(is_print_target(file));
    EXPECT_TRUE(any_screen_shows(screens, " Can't Open file (no/such/dir/out.txt), Try again? No"));
    EXPECT_EQ(print_channel.translation, printer_table);
    EXPECT_EQ(print_channel.current_line, 9); // no file after all: the printer's page again

    // Yes goes back to the name; ESC there gives up.
    file = run_dialogue(join({{'2', KEY_ENTER, KEY_ENTER}, no_translation, {'Y', KEY_ENTER, KEY_ESC}}));
    EXPECT_FALSE(is_print_target(file));
    EXPECT_EQ(guarded_tracked_count(), 0);
}

// One name with accented letters and a box corner, through each translation
// of a text file: as the code page's bytes, as plain ASCII, as UTF-8.
TEST_F(PrintTargetDialogue, TextFileTranslationsOfAnAccentedName) {
    print_channel.page_number_column = 0;
    struct Case {
        int key;
        std::string written;
    };
    const Case cases[] = {
        {'1', "M\x81ller,Zo\x89 \xC9\xCD\xBB\r\n"},
        {'2', "Muller,Zoe +=+\r\n"},
        {'4', "Müller,Zoë ╔═╗\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(char(c.key));
        std::vector<std::string> screens;
        PrintTarget file =
            run_dialogue(join({{'2', KEY_ENTER}, typed("out.txt"), {c.key, KEY_ENTER}}), &screens);
        ASSERT_TRUE(is_print_target(file));
        EXPECT_TRUE(any_screen_shows(screens, "   4 - UTF-8 text"));
        EXPECT_TRUE(any_screen_shows(screens, "   5 - Cancel"));
        print_channel.print_width = 20;
        ASSERT_TRUE(set_print_spacing(session(), file, 0, 0));
        print_line(session(), "M\x81ller,Zo\x89 \xC9\xCD\xBB", file);
        close_print_target(session(), file);
        EXPECT_EQ(tmp.read("out.txt"), c.written);
        EXPECT_FALSE(print_channel.utf8_text); // the choice ends with its job
        fs_remove(tmp.file("out.txt").c_str());
    }
    // The highlight stands on Cancel: ESC takes it.
    PrintTarget none = run_dialogue(join({{'2', KEY_ENTER}, typed("out.txt"), {KEY_ESC}}));
    EXPECT_FALSE(is_print_target(none));
    EXPECT_FALSE(fs_exists(tmp.file("out.txt").c_str()));
}

// A PDF file asks no translation and is never appended to: an existing one
// is destroyed, or another name chosen.
TEST_F(PrintTargetDialogue, PdfFileIsADocumentOfItsOwn) {
    print_channel.page_number_column = 0;
    std::vector<std::string> screens;
    PrintTarget pdf = run_dialogue(join({{'3', KEY_ENTER}, typed("out.pdf")}), &screens);
    ASSERT_NE(pdf.pdf, nullptr);
    EXPECT_FALSE(is_printer(pdf));
    EXPECT_FALSE(any_screen_shows(screens, " Character Translation:"));
    EXPECT_EQ(print_channel.translation, nullptr);
    print_channel.print_width = 20;
    ASSERT_TRUE(set_print_spacing(session(), pdf, 0, 0));
    print_line(session(), "Smith,Ann", pdf);
    finish_print_job(session(), pdf);
    EXPECT_EQ(tmp.read("out.pdf").substr(0, 5), "%PDF-");
    EXPECT_EQ(guarded_tracked_count(), 0);

    screens.clear();
    PrintTarget again = run_dialogue(join({{'3', KEY_ENTER}, typed("out.pdf"), {'2', KEY_ENTER}}), &screens);
    EXPECT_TRUE(any_screen_shows(screens, " File (out.pdf) already exists,"));
    EXPECT_TRUE(any_screen_shows(screens, "   3 - Cancel"));
    EXPECT_FALSE(any_screen_shows(screens, "Append to old file"));
    ASSERT_NE(again.pdf, nullptr);
    close_print_target(session(), again);
    EXPECT_EQ(tmp.read("out.pdf").substr(0, 5), "%PDF-");
    PrintTarget kept = run_dialogue(join({{'3', KEY_ENTER}, typed("out.pdf"), {KEY_ENTER}}));
    EXPECT_FALSE(is_print_target(kept));
}

} // namespace

namespace {

// A text of the program's characters as the screen dump shows it (UTF-8).
std::string shown(const char* text) {
    std::string out;
    for (const char* p = text; *p; p++) cp437_append_utf8(uint8_t(*p), &out);
    return out;
}

// Each step of the dialogue names its own keys on the bottom line, whatever
// the screen before it showed there, and leaves an empty one for the output.
TEST_F(PrintTargetDialogue, EveryStepShowsItsOwnPromptLinesAndKeepsItsAnswers) {
    show_top_line("ESC - Previous Menu", colours.top_line_attr);
    show_bottom_line("\x19 - Down   \x18 - Up   F9 - Peek  RTN - Selection", colours.bottom_line_attr);
    std::vector<std::string> screens;
    // Printer, No to the setup, the starting page; then a text file.
    PrintTarget target = run_dialogue({'1', KEY_ENTER, KEY_ENTER, KEY_ENTER}, &screens);
    ASSERT_TRUE(is_printer(target));
    ASSERT_EQ(screens.size(), 4u);
    struct Step {
        const char* bottom;
        const char* shown; // what the window holds at that key
    };
    const Step printer_steps[] = {
        {CHOICE_KEYS_LINE, " Where should file be printed?"},
        {CHOICE_KEYS_LINE, "   1 - Printer"},
        {YES_NO_KEYS_LINE, " Check printer setup? No"},
        // The answer stays beside its question once the next one is asked.
        {FIELD_KEYS_LINE, " Check printer setup? No"},
    };
    for (size_t i = 0; i < screens.size(); i++) {
        SCOPED_TRACE(i);
        const std::string& screen = screens[i];
        std::string bottom = screen.substr(screen.rfind('\n') + 1);
        EXPECT_NE(bottom.find(shown(printer_steps[i].bottom)), std::string::npos) << screen;
        EXPECT_EQ(bottom.find("F9 - Peek"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("ESC - Previous Menu"), std::string::npos) << screen;
        EXPECT_NE(screen.find(printer_steps[i].shown), std::string::npos) << screen;
    }
    EXPECT_NE(screens[3].find(" Starting page number:1"), std::string::npos) << screens[3];
    EXPECT_EQ(screen_row(24).find("RTN"), std::string::npos) << screen_row(24);

    // The text file's name: ESC cancels there, which the top line says.
    print_channel.page_number_column = 0;
    target = run_dialogue({'2', KEY_ENTER, KEY_ESC}, &screens);
    EXPECT_FALSE(is_print_target(target));
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_NE(screens[2].find("ESC - Cancel Printing"), std::string::npos) << screens[2];
    EXPECT_NE(screens[2].find(FIELD_KEYS_LINE), std::string::npos) << screens[2];
    EXPECT_EQ(screen_row(0).find("ESC - Cancel Printing"), std::string::npos) << screen_row(0);
}

} // namespace
