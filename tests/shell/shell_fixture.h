// A clean machine for the shell's tests: the virtual console, no help file
// found yet, and a fresh temporary directory that is both the working directory
// and the whole PATH, so that no configuration or help file of the machine is
// found by accident.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "files/files.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "support/harness.h"

using namespace kinfolio;

class ShellMachine : public ::testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        help_file_name[0] = '\0'; // found afresh in this test's directory
        char cwd[4096];
        ASSERT_TRUE(fs_current_dir(cwd, sizeof cwd));
        saved_cwd = cwd;
        ASSERT_TRUE(fs_change_dir(dir.path().c_str()));
        const char* path = std::getenv("PATH");
        had_path = path != nullptr;
        if (had_path) saved_path = path;
        setenv("PATH", dir.path().c_str(), 1);
    }
    void TearDown() override {
        close_leftovers();
        fs_change_dir(saved_cwd.c_str());
        if (had_path)
            setenv("PATH", saved_path.c_str(), 1);
        else
            unsetenv("PATH");
    }

    // A fresh virtual machine between flows, and the flags an earlier flow may
    // have left: one that ended inside the help viewer (its keys ran out there)
    // left the viewer's flag raised; an exit path left quiet filing on.
    void reset_machine() {
        close_leftovers();
        harness_reset();
        config_set_defaults(session().configuration); // a test's configuration file must not colour the next
        session().in_help = false;
        session().family.filing_quietly = false;
        guarded_set_disk_failed(false);
    }

    // A flow ended where its keys ran out leaves the windows and files it had
    // open: close them as the program would have.
    void close_leftovers() {
        while (window_top > 0) close_window();
        for (int i = 0; i < MAX_TRACKED_FILES && guarded_tracked_count() > 0; ++i) {
            const OpenFileEntry& entry = *guarded_tracked_file(guarded_tracked_count() - 1);
            if (entry.stream != nullptr)
                guarded_stream_close(entry.stream);
            else
                guarded_close(entry.handle);
        }
        guarded_files_reset();
    }

    // Names of the files in the working directory.
    std::vector<std::string> files_in_dir() {
        std::vector<std::string> names;
        if (!fs_search_begin(dir.path().c_str(), "")) return names;
        char name[256];
        while (fs_search_next(name, sizeof name)) names.push_back(name);
        return names;
    }

    TempDir dir;
    std::string saved_cwd;
    std::string saved_path;
    bool had_path = false;
};

// A screen row of the base window: the frame's double verticals in columns 0
// and 79, blanks between, and `text` from screen column `col`.
inline std::string framed_row(int col, const std::string& text) {
    std::string row(80, ' ');
    row[0] = '\xBA';
    row[79] = '\xBA';
    row.replace(col, text.size(), text);
    return row;
}

// `piece` repeated n times.
inline std::string repeated(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}
