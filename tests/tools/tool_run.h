// Starting the companion programs in tmux for the tests of this folder.
#pragma once

#include <string>

#include <unistd.h>

#include "support/e2e_keys.h"
#include "support/harness.h"

// The built program (kinsetup, askchar) quoted for the shell.
inline std::string tool_command(const std::string& name) {
    return shell_quote(build_dir() + "/" + name);
}

// Starts a shell command line in dir on an 80 x 25 pane in a UTF-8 locale.
inline bool tool_start(Tmux& tmux, const TempDir& dir, const std::string& command) {
    TmuxOptions options;
    options.cwd = dir.path();
    options.env.push_back({"LANG", "C.UTF-8"});
    return tmux.start(command, options);
}

// Whether the program has rung the bell since it started.
inline bool tool_rang_bell(Tmux& tmux) {
    return tmux.display("#{window_bell_flag}") == "1";
}

// Waits until the bell has rung (refused keys give no other sign).
inline bool tool_wait_bell(Tmux& tmux, int timeout_ms = 3000) {
    for (int waited = 0; waited <= timeout_ms; waited += 40) {
        if (tool_rang_bell(tmux)) return true;
        usleep(40 * 1000);
    }
    return false;
}

// Where the cursor stands on the pane: "column,row".
inline std::string tool_cursor(Tmux& tmux) {
    return tmux.display("#{cursor_x},#{cursor_y}");
}
