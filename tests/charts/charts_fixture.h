// The common ground of the chart tests: the family file ground with the pair
// "FAMILY" created in the temporary data directory (the data and index
// directories name it), people made through the program's own card
// functions, and their links written on both cards (or on one card only, as
// a damaged file may hold them).
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "charts/charts.h"
#include "form/form.h"
#include "support/family_file.h"

using namespace kinfolio;

class ChartsTest : public FamilyFileTest {
public:
    ChartsTest() {
        ground.place = FAMILY_IN_DATA_DIR;
        ground.stem = "FAMILY";
    }

    void SetUp() override {
        FamilyFileTest::SetUp();
        session().family.current_card = nullptr;
    }

    void TearDown() override {
        free_chart_tree(tree());
        FamilyFileTest::TearDown();
    }

    // A new card on the desk with one name ("Smith,John"), birth and death
    // years (0 = none). Returns its number.
    static int person(const std::string& name, int born = 0, int died = 0) {
        DeskEntry* entry = new_card({name});
        if (!entry) return 0;
        if (born) card_set_birth_date(&entry->card, date_make(born, 0, 0, DATE_EXACT, false));
        if (died) card_set_death_date(&entry->card, date_make(died, 0, 0, DATE_EXACT, false));
        int number = card_number(&entry->card);
        index_and_desk(entry, {name});
        return number;
    }

    // Appends one link naming `number` (with a KinLink relation) to a list of
    // the owner's card, on that card only.
    static void raw_link(int owner, LinkList list, int number, int relation = 0) {
        DeskEntry* entry = nullptr;
        FlowResult r = run_flow([&] { entry = desk_take(session().family, owner); }, {});
        ASSERT_FALSE(r.keys_ran_out) << r.screen;
        ASSERT_NE(entry, nullptr);
        append_link(entry, list, number, relation);
        if (entry->status != CARD_NEW) entry->status = CARD_CHANGED;
    }

    // Both halves of a parent and child link.
    static void parent_of(int child, int parent, int relation = 0) {
        raw_link(child, PARENTS, parent, relation);
        raw_link(parent, CHILDREN, child, relation);
    }
    static void married(int a, int b) {
        raw_link(a, SPOUSES, b);
        raw_link(b, SPOUSES, a);
    }

    static CardSummary summary_of(int number) {
        CardSummary summary = {};
        FlowResult r = run_flow([&] { EXPECT_EQ(card_summary(session().family, number, &summary), 1); }, {});
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        return summary;
    }

    // The tree the tests build and look at.
    static ChartTree& tree() {
        static ChartTree built;
        return built;
    }

    // Builds the tree of `kind` for the subject with the screen's parameters
    // of that kind, and prunes it. The build's result.
    static int build(int subject, int kind, int generations, bool bloodline = false,
                     const std::vector<int>& keys = {}) {
        CardSummary s = summary_of(subject);
        session().chart.name_width = kind == CHART_PARENTS ? 24 : 30;
        session().chart.generations = generations;
        session().chart.box_height = session().chart.stub_height = 2;
        session().chart.collect_report_cards = false;
        int result = 0;
        FlowResult r = run_flow(
            [&] {
                chart_tree_start(session(), tree(), &s);
                tree().lowest_generation_left = 4;
                result = build_chart_tree(session(), tree(), &tree().root, generations, kind, bloodline);
                if (result == 0) prune_repeated_people(session(), tree());
            },
            keys);
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        char why[120];
        EXPECT_EQ(check_chart_tree(tree(), why, sizeof why), 1) << why;
        return result;
    }

    // The tree as text: each node "number(link count)[children]", for checks
    // of shape, e.g. "1(2)[2(0) 3(1)[4(0)]]".
    static std::string shape(const ChartNode* node) {
        std::string text =
            std::to_string(node->summary.number) + "(" + std::to_string(node->link_count) + ")";
        if (node->first_linked) {
            text += "[";
            for (const ChartNode* p = node->first_linked; p; p = p->next_sibling)
                text += (p == node->first_linked ? "" : " ") + shape(p);
            text += "]";
        }
        return text;
    }

    // The raw screen rows (code page 437 bytes) as each key of a flow was
    // read, joined by "\n" (one entry a key).
    static std::vector<std::string>& key_screens() {
        static std::vector<std::string> screens;
        return screens;
    }
    static void note_screen(int) {
        std::string rows;
        for (int r = 0; r < 25; r++) rows += vconsole_row(r) + "\n";
        key_screens().push_back(rows);
    }
    // Runs fn with the keys, noting the screen at each key.
    static FlowResult run_noting(const std::function<void()>& fn, const std::vector<int>& keys) {
        key_screens().clear();
        vconsole_set_key_observer(note_screen);
        FlowResult r = run_flow(fn, keys);
        vconsole_set_key_observer(nullptr);
        return r;
    }
    // Chart line `line` (screen row line + 1, inner columns 1-77) of a noted
    // screen, trailing blanks removed.
    static std::string chart_line(const std::string& screen, int line) {
        size_t at = 0;
        for (int r = 0; r < line + 1; r++) at = screen.find('\n', at) + 1;
        std::string row = screen.substr(at + 1, SCREEN_CHART_WIDTH);
        row.erase(row.find_last_not_of(' ') + 1);
        return row;
    }
    static bool shows(const std::string& screen, const std::string& text) {
        return screen.find(text) != std::string::npos;
    }

    // Runs the family chart of the subject with the keys; the screens at
    // each key go into *screens when given. The subject summary after.
    static CardSummary run_chart(int subject, int first_key, const std::vector<int>& keys, int* result,
                                 std::vector<std::string>* screens = nullptr) {
        CardSummary s = summary_of(subject);
        vconsole_clear_tones();
        FlowResult r = run_noting([&] { *result = show_family_chart(session(), &s, first_key); }, keys);
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(r.keys_left, 0u);
        if (screens) *screens = key_screens();
        return s;
    }
};
