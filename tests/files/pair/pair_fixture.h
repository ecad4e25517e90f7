// The common ground of the data file pair tests: the family file ground with
// an empty temporary directory as the current directory (the data and index
// directories are "") and no pair open; each test creates its own.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/family_file.h"

using namespace kinfolio;

class PairTest : public FamilyFileTest {
public:
    // Runs fn until it waits for a key (a message box, a question), gives the
    // screen at that moment and then takes everything the flow left on the
    // screen away, so that the next check cannot see it.
    static FlowResult stop_at_key(const std::function<void()>& fn) {
        FlowResult r = run_flow(fn, {});
        EXPECT_TRUE(r.keys_ran_out) << r.screen;
        message_box_level = 0;
        while (window_top > 0) close_window();
        screen_init();
        return r;
    }
};
