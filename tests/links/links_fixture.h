// The common ground of the relationship tests: the family file ground with a
// pair created in the temporary data directory (the data and index
// directories name it), cards made through the program's own functions, the
// question window as the card form opens it, and helpers that read the links
// of a card back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "form/form.h"
#include "links/links.h"
#include "support/family_file.h"
#include "support/status_checks.h"

using namespace kinfolio;

// One card of a fixture family.
struct Person {
    std::vector<std::string> names; // primary first, stored form "Smith,John "
    int sex = SEX_NOT_GIVEN;
    int birth_year = 0; // 0 = no birth date
};

class LinksTest : public FamilyFileTest {
public:
    LinksTest() {
        ground.place = FAMILY_IN_DATA_DIR;
        ground.stem = "FAM";
    }

    // Drops the pair open now and creates a new empty one, so that one test
    // can build the same family again.
    void fresh_pair() {
        if (session().family.pair_is_open) forget_pair();
        create_next_pair();
        text_changed = false;
        session().family.current_card = nullptr;
    }

    // Runs fn answering `keys` and gives the screen when it waits for the
    // next key (a message, a question); the flow is abandoned there.
    // The flow is then left with ESC as a user would leave it (each ESC ends a
    // message or a question, or backs out of a dialogue), so that nothing it
    // holds is abandoned half-way.
    static std::string screen_at_key(const std::function<void()>& fn, const std::vector<int>& keys) {
        std::vector<int> leaving = keys;
        leaving.insert(leaving.end(), 16, KEY_ESC);
        std::vector<std::string> screens;
        FlowResult r = run_flow_watching(fn, leaving, &screens);
        EXPECT_GT(screens.size(), keys.size()) << "the flow ended before it waited: " << r.screen;
        EXPECT_FALSE(r.keys_ran_out) << "ESC did not leave the flow: " << r.screen;
        message_box_level = 0;
        while (window_top > 0) close_window();
        return screens.size() > keys.size() ? screens[keys.size()] : r.screen;
    }

    // A new card on the desk with the person's names, sex and birth year, its
    // names indexed as the creation dialogue does. Returns its number.
    static int add_person(const Person& person) {
        DeskEntry* entry = new_card(person.names);
        if (!entry) return 0;
        card_set_sex(&entry->card, person.sex);
        if (person.birth_year)
            card_set_birth_date(&entry->card, date_make(person.birth_year, 0, 0, DATE_EXACT, false));
        card_set_text(&entry->card, CARD_BIRTH_PLACE, "Springfield");
        int number = card_number(&entry->card);
        index_and_desk(entry, person.names);
        return number;
    }

    // Which list a raw link goes into.
    enum RawList { RAW_SPOUSE = SPOUSES, RAW_PARENT = PARENTS, RAW_CHILD = CHILDREN };

    // Appends a link naming `number` to one list of the card, on this card
    // only (a one-sided or damaged link, as a damaged file may hold one).
    static void add_raw_link(int owner, RawList list, int number) {
        DeskEntry* entry = take(owner);
        ASSERT_NE(entry, nullptr);
        append_link(entry, LinkList(list), number);
        if (entry->status != CARD_NEW) entry->status = CARD_CHANGED;
    }

    // Files every changed card quietly; the result of file_cards.
    static Status file_all() { return file_quietly(); }

    // Closes the pair as the Files menu does and opens it again.
    void reopen() {
        close_pair();
        if (HasFatalFailure()) return;
        int opened = -1;
        FlowResult r = open_pair(stem.c_str(), {}, &opened);
        ASSERT_FALSE(r.keys_ran_out) << r.screen;
        ASSERT_EQ(opened, 1);
    }

    // The card in memory (read for looking when it is not).
    static DeskEntry* card(int number) {
        DeskEntry* entry = nullptr;
        FlowResult r = run_flow([&] { entry = card_get(session().family, number); }, {});
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        return entry;
    }
    static DeskEntry* take(int number) {
        DeskEntry* entry = nullptr;
        FlowResult r = run_flow([&] { entry = desk_take(session().family, number); }, {});
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        return entry;
    }

    // The links of a card as text: "S3 P5/0 C7/1" (spouse 3, parent 5 with
    // relation 0, child 7 with relation 1), in list order.
    static std::string links_of(int number) {
        DeskEntry* entry = card(number);
        if (!entry) return "?";
        std::string text;
        SpouseLink s;
        KinLink k;
        for (int i = 0; i < card_spouse_count(&entry->card); i++)
            if (spouse_link_read(&entry->card, i, &s)) text += " S" + std::to_string(s.spouse);
        for (int i = 0; i < card_parent_count(&entry->card); i++)
            if (parent_link_read(&entry->card, i, &k))
                text += " P" + std::to_string(k.number) + "/" + std::to_string(kin_relation(&k));
        for (int i = 0; i < card_child_count(&entry->card); i++)
            if (child_link_read(&entry->card, i, &k))
                text += " C" + std::to_string(k.number) + "/" + std::to_string(kin_relation(&k));
        return text.empty() ? "" : text.substr(1);
    }

    // The bytes of a card's links (spouses, parents, children), as stored.
    static std::string link_bytes(int number) {
        DeskEntry* entry = card(number);
        if (!entry) return "?";
        int from = spouse_link_offset(&entry->card, 0);
        int to = comments_offset(&entry->card);
        return std::string(reinterpret_cast<const char*>(entry->card.bytes + CARD_HEAD_SIZE + from),
                           size_t(to - from));
    }

    static SpouseLink spouse_link(int number, int i) {
        SpouseLink link = {};
        DeskEntry* entry = card(number);
        if (entry) { EXPECT_TRUE(spouse_link_read(&entry->card, i, &link)); }
        return link;
    }

    static uint8_t status_of(int number) {
        DeskEntry* entry = desk_find(session().family, number);
        if (!entry) entry = cache_find(session().family, number);
        return entry ? entry->status : 0;
    }

    // The numbers of the main cards of the file (expansion and deleted
    // records left out).
    static std::vector<int> main_cards() {
        std::vector<int> numbers;
        FlowResult r = run_flow(
            [&] {
                CardSummary summary;
                for (int n = 1; n <= session().family.highest_number; n++)
                    if (card_summary(session().family, n, &summary) == 1) numbers.push_back(n);
            },
            {});
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        return numbers;
    }

    // Every card of the file holds both halves of each of its links, and its
    // layout is sound.
    static void expect_halves_sound(const std::string& where) {
        for (int n : main_cards()) {
            Status sound;
            FlowResult r = run_flow([&] { sound = check_link_halves(session().family, n); }, {});
            ASSERT_FALSE(r.keys_ran_out) << where << r.screen;
            EXPECT_TRUE(status_ok(sound)) << where;
            DeskEntry* entry = card(n);
            ASSERT_NE(entry, nullptr);
            EXPECT_TRUE(status_ok(check_card_layout(&entry->card))) << where << ": card " << n;
        }
    }

    // Runs fn with the question window open as the card form opens it, the
    // current card set to `current`.
    static FlowResult in_window(int current, const std::function<void()>& fn, const std::vector<int>& keys) {
        return run_flow(
            [&] {
                session().family.current_card = desk_take(session().family, current);
                ASSERT_NE(session().family.current_card, nullptr);
                open_window(MEMBER_WINDOW);
                fn();
                close_window();
            },
            keys);
    }

    // The keys of a marriage dialogue with cards of one name each: a typed
    // marriage date (or none), a place, and the reason chosen by its number
    // key ('1' Still Married ... '5' Other) with its date.
    static std::vector<int> marriage_keys(const std::string& date, const std::string& place, int reason_key,
                                          const std::string& end_date = "") {
        std::vector<int> keys;
        for (char c : date) keys.push_back(uint8_t(c));
        keys.push_back(KEY_ENTER);
        if (!date.empty()) {
            keys.push_back(KEY_ENTER); // qualifier: Exact
            keys.push_back(KEY_ENTER); // Julian calender? No
        }
        for (char c : place) keys.push_back(uint8_t(c));
        keys.push_back(KEY_ENTER);
        keys.push_back(reason_key);
        keys.push_back(KEY_ENTER);
        if (reason_key != '1') {
            for (char c : end_date) keys.push_back(uint8_t(c));
            keys.push_back(KEY_ENTER);
            if (!end_date.empty()) {
                keys.push_back(KEY_ENTER);
                keys.push_back(KEY_ENTER);
            }
        }
        return keys;
    }

    static std::vector<int> keys_of(const std::string& text) {
        std::vector<int> keys;
        for (char c : text) keys.push_back(uint8_t(c));
        return keys;
    }

    static std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};
