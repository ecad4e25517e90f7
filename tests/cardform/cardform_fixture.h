// The ground of the card form tests: the family file ground with the screen
// frame up and a new empty family file in the temporary data directory (the
// data and index directories name it), filed quietly and closed at the end.
// Cards are made with the program's own functions: a new card from the number
// pool, its names put into its names block and the index.
#pragma once

#include <string>
#include <vector>

#include "form/form.h"
#include "links/links.h"
#include "support/family_file.h"

using namespace kinfolio;

class CardFormTest : public FamilyFileTest {
protected:
    CardFormTest() { ground = quiet_pair_ground(FAMILY_IN_DATA_DIR); }

    void SetUp() override {
        FamilyFileTest::SetUp();
        if (HasFatalFailure()) return;
        show_title_screen();
        clear_window();
        text_changed = false;
        insert_mode = false;
    }

    // A fresh family file (a pair of its own) for the next case of a table.
    void fresh() {
        TearDown();
        SetUp();
    }

    // The card screen for `entry`: a tab window over the frame with the
    // card's image, as the Get Card screen shows it before editing.
    static void open_card_screen(DeskEntry* entry) {
        session().family.current_card = entry;
        open_tab_window("CARD");
        FlowResult r = run_flow([] { show_card_image(session()); }, {});
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
    }

    // The screen row of window line n of the current window (scroll 0).
    static int row_of(int n) { return current_window->inner.top + n - current_window->scroll; }

    // The codes of a typed text followed by more keys.
    static std::vector<int> typed(const std::string& text, std::vector<int> after = {}) {
        std::vector<int> keys(text.begin(), text.end());
        keys.insert(keys.end(), after.begin(), after.end());
        return keys;
    }
    static std::vector<int> join(std::vector<std::vector<int>> parts) {
        std::vector<int> all;
        for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    }
};
