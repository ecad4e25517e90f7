// The sample family the build writes (build/sample/SAMPLE.CRD and .KEY): a
// sound family file pair, and a family worth looking at - four generations
// and more, marriages ended by divorce and by death, an adopted child, aka
// names, occupations, comments, dated and placed births, and charts that
// show them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cards/cards.h"
#include "charts/charts.h"
#include "files/files.h"
#include "firstuse_fixture.h"
#include "links/links.h"
#include "storage/storage.h"
#include "support/family_file.h"
#include "form/form.h"
#include "support/status_checks.h"

using namespace kinfolio;

namespace {

// Checks the sample family file pair that the build produced, working on a copy in a temporary
// folder so the built files stay as they are. SetUp copies and opens the pair, and the fixture's
// tests then read it through the shared session(). The walk over the main cards feeds the
// structural checks and the content counts directly, and the chart test through a lookup by
// primary name. The last test stands outside the fixture: it runs the kinsample program in a
// folder of its own and judges exit codes, messages and the files left behind.
class SampleFamily : public FamilyFileTest {
protected:
    void SetUp() override {
        FamilyFileTest::SetUp();
        for (const char* ext : {".CRD", ".KEY"}) {
            std::string bytes = read_whole_file(build_dir() + "/sample/SAMPLE" + ext);
            ASSERT_FALSE(bytes.empty()) << "the build wrote no sample " << ext;
            tmp.write(std::string("SAMPLE") + ext, bytes);
        }
        int opened = 0;
        // The key list is empty, so an opening that waits for an answer runs out of keys and fails
        // here instead of inside a later test.
        FlowResult r = open_pair("SAMPLE", {}, &opened);
        ASSERT_FALSE(r.keys_ran_out) << "opening the sample asked a question:\n" << r.screen;
        ASSERT_EQ(opened, 1) << r.screen;
        // Taken after opening, so a later comparison covers only what the test itself did.
        stamp_before = session().family.update_stamp;
    }

    // Every main card of the file.
    std::vector<DeskEntry*> all_cards() {
        std::vector<DeskEntry*> cards;
        // Card numbers start at 1 and highest_number is itself included. The raw record is read
        // first, so a number with no readable record, or with a record of another kind, is skipped
        // before card_get is asked for it.
        for (int number = 1; number <= session().family.highest_number; ++number) {
            uint8_t record[CARD_RECORD_SIZE];
            if (card_record_read(session().family, number, record) == nullptr ||
                record_kind(record) != RECORD_MAIN)
                continue;
            DeskEntry* entry = card_get(session().family, number);
            // EXPECT rather than ASSERT, because a googletest ASSERT can't be used in a function
            // that returns a value. The null check below therefore has to keep a failed card out
            // of the list.
            EXPECT_NE(entry, nullptr) << "card " << number;
            if (entry != nullptr) {
                // The caller keeps these pointers while more cards are fetched, so each entry is
                // pinned before it is stored.
                card_pin(entry);
                cards.push_back(entry);
            }
        }
        return cards;
    }

    // The summary of the card whose primary name is `name`.
    CardSummary summary_of(const std::string& name) {
        // Starts zeroed, so a name that matches no card comes back with number 0, which the caller
        // must test. The loop doesn't stop at a match: if two cards shared a primary name, the
        // later card number would win.
        CardSummary summary = {};
        for (DeskEntry* entry : all_cards()) {
            const char* primary = card_name(&entry->card, 0);
            if (primary != nullptr && name == primary)
                card_summary_fill(&entry->card, entry->status, &summary);
        }
        return summary;
    }

    uint32_t stamp_before = 0;
};

TEST_F(SampleFamily, IsASoundPairWithEveryNameIndexed) {
    EXPECT_TRUE(status_ok(check_key_tree(session().family.key_index, 0)));
    EXPECT_TRUE(status_ok(check_free_chain(session().family)));
    EXPECT_TRUE(status_ok(check_event_table(&session().family.event_table)));

    std::vector<DeskEntry*> cards = all_cards();
    ASSERT_GE(cards.size(), 25u);
    // A multiset keeps duplicates, so a name indexed twice fails the comparison just as a missing
    // one does.
    std::multiset<std::string> names, given_first_names;
    for (DeskEntry* entry : cards) {
        int number = card_number(&entry->card);
        EXPECT_TRUE(status_ok(check_card_layout(&entry->card))) << "card " << number;
        EXPECT_TRUE(status_ok(check_link_halves(session().family, number))) << "card " << number;
        // Aka names count as well as the primary one: card 7 with two names adds two entries, both
        // ending in "#7", the form index_walk has to return for the comparison to hold.
        for (int i = 0; i < card_name_count(&entry->card); ++i)
            names.insert(std::string(card_name(&entry->card, i)) + "#" + std::to_string(number));
    }
    std::vector<std::string> index = index_walk(NAME_KEY);
    EXPECT_EQ(std::multiset<std::string>(index.begin(), index.end()), names);
    // For first names only the number of entries is compared, one for each name on each card.
    EXPECT_EQ(index_walk(FIRST_NAME_KEY).size(), names.size());
    EXPECT_TRUE(status_ok(check_desk(session().family)));
}

TEST_F(SampleFamily, HoldsWhatEveryChartAndReportCanShow) {
    std::vector<DeskEntry*> cards = all_cards();
    std::map<int, DeskEntry*> by_number;
    for (DeskEntry* entry : cards) by_number[card_number(&entry->card)] = entry;

    int with_aka = 0, with_occupation = 0, with_comments = 0, adopted = 0, step = 0;
    // Counted per spouse link, not per couple: three marriages recorded on both partners' cards
    // add six. A reason that never occurs reads as 0 through operator[].
    std::map<int, int> end_reasons;
    for (DeskEntry* entry : cards) {
        CardRecord* card = &entry->card;
        char text[64];
        if (card_name_count(card) >= 2) ++with_aka;
        if (card_text(card, CARD_OCCUPATION, text, sizeof text) > 0) ++with_occupation;
        const char* comments = card_comments(card);
        if (comments != nullptr && comments[0] != '\0') ++with_comments;
        for (int i = 0; i < card_spouse_count(card); ++i) {
            SpouseLink link;
            // Stops the test on a failed read, since the link's fields are used right after it.
            ASSERT_EQ(spouse_link_read(card, i, &link), 1);
            EXPECT_NE(date_year(link.marriage_date), 0) << "a marriage without a date";
            end_reasons[spouse_end_reason(&link)]++;
        }
        for (int i = 0; i < card_parent_count(card); ++i) {
            KinLink link;
            ASSERT_EQ(parent_link_read(card, i, &link), 1);
            // Counted per parent link, so a child adopted by two parents on file adds two.
            if (kin_relation(&link) == 1) ++adopted;
            if (kin_relation(&link) == 2) ++step;
        }
        // Every child has its birth dated and placed.
        if (card_parent_count(card) > 0) {
            EXPECT_NE(date_year(card_birth_date(card)), 0) << card_name(card, 0);
            EXPECT_GT(card_text(card, CARD_BIRTH_PLACE, text, sizeof text), 0) << card_name(card, 0);
        }
    }
    EXPECT_GE(with_aka, 5);
    EXPECT_GE(with_occupation, 10);
    EXPECT_GE(with_comments, 5);
    EXPECT_GE(adopted, 1);
    EXPECT_GE(step, 1);
    EXPECT_GE(end_reasons[3], 1) << "a marriage ended by divorce";
    EXPECT_GE(end_reasons[2], 1) << "a marriage ended by death (on the survivor's card)";
    EXPECT_GE(end_reasons[0], 5) << "marriages that last";

    // Generations: the longest line of parents above any card.
    std::map<int, int> memo;
    // A card without parents has depth 1, any other is one more than its deepest parent, so a
    // result of 4 needs a great-grandparent on file. It is a std::function because the lambda
    // calls itself by name.
    std::function<int(int)> depth = [&](int number) -> int {
        auto known = memo.find(number);
        if (known != memo.end()) return known->second;
        // Must be set before the recursion. If A and B were each other's parent, depth(A) would
        // enter B, B would find A's provisional 1 and return 2, and A would end as 3.
        memo[number] = 1; // a loop in the links would end here
        int deepest = 0;
        // at() throws if a parent link leads to a number that is not among the main cards, so such
        // a link fails the test.
        CardRecord* card = &by_number.at(number)->card;
        for (int i = 0; i < card_parent_count(card); ++i) {
            KinLink link;
            if (parent_link_read(card, i, &link) == 1) deepest = std::max(deepest, depth(link.number));
        }
        return memo[number] = deepest + 1;
    };
    int generations = 0;
    for (const auto& [number, entry] : by_number) generations = std::max(generations, depth(number));
    EXPECT_GE(generations, 4);
}

TEST_F(SampleFamily, ChartsShowFourGenerationsAndMore) {
    struct Case {
        const char* person;
        int key;
        std::vector<std::string> shown;
    } cases[] = {
        {"Hollenbeck,Susan Karin",
         KEY_F7,
         {" Ancestors of Hollenbeck,Susan Karin ", "Hollenbeck,Robert Arthur", "Calloway,Ruth Ellen",
          "Hollenbeck,Samuel Josiah", "Marwood,Eliza Jane"}},
        {"Hollenbeck,Josiah Amos",
         KEY_F8,
         {" Descendants of Hollenbeck,Josiah Amos ", "Pryce,Martha Ellen", "Hollenbeck,Samuel Josiah",
          "Hollenbeck,Arthur James", "Hollenbeck,Robert Arthur", "Hollenbeck,Susan Karin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.person);
        CardSummary summary = summary_of(c.person);
        ASSERT_NE(summary.number, 0);
        std::vector<std::string> screens;
        int key = 0;
        // One Escape is the whole script: a chart that wanted a further key would set
        // keys_ran_out. Exactly one recorded screen is required before screens[0] is read.
        FlowResult r = run_flow_watching([&] { key = show_family_chart(session(), &summary, c.key); },
                                         {KEY_ESC}, &screens);
        ASSERT_FALSE(r.keys_ran_out) << r.screen;
        ASSERT_EQ(screens.size(), 1u);
        for (const std::string& text : c.shown)
            EXPECT_NE(screens[0].find(text), std::string::npos) << text << "\n" << screens[0];
        EXPECT_EQ(screens[0].find("Chart too large"), std::string::npos);
    }
    // Looking changes nothing.
    EXPECT_FALSE(desk_has_changes(session().family));
    // Compared with the stamp from SetUp, so an update that left no pending change on the desk
    // would still be noticed.
    EXPECT_EQ(session().family.update_stamp, stamp_before);
}

TEST(SampleWriter, RefusesBadArgumentsAndReplacesOnlyWhenWhole) {
    TempDir dir;
    // No arguments at all gives 2; a missing folder, a 44-letter stem and a stem with a slash each
    // give 1. All of them must also explain themselves on standard error.
    struct Case {
        std::string args;
        int exit_code;
    } cases[] = {
        {"", 2},
        {shell_quote(dir.path() + "/missing"), 1},
        {shell_quote(dir.path()) + " " + std::string(44, 'N'), 1},
        {shell_quote(dir.path()) + " a/b", 1},
    };
    for (const Case& c : cases) {
        CommandResult r = run_command(built_program("kinsample") + " " + c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.args << "\n" << r.err;
        EXPECT_NE(r.err, "") << c.args;
    }
    EXPECT_FALSE(dir.exists("SAMPLE.CRD"));

    // Written twice under another stem: the second run replaces the pair
    // with the same family, and leaves nothing else behind.
    for (int round = 0; round < 2; ++round) {
        CommandResult r = run_command(built_program("kinsample") + " " + shell_quote(dir.path()) + " FAMILY");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.out.find("FAMILY.CRD and FAMILY.KEY"), std::string::npos) << r.out;
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so the names are sorted before the exact comparison.
    std::sort(left.begin(), left.end());
    // The refused runs used this same folder, so a file left by one of them would show up here
    // too.
    EXPECT_EQ(left, (std::vector<std::string>{"FAMILY.CRD", "FAMILY.KEY"}));
    // Only the sizes are compared, so the two files may differ in their bytes.
    EXPECT_EQ(dir.read("FAMILY.CRD").size(), read_whole_file(build_dir() + "/sample/SAMPLE.CRD").size());
}

} // namespace
