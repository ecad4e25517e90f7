// The ground of the search tests: the family file ground with a new data file
// pair in the temporary working directory, filed quietly, and closed at the
// end of each test. Cards are made through the program's own functions: a new
// card from card_load(0) with its names, its keys added to the index, filed.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/family_file.h"
#include "form/form.h"
#include "support/status_checks.h"

using namespace kinfolio;

// A window of ten lines: rows 6..15, text from column 11.
constexpr ScreenRect TEN_LINE_WINDOW = {10, 5, 70, 16};
constexpr int TEN_TOP_ROW = 6;
constexpr int TEN_LEFT_COL = 11;

class SearchTest : public FamilyFileTest {
protected:
    SearchTest() { ground = quiet_pair_ground(FAMILY_IN_WORKING_DIR); }

    // One new card with these names (primary first; none gives an empty
    // names block), its keys in the index; filed and released. Its number.
    static int make_card(const std::vector<std::string>& names) {
        DeskEntry* entry = new_card(names);
        if (entry == nullptr) return 0;
        card_set_text(&entry->card, CARD_BIRTH_PLACE, "Leeds");
        int number = card_number(&entry->card);
        index_and_desk(entry, names);
        EXPECT_TRUE(status_ok(file_cards(session().family)));
        desk_clear(session().family);
        return number;
    }
    static void make_cards(const std::vector<std::string>& primary_names) {
        for (const std::string& name : primary_names) make_card({name});
    }

    // Deletes card `number` as "Delete a Card" does once it is confirmed.
    static void delete_card(int number) {
        FlowResult r = run_flow(
            [&] {
                DeskEntry* entry = desk_take(session().family, number);
                ASSERT_NE(entry, nullptr);
                ASSERT_TRUE(status_ok(card_delete(session().family, entry)));
            },
            {});
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
    }

    // Runs fn with the keys; expects it to end having read them all.
    static FlowResult run_all(const std::function<void()>& fn, const std::vector<int>& keys) {
        vconsole_clear_keys();
        vconsole_clear_tones();
        return FamilyFileTest::run_all(fn, keys);
    }

    // Runs fn with the keys until it waits for one more; the screen is then as
    // the user sees it at that wait (read it before clear_screen_state).
    static FlowResult run_until_wait(const std::function<void()>& fn, const std::vector<int>& keys) {
        vconsole_clear_keys();
        vconsole_clear_tones();
        return FamilyFileTest::run_until_wait(fn, keys);
    }
};

// Keys that type a text.
inline std::vector<int> typed(const std::string& text) {
    std::vector<int> keys;
    for (unsigned char c : text) keys.push_back(c);
    return keys;
}
inline std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// A list line as the list draws it (mode 0, name from column 1).
inline std::string list_row(const std::string& name, int number, const char* status) {
    char text[100];
    snprintf(text, sizeof text, " %-34s %-5d  %s", name.c_str(), number, status);
    return rtrim(text);
}

// The text of logical line `line` of a window whose inner area starts at
// (top_row, left_col), trailing blanks removed.
inline std::string window_line(int top_row, int left_col, int line, int width = 56) {
    return rtrim(screen_text(top_row + line, left_col, width));
}
inline std::string ten_line(int line) {
    return window_line(TEN_TOP_ROW, TEN_LEFT_COL, line, 59);
}

// Tones of a frequency sounded since the last clear.
inline int tones_of(int frequency) {
    int n = 0;
    for (int hz : vconsole_tones())
        if (hz == frequency) n++;
    return n;
}
