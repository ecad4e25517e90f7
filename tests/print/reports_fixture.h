// The common ground of the print channel tests: the family file ground with
// no pair open, an empty temporary directory as the current directory, fixed
// colours, the built-in printer settings, a fresh print channel, and lpt1:
// spooled into a file of that directory.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "reports/reports.h"
#include "support/family_file.h"

using namespace kinfolio;

class ReportsTest : public FamilyFileTest {
protected:
    void SetUp() override {
        FamilyFileTest::SetUp();
        colours = ColourSet{0x70, 0x07, 0x0F, 0x70, 0x70, 0x0F};
        screen_init(); // cleared again in these colours
        print_channel_reset();
        lpt_close_all();
        setenv("KINFOLIO_LPT1", tmp.file("lpt1.prn").c_str(), 1);
    }

    void TearDown() override {
        while (window_top > 0) close_window();
        wait_box(0);
        lpt_close_all();
        unsetenv("KINFOLIO_LPT1");
        FamilyFileTest::TearDown();
        print_channel_reset();
    }

    // What reached the printer so far.
    std::string spooled() {
        lpt_close_all();
        return tmp.read("lpt1.prn");
    }

    // A page of 66 lines (11-inch paper at 6 lines per inch) begun on the
    // printer with nothing asked.
    void begin_printer_job(int width = 80) {
        print_channel.translation = nullptr;
        print_channel.print_width = static_cast<uint8_t>(width);
        ASSERT_TRUE(set_print_spacing(session(), PRINTER_TARGET, 0, 0));
        ASSERT_EQ(print_channel.lines_per_page, 66);
    }

    // Writes name + ".set" in the temporary directory: the head lines (control
    // strings, comments), then `values` value lines, value i being
    // value_of(i) followed by a comment.
    void write_setup(const std::string& name, const std::string& head, int values = 256,
                     int (*value_of)(int) = nullptr) {
        std::string text = head;
        for (int i = 0; i < values; i++)
            text += std::to_string(value_of != nullptr ? value_of(i) : i) + " character " +
                    std::to_string(i) + "\r\n";
        tmp.write(name + ".set", text);
    }
};

// How many times ch occurs in text.
inline int count_of(const std::string& text, char ch) {
    int n = 0;
    for (char c : text) n += c == ch;
    return n;
}

// The lines of text split at "\n" (the line end itself dropped).
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}
