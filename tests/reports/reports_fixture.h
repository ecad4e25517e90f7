// The common ground of the print channel tests: a clean virtual machine with
// the screen up, an empty temporary directory as the current directory, the
// built-in printer settings, a fresh print channel, and lpt1: spooled into a
// file of that directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "files/files.h"
#include "platform/platform.h"
#include "reports/reports.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "support/harness.h"

class ReportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness_reset();
        colours = ColourSet{0x70, 0x07, 0x0F, 0x70, 0x70, 0x0F};
        text_changed = false;
        insert_mode = false;
        disk_failed = false;
        quiet_filing = false;
        screen_init();
        guarded_files_reset();
        config_set_defaults();
        print_channel_reset();
        char cwd[1024];
        ASSERT_TRUE(fs_current_dir(cwd, sizeof cwd));
        saved_cwd = cwd;
        ASSERT_TRUE(fs_change_dir(tmp.path().c_str()));
        lpt_close_all();
        setenv("KINFOLIO_LPT1", tmp.file("lpt1.prn").c_str(), 1);
    }

    void TearDown() override
    {
        while (window_top > 0)
            close_window();
        wait_box(0);
        lpt_close_all();
        unsetenv("KINFOLIO_LPT1");
        guarded_files_reset();
        fs_clear_faults();
        disk_failed = false;
        fs_change_dir(saved_cwd.c_str());
        print_channel_reset();
    }

    // What reached the printer so far.
    std::string spooled()
    {
        lpt_close_all();
        return tmp.read("lpt1.prn");
    }

    // A page of 66 lines (11-inch paper at 6 lines per inch) begun on the
    // printer with nothing asked.
    void begin_printer_job(int width = 80)
    {
        print_channel.translation = nullptr;
        print_channel.print_width = static_cast<uint8_t>(width);
        ASSERT_TRUE(set_print_spacing(PRINTER_TARGET, 0, 0));
        ASSERT_EQ(print_channel.lines_per_page, 66);
    }

    // Writes name + ".set" in the temporary directory: the head lines (control
    // strings, comments), then `values` value lines, value i being
    // value_of(i) followed by a comment.
    void write_setup(const std::string& name, const std::string& head, int values = 256,
                     int (*value_of)(int) = nullptr)
    {
        std::string text = head;
        for (int i = 0; i < values; i++)
            text += std::to_string(value_of != nullptr ? value_of(i) : i) + " character " + std::to_string(i) +
                    "\r\n";
        tmp.write(name + ".set", text);
    }

    TempDir tmp;
    std::string saved_cwd;
};

// How many times ch occurs in text.
inline int count_of(const std::string& text, char ch)
{
    int n = 0;
    for (char c : text)
        n += c == ch;
    return n;
}

// The lines of text split at "\n" (the line end itself dropped).
inline std::vector<std::string> lines_of(const std::string& text)
{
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
    if (!line.empty())
        lines.push_back(line);
    return lines;
}
