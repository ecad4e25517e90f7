// The common ground of the file tests: a clean virtual machine with the screen
// up, an empty temporary directory as the current directory, no tracked files
// and the built-in configuration.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/family_file.h"

using namespace kinfolio;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        family_machine_reset();
        ASSERT_TRUE(enter_test_dir(&place, tmp.path()));
    }

    void TearDown() override {
        close_windows_left_open();
        guarded_files_reset();
        fs_clear_faults();
        guarded_set_disk_failed(false);
        leave_test_dir(place);
    }

    // Runs fn until it waits for a key after `keys` and tells whether `text` is
    // on the screen then (a message box is gone again once its key is read).
    // The screen is set up afresh afterwards, since the flow was cut inside it.
    bool stops_showing(const std::function<void()>& fn, const std::vector<int>& keys,
                       const std::string& text) {
        FlowResult r = run_flow(fn, keys);
        bool shown = r.keys_ran_out && r.screen.find(text) != std::string::npos;
        if (!shown) {
            ADD_FAILURE() << "\"" << text << "\" not shown" << (r.keys_ran_out ? "" : " (flow ended)") << "\n"
                          << r.screen;
        }
        close_windows_left_open();
        screen_init();
        return shown;
    }

    // A flow cut while waiting for a key leaves its windows open.
    static void close_windows_left_open() {
        while (window_top > 0) { close_window(); }
    }

    // Files named by the test live in the temporary directory.
    std::string at(const std::string& name) const { return tmp.file(name); }

    // The names in the temporary directory that look like disk markers.
    int markers_in(const std::string& dir) const {
        int count = 0;
        char name[256];
        if (fs_search_begin(dir.c_str(), ".tmp")) {
            while (fs_search_next(name, sizeof name)) { count++; }
        }
        return count;
    }

    TempDir tmp;
    TestPlace place;
};
