// The common ground of the file tests: a clean virtual machine with the screen
// up, an empty temporary directory as the current directory, no tracked files
// and the built-in configuration.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "files/files.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "support/harness.h"

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness_reset();
        screen_init();
        guarded_files_reset();
        config_set_defaults();
        disk_failed = false;
        char cwd[1024];
        ASSERT_TRUE(fs_current_dir(cwd, sizeof cwd));
        saved_cwd = cwd;
        ASSERT_TRUE(fs_change_dir(tmp.path().c_str()));
        const char* path = getenv("PATH");
        saved_path = path != nullptr ? path : "";
        setenv("PATH", "", 1);
    }

    void TearDown() override {
        close_windows_left_open();
        guarded_files_reset();
        fs_clear_faults();
        disk_failed = false;
        fs_change_dir(saved_cwd.c_str());
        setenv("PATH", saved_path.c_str(), 1);
    }

    // Runs fn until it waits for a key after `keys` and tells whether `text` is
    // on the screen then (a message box is gone again once its key is read).
    // The screen is set up afresh afterwards, since the flow was cut inside it.
    bool stops_showing(const std::function<void()>& fn, const std::vector<int>& keys,
                       const std::string& text) {
        FlowResult r = run_flow(fn, keys);
        bool shown = r.keys_ran_out && r.screen.find(text) != std::string::npos;
        if (!shown) {
            ADD_FAILURE() << "\"" << text << "\" not shown" << (r.keys_ran_out ? "" : " (flow ended)")
                          << "\n" << r.screen;
        }
        close_windows_left_open();
        screen_init();
        return shown;
    }

    // A flow cut while waiting for a key leaves its windows open.
    static void close_windows_left_open() {
        while (window_top > 0) {
            close_window();
        }
    }

    // Files named by the test live in the temporary directory.
    std::string at(const std::string& name) const { return tmp.file(name); }

    // The names in the temporary directory that look like disk markers.
    int markers_in(const std::string& dir) const {
        int count = 0;
        char name[256];
        if (fs_search_begin(dir.c_str(), ".tmp")) {
            while (fs_search_next(name, sizeof name)) {
                count++;
            }
        }
        return count;
    }

    TempDir tmp;
    std::string saved_cwd;
    std::string saved_path;
};
