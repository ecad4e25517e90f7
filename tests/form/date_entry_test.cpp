// The date entry field on the virtual console: typing, the qualifier choice,
// the Julian question, and leaving the field without reading it.
#include "form/form.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "support/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kinfolio;

namespace {

const int LINE = 5; // the date text starts on row 5, column 4 of the base window
const int COL = 4;

std::vector<int> keys_of(const std::string& typed, std::vector<int> after = {}) {
    std::vector<int> keys(typed.begin(), typed.end());
    keys.insert(keys.end(), after.begin(), after.end());
    return keys;
}

class EditDate : public ::testing::Test {
protected:
    void SetUp() override {
        // A flow that ran out of keys inside the info window left it open.
        while (window_top > 0) close_window();
        harness_reset();
        screen_init();
        saved_year = current_year;
        current_year = 1987;
        text_changed = false;
    }
    void TearDown() override {
        while (window_top > 0) close_window();
        current_year = saved_year;
    }

    // Runs edit_date on `date` with the keys; checks that the script was used up
    // exactly, unless `expect_ran_out`.
    FlowResult run(PackedDate* date, int style, const std::vector<int>& keys, bool expect_ran_out = false) {
        FlowResult r = run_flow([&] { result = edit_date(session(), LINE, COL, date, style); }, keys);
        EXPECT_EQ(r.keys_ran_out, expect_ran_out) << r.screen;
        if (!expect_ran_out) { EXPECT_EQ(r.keys_left, 0u) << r.screen; }
        return r;
    }

    int result = 0;
    int16_t saved_year = 0;
};

TEST_F(EditDate, TypedDateIsReadAndShownAgainInNormalText) {
    PackedDate date = 0;
    // The field, then Exact, then No to the Julian question.
    run(&date, DAY_FIRST, keys_of("31 Jan 1987", {KEY_ENTER, KEY_ENTER, KEY_ENTER}));
    EXPECT_EQ(result, KEY_ENTER);
    EXPECT_EQ(date, date_make(1987, 1, 31, DATE_EXACT, false));
    EXPECT_TRUE(text_changed);
    EXPECT_EQ(screen_text(LINE, COL, DATE_TEXT_LENGTH), " Date:  31 Jan 1987       ");
    EXPECT_EQ(screen_attr(LINE, COL + DATE_LABEL_LENGTH), colours.text_attr);
    EXPECT_EQ(screen_find_row("Entering Date"), -1); // the info window is closed
}

TEST_F(EditDate, MonthFirstStyleAndTwoDigitYear) {
    PackedDate date = 0;
    run(&date, MONTH_FIRST, keys_of("Jan 31 87", {KEY_ENTER, KEY_ENTER, KEY_ENTER}));
    EXPECT_EQ(date, date_make(1987, 1, 31, DATE_EXACT, false));
    EXPECT_EQ(screen_text(LINE, COL, DATE_TEXT_LENGTH), " Date:  Jan 31 1987       ");
}

TEST_F(EditDate, TypingOverAnOldDateReplacesIt) {
    PackedDate date = date_make(1987, 1, 31, DATE_APPROX, false) | 0x03u;
    run(&date, DAY_FIRST, keys_of("04 Jul 1776", {KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ENTER}));
    EXPECT_EQ(date, date_make(1776, 7, 4, DATE_APPROX, false) | 0x03u);
    EXPECT_EQ(screen_text(LINE, COL, DATE_TEXT_LENGTH), ":Approx  4 Jul 1776       ");
}

TEST_F(EditDate, AsksTheQualifierThenTheCalendar) {
    PackedDate date = 0;
    FlowResult at_choice = run(&date, DAY_FIRST, keys_of("1600", {KEY_ENTER}), true);
    EXPECT_NE(at_choice.screen.find("Entering Date"), std::string::npos) << at_choice.screen;
    EXPECT_NE(at_choice.screen.find("Date qualifier:"), std::string::npos);
    EXPECT_NE(at_choice.screen.find("Approx"), std::string::npos);
    EXPECT_NE(at_choice.screen.find("After"), std::string::npos);

    SetUp();
    date = 0;
    FlowResult at_julian = run(&date, DAY_FIRST, keys_of("1600", {KEY_ENTER, KEY_ENTER}), true);
    EXPECT_NE(at_julian.screen.find(" Julian calender? No "), std::string::npos) << at_julian.screen;

    // Before, and Yes: a Julian date.
    SetUp();
    date = 0;
    run(&date, DAY_FIRST, keys_of("1600", {KEY_ENTER, KEY_DOWN, KEY_DOWN, KEY_ENTER, 'y', KEY_ENTER}));
    EXPECT_EQ(date, date_make(1600, 0, 0, DATE_BEFORE, true));
    EXPECT_EQ(screen_text(LINE, COL, DATE_TEXT_LENGTH), ":Before __ ___ 1600(Jln C)");
}

TEST_F(EditDate, CalendarByYear) {
    struct Case {
        const char* typed;
        std::vector<int> after_choice; // keys after the qualifier choice
        bool julian;
    };
    const Case cases[] = {
        {"1600", {KEY_ENTER}, false},     // answered No: Gregorian
        {"1582", {'Y', KEY_ENTER}, true}, // the first year that is asked
        {"1581", {}, true},               // Julian without a question
        {"1500", {}, true},
        {"Mar", {}, false}, // no year: stays clear
    };
    for (const Case& c : cases) {
        SetUp();
        PackedDate date = 0;
        std::vector<int> keys = keys_of(c.typed, {KEY_ENTER, KEY_ENTER});
        keys.insert(keys.end(), c.after_choice.begin(), c.after_choice.end());
        run(&date, DAY_FIRST, keys);
        EXPECT_EQ(date_is_julian(date), c.julian) << c.typed;
        EXPECT_EQ(date_qualifier(date), DATE_EXACT) << c.typed;
    }
}

TEST_F(EditDate, MovingThroughLeavesQualifierAndCalendar) {
    const PackedDate kept = date_make(1600, 5, 1, DATE_APPROX, true) | 0x11u;
    for (bool changed_before : {false, true}) {
        for (int key : {KEY_DOWN, KEY_UP, KEY_ESC, KEY_SHIFT_TAB}) {
            SetUp();
            text_changed = changed_before; // an earlier field of the line set it
            PackedDate date = kept;
            run(&date, DAY_FIRST, {KEY_RIGHT, KEY_RIGHT, key});
            EXPECT_EQ(date, kept) << key;
            EXPECT_EQ(text_changed, changed_before) << key;
            EXPECT_EQ(result, key == KEY_SHIFT_TAB ? KEY_UP : key);
            EXPECT_EQ(screen_text(LINE, COL, DATE_TEXT_LENGTH), ":Approx  1 May 1600(Jln C)");
        }
    }
}

TEST_F(EditDate, EnterOnAnUnchangedDateAsksAgainAndCountsAsAChange) {
    PackedDate date = date_make(1600, 5, 1, DATE_APPROX, true);
    run(&date, DAY_FIRST, {KEY_ENTER, KEY_ENTER, KEY_ENTER});
    EXPECT_EQ(date, date_make(1600, 5, 1, DATE_EXACT, false));
    EXPECT_TRUE(text_changed); // no character typed, but the card changed
}

TEST_F(EditDate, LeavingWithChangedTextReadsItWithoutQuestions) {
    PackedDate date = 0;
    run(&date, DAY_FIRST, keys_of("1900", {KEY_ESC}));
    EXPECT_EQ(result, KEY_ESC);
    EXPECT_EQ(date, date_make(1900, 0, 0, DATE_EXACT, false));

    SetUp();
    date = date_make(1900, 0, 0, DATE_AFTER, true);
    run(&date, DAY_FIRST,
        {KEY_DEL, KEY_DEL, KEY_DEL, KEY_DEL, KEY_DEL, KEY_DEL, KEY_DEL, KEY_DEL, KEY_DEL, KEY_DEL, KEY_DEL,
         KEY_DOWN});
    EXPECT_EQ(result, KEY_DOWN);
    EXPECT_EQ(date, 0u); // erased
    EXPECT_EQ(screen_text(LINE, COL, DATE_TEXT_LENGTH), " Date:  __ ___ ____       ");
}

TEST_F(EditDate, YearAbove2047IsRefusedAndTheRestIsRead) {
    PackedDate date = 0;
    FlowResult shown = run(&date, DAY_FIRST, keys_of("2048", {KEY_ENTER}), true);
    EXPECT_NE(shown.screen.find("Year entered must be less than 2048"), std::string::npos) << shown.screen;

    // The message answered, nothing is left of the date and nothing more is asked.
    SetUp();
    date = 0;
    run(&date, DAY_FIRST, keys_of("2048", {KEY_ENTER, ' '}));
    EXPECT_EQ(result, KEY_ENTER);
    EXPECT_EQ(date, 0u);

    SetUp();
    date = 0;
    run(&date, DAY_FIRST, keys_of("3 May 3000", {KEY_ENTER, ' ', KEY_ENTER}));
    EXPECT_EQ(date, date_make(0, 5, 3, DATE_EXACT, false));
}

TEST_F(EditDate, OwnerBitsAloneStillAskTheQualifier) {
    // An end-of-marriage date with its reason bits set but no date yet.
    PackedDate date = 0x15u;
    run(&date, DAY_FIRST, {KEY_ENTER, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER});
    EXPECT_EQ(date, 0x15u | date_make(0, 0, 0, DATE_AFTER, false));
}

TEST_F(EditDate, TextLongerThanTheFieldIsRefused) {
    PackedDate date = 0;
    vconsole_clear_tones();
    run(&date, DAY_FIRST, keys_of("12 Mar 1821xyz", {KEY_ENTER, KEY_ENTER, KEY_ENTER}));
    EXPECT_EQ(date, date_make(1821, 3, 12, DATE_EXACT, false));
    std::vector<int> tones = vconsole_tones();
    EXPECT_EQ(std::count(tones.begin(), tones.end(), REFUSAL_TONE), 3);
}

TEST_F(EditDate, ImpossibleNumbersAreDroppedNotRefused) {
    PackedDate date = 0;
    run(&date, DAY_FIRST, keys_of("40/13/1900", {KEY_ENTER, KEY_ENTER, KEY_ENTER}));
    // 40 fits only the year (1940); 13 is the day; 1900 finds every part settled.
    EXPECT_EQ(date, date_make(1940, 0, 13, DATE_EXACT, false));
}

} // namespace
