// The ground of the index, card and worksheet printing tests: the family file
// "FAM" open in the working directory with a small family, the Reports menu
// window open, a fresh print channel and the built-in printer settings (no
// setup file, 11-inch paper at 6 lines per inch: 66-line pages, no form feed).
//
// The family (card 3 is deleted after filing, so the file has a hole):
//   1  Smith,John       1850 - 1920
//   2  Brown,Mary Ann   1855 -       also named Smith,Mary Ann
//   3  (deleted)
//   4  Jones,Al         no dates
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "form/form.h"
#include "reports/reports.h"
#include "support/family_file.h"
#include "support/status_checks.h"

using namespace kinfolio;

class PrintJobTest : public FamilyFileTest {
protected:
    PrintJobTest() { ground = quiet_pair_ground(FAMILY_IN_WORKING_DIR); }

    void SetUp() override {
        FamilyFileTest::SetUp();
        print_channel_reset();
        report_list_clear(session().family.report_list);
        john = add_card({"Smith,John "});
        mary = add_card({"Brown,Mary Ann", "Smith,Mary Ann"});
        DeskEntry* zoe = add_card({"Adams,Zoe "});
        al = add_card({"Jones,Al "});
        ASSERT_NE(al, nullptr);
        card_set_birth_date(&john->card, date_make(1850, 0, 0, 0, false));
        card_set_death_date(&john->card, date_make(1920, 0, 0, 0, false));
        card_set_birth_date(&mary->card, date_make(1855, 0, 0, 0, false));
        ASSERT_TRUE(status_ok(file_quietly()));
        FlowResult r = run_flow([&] { ASSERT_TRUE(status_ok(card_delete(session().family, zoe))); }, {});
        ASSERT_FALSE(r.keys_ran_out) << r.screen;
        open_window(ScreenRect{18, 4, 74, 22});
    }

    void TearDown() override {
        FamilyFileTest::TearDown();
        print_channel_reset();
    }

    // Gives the card a comment text (the card stays on the desk, changed).
    static void set_comment(DeskEntry* entry, const std::string& text) {
        int at = comments_offset(&entry->card);
        ASSERT_TRUE(card_area_resize(entry, at, int(text.size())).is_ok());
        std::memcpy(entry->card.bytes + CARD_HEAD_SIZE + at, text.data(), text.size());
        ASSERT_TRUE(status_ok(check_card_layout(&entry->card)));
    }

    // Runs fn until the flow waits for a key after `keys` (a print job polls
    // the keyboard, so no key may follow the job in the script: the flow ends
    // at the next question); every key must have been read.
    static FlowResult run_job(const std::function<void()>& fn, const std::vector<int>& keys,
                              std::vector<std::string>* screens = nullptr) {
        std::vector<std::string> seen;
        FlowResult r = run_flow_watching(fn, keys, &seen);
        EXPECT_TRUE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(r.keys_left, 0u) << r.screen;
        if (screens != nullptr) *screens = seen;
        return r;
    }

    // The lines of a text file job's output: split at CR LF; a lone LF (or a
    // missing CR) is kept in the line so that it shows.
    std::vector<std::string> file_lines(const std::string& name) const {
        std::string bytes = tmp.read(name);
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t at; (at = bytes.find("\r\n", start)) != std::string::npos; start = at + 2)
            lines.push_back(bytes.substr(start, at - start));
        if (start < bytes.size()) lines.push_back(bytes.substr(start) + "<no line end>");
        return lines;
    }

    DeskEntry* john = nullptr;
    DeskEntry* mary = nullptr;
    DeskEntry* al = nullptr;
};

// The keys of the destination dialogue for a new text file without
// translation; with the starting page number question first when `paged`.
inline std::vector<int> to_text_file(const std::string& name, bool paged) {
    std::vector<int> keys = {'2', KEY_ENTER};
    if (paged) keys.push_back(KEY_ENTER);
    keys.insert(keys.end(), name.begin(), name.end());
    keys.insert(keys.end(), {KEY_ENTER, '1', KEY_ENTER});
    return keys;
}

const std::string RULE(79, '\xC4'); // a rule line of an 80-character job
