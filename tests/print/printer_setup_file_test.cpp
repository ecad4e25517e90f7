// Printer setup files: the translation table and control strings they give,
// the files that are missing or too short, and damaged or hostile files.
#include "reports_fixture.h"

#include <cstring>

using namespace kinfolio;

namespace {

// Exercises load_printer_setup() and the line parser beneath it, apply_printer_setup_line(),
// through the global state they fill: printer_table, printer_controls and print_channel. A test
// writes a .set file into the temporary directory, loads it with a scripted list of keys, then
// compares the table and control strings. The key list doubles as a probe for message boxes: an
// Enter left over means no box waited, and running out of keys means one too many did. Since the
// state is global, tests that try several inputs reset the channel between them.
class PrinterSetupFile : public ReportsTest {
protected:
    // Loads name, answering a message box with Enter; true when one was shown
    // with `message`.
    bool load_showing(const char* name, const std::string& message) {
        std::vector<std::string> screens;
        FlowResult r = run_flow_watching([&] { load_printer_setup(session(), name); }, {KEY_ENTER}, &screens);
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        // Both halves are needed: the used Enter proves that something waited for a key, and the
        // screens prove which text it showed.
        return r.keys_left == 0 && any_screen_shows(screens, message);
    }

    static std::string control(ControlStringIndex index) {
        const ControlString& c = printer_controls[index];
        // A control string defined with no bytes gives "", which must stay distinct from one never
        // defined.
        return c.defined ? std::string(reinterpret_cast<const char*>(c.bytes), c.length) : "<absent>";
    }

    static bool table_is_ascii_only() {
        return std::memcmp(printer_table, ASCII_ONLY_TABLE.data(), TRANSLATION_SIZE) == 0;
    }
};

TEST_F(PrinterSetupFile, FullFileGivesTableAndControlStrings) {
    write_setup("IBMCOMP",
                "; IBM compatible printer\n"
                ".LPI8 27,48\n"
                ".cpi17 27, 15\n"
                "\n"
                "  32 indented: a comment\n",
                256, [](int i) { return i == 0   ? 32
                                        : i == 1 ? 321
                                                 : 255 - i; });
    // The indented line must not count as a value. If it did, 32 would fill entry 0 twice over, so
    // to speak, and push 321 on to entry 2, leaving entry 1 at 32 instead of 65.
    load_printer_setup(session(), "IBMCOMP");
    EXPECT_EQ(printer_table[0], 32);
    EXPECT_EQ(printer_table[1], 65); // 321 modulo 256
    EXPECT_EQ(printer_table[2], 253);
    EXPECT_EQ(printer_table[255], 0);
    // The literal is split because a hex escape takes every hex digit that follows, so "\x1B0"
    // would be read as one character.
    EXPECT_EQ(control(CONTROL_LPI8), "\x1B"
                                     "0");
    EXPECT_EQ(control(CONTROL_CPI17), "\x1B\x0F");
    EXPECT_EQ(control(CONTROL_LPI6), "<absent>");
    // Compares addresses: the channel must point at the shared table itself, not at a copy.
    EXPECT_EQ(print_channel.translation, printer_table);
    EXPECT_TRUE(tmp.exists("lpt1.prn")); // the port was set up
    EXPECT_EQ(guarded_tracked_count(), 0); // and the file closed
}

TEST_F(PrinterSetupFile, ControlStringLines) {
    struct Case {
        const char* line;
        ControlStringIndex index;
        std::string gives;
    };
    // Numbers wrap to a byte, so 300 gives 300 - 256 = 44, or 0x2C. In that same line x reads as 0
    // and ends the string, which is why 66 is lost. Of the 21 numbers in the long line only the
    // first 19 are kept.
    const Case cases[] = {
        {".lpi6 27,50", CONTROL_LPI6,
         "\x1B"
         "2"},
        {".LPI6x\t27", CONTROL_LPI6, "\x1B"},        // text up to the blank is skipped
        {".CPI12 27, 0, 77", CONTROL_CPI12, "\x1B"}, // 0 ends the string
        {".CPI10", CONTROL_CPI10, ""},               // no blank: empty
        {".CPI10 300,  65 ,x,66", CONTROL_CPI10,
         "\x2C"
         "A"}, // x reads as 0
        {".LPI8 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21", CONTROL_LPI8,
         "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12\x13"},
        {".LPI 27", CONTROL_LPI6, "<absent>"}, // no keyword: ignored
        {". LPI6 27", CONTROL_LPI6, "<absent>"},
        {"LPI6 27", CONTROL_LPI6, "<absent>"}, // no full stop: a comment
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Without the reset, the LPI6 string from the first cases would still be there when the
        // last three expect it absent.
        print_channel_reset();
        int values = 0;
        EXPECT_FALSE(apply_printer_setup_line(c.line, &values));
        // Control lines and comments must not count towards the 256 table values.
        EXPECT_EQ(values, 0);
        EXPECT_EQ(control(c.index), c.gives);
    }

    // A later definition replaces the earlier one.
    print_channel_reset();
    int values = 0;
    apply_printer_setup_line(".LPI6 27,50\n", &values);
    apply_printer_setup_line(".LPI6 18\n", &values);
    // The first line gave two bytes and the second gives one, so the length has to shrink as well:
    // 18 is 0x12, with no 50 left behind it.
    EXPECT_EQ(control(CONTROL_LPI6), "\x12");
}

TEST_F(PrinterSetupFile, EmptyNameUsesTheAsciiTableWithoutAMessage) {
    // Spoils the entry for 'A', so that the table check passes only if the load really rewrites
    // it.
    printer_table[65] = 0;
    FlowResult r = run_flow([] { load_printer_setup(session(), ""); }, {});
    EXPECT_FALSE(r.keys_ran_out) << r.screen; // no message box waited for a key
    EXPECT_TRUE(table_is_ascii_only());
    EXPECT_EQ(print_channel.translation, printer_table);
    EXPECT_TRUE(tmp.exists("lpt1.prn"));
}

TEST_F(PrinterSetupFile, MissingOrShortFileFallsBackToAscii) {
    EXPECT_TRUE(load_showing("NOSUCH", "Can't open printer setup file (NOSUCH)"));
    EXPECT_TRUE(table_is_ascii_only());
    EXPECT_EQ(print_channel.translation, printer_table);

    // 255 values: too short, but the control strings read stay.
    write_setup("SHORT", ".LPI6 27,50\n", 255, [](int) { return 66; });
    // One missing value discards the whole table; none of the 255 entries of 66 may remain.
    EXPECT_TRUE(load_showing("SHORT", "Printer setup file error (too short)"));
    EXPECT_TRUE(table_is_ascii_only());
    EXPECT_EQ(control(CONTROL_LPI6), "\x1B"
                                     "2");
    EXPECT_EQ(guarded_tracked_count(), 0);

    // A name that cannot have ".set" added is refused like a missing file.
    std::string long_name(69, 'N');
    // With ".set" the name would come to 73 characters. The message shows it without the
    // extension.
    EXPECT_TRUE(load_showing(long_name.c_str(), "(" + long_name + ")"));
    EXPECT_TRUE(table_is_ascii_only());
}

TEST_F(PrinterSetupFile, NothingAfterThe256thValueIsRead) {
    std::string text;
    // The control line falls right after value 256 and the later values are 9, so reading on would
    // show up as a defined LPI6 or a 9 in the table.
    for (int i = 0; i < 300; i++) {
        text += std::to_string(i < 256 ? 7 : 9) + "\n";
        if (i == 255) text += ".LPI6 27,50\n";
    }
    tmp.write("LONG.set", text);
    FlowResult r = run_flow([] { load_printer_setup(session(), "LONG"); }, {});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    for (int i = 0; i < 256; i++) ASSERT_EQ(printer_table[i], 7) << i;
    EXPECT_EQ(control(CONTROL_LPI6), "<absent>");
}

TEST_F(PrinterSetupFile, DamagedFilesGiveAMessageAndSafeStrings) {
    // EITHER leaves the outcome open, so such a case gets only the checks common to all.
    enum Expect { TOO_SHORT, FULL, EITHER };
    struct Case {
        const char* what;
        std::string bytes;
        Expect expect;
    };
    std::string binary;
    // As 37 is odd, each run of 256 steps yields every byte value once, 16 times in all, and the
    // same bytes on every run.
    for (int i = 0; i < 4096; i++) binary += static_cast<char>((i * 37 + 11) % 256);
    // Split before "12" because "\012" would be a single octal escape. The length is passed
    // explicitly below, since a plain C string would end at the first NUL.
    static const char nul_bytes[] = "\0\0.LPI6 27\0,50\n\0"
                                    "12\n";
    const Case cases[] = {
        // Read in pieces of 79 characters, each beginning with a digit: values.
        {"huge line of digits", std::string(100000, '9'), FULL},
        {"huge control line", ".CPI12 27," + std::string(50000, ',') + "\n", TOO_SHORT},
        {"NUL bytes", std::string(nul_bytes, sizeof nul_bytes - 1), TOO_SHORT},
        {"binary", binary, EITHER},
        {"only control lines", ".LPI6 1\n.LPI8 2\n.CPI10 3\n.CPI12 4\n.CPI17 5\n", TOO_SHORT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        print_channel_reset();
        tmp.write("BAD.set", c.bytes);
        std::vector<std::string> screens;
        // Every case is given one Enter, whether or not a box is expected to use it.
        FlowResult r = run_flow_watching([] { load_printer_setup(session(), "BAD"); }, {KEY_ENTER}, &screens);
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(guarded_tracked_count(), 0);
        EXPECT_EQ(print_channel.translation, printer_table);
        // Inside this loop the name control hides the helper function, which is visible again
        // after it.
        for (const ControlString& control : printer_controls) {
            EXPECT_LE(control.length, CONTROL_STRING_MAX);
            for (int i = 0; i < control.length; i++) EXPECT_NE(control.bytes[i], 0);
        }
        if (std::string(c.what) == "huge control line") {
            // The first piece is the 10 characters of ".CPI12 27," and 69 commas; the empty item
            // after 27 ends the string.
            EXPECT_EQ(control(CONTROL_CPI12), "\x1B"); // the rest of its pieces are commas
        }
        if (std::string(c.what) == "NUL bytes") {
            EXPECT_EQ(control(CONTROL_LPI6), "<absent>"); // read as blanks: a comment line
        }
        bool short_shown = any_screen_shows(screens, "Printer setup file error (too short)");
        if (c.expect == TOO_SHORT) {
            EXPECT_TRUE(short_shown);
            EXPECT_TRUE(table_is_ascii_only());
        } else if (c.expect == FULL) {
            EXPECT_FALSE(short_shown);
            // The unused Enter shows that no box of any kind waited.
            EXPECT_EQ(r.keys_left, 1u);
        }
    }
}

} // namespace
