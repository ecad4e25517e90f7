// The fixture every screen test starts from: a clean virtual machine, the
// built-in colours, an initialised screen and the input flags cleared.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "print/print.h"
#include "files/files.h"
#include "file_guard/file_guard.h"
#include "screen/screen.h"
#include "setup/setup.h"
#include "shell/shell.h"
#include "support/harness.h"

using namespace kinfolio;

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness_reset();
        colours = ColourSet{0x70, 0x07, 0x0F, 0x70, 0x70, 0x0F};
        insert_mode = false;
        text_changed = false;
        file_name_chars = false;
        session().in_help = false;
        session().in_printer_setup = false;
        guarded_set_disk_failed(false);
        session().family.filing_quietly = false;
        screen_init();
    }

    void TearDown() override {
        // Leave no window of a failed test for the next one.
        while (window_top > 0) close_window();
        wait_box(0);
    }
};

// The characters of a row between two columns (inclusive), as bytes.
inline std::string cells(int row, int from, int to) {
    return screen_text(row, from, to - from + 1);
}

// n copies of a code page 437 byte.
inline std::string run_of(int n, uint8_t ch) {
    return std::string(static_cast<size_t>(n), static_cast<char>(ch));
}
