// Memory pressure: with a small budget the program gives up cached cards, then
// unchanged desk cards, then files the changed ones and gives them up too,
// before anything fails; it ends only when nothing is left to give up, and no
// change is lost on the way.

#include "memory_fixture.h"

#include <cstdio>

#include "form/form.h"

namespace {

const char NEED_MORE[] = "Need more memory, Removing unchanged cards from desk";
const char SAVING[] = "Saving changed cards, Removing some from desk";

// The marker the occupation of the n-th card gets.
std::string marker(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "Occ%03d", n);
    return text;
}

// From the search menu: the number list from card `number`, that card into
// the form, Sex M and the occupation `occupation`, then ESC back to the menu.
std::vector<int> edit_card_keys(int number, const std::string& occupation) {
    return keys_of({{KEY_F4},
                    typed(std::to_string(number)),
                    {KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, 'M', KEY_ENTER},
                    typed(occupation),
                    {KEY_ENTER, KEY_ESC}});
}

// The program on 300 cards with the budget of a small machine: the number list
// scrolled and a card peeked at, every seventh card edited, the ancestor and
// descendant charts, and every card printed into a text file. Nothing ends the
// program, the automatic filing runs, a card that left memory has its change
// on disk, and after the exit every change is there, every card is whole and
// the index finds them all.
TEST_F(MemoryTest, ASmallBudgetRunsListsCardsChartsAndPrintingAndKeepsEveryChange) {
    constexpr int CARDS = 300;
    build_family(CARDS, 31);
    std::vector<int> edited;
    for (int n = 1; n <= CARDS; n += 7) edited.push_back(n);

    std::vector<int> keys = {KEY_F2, KEY_F4, '1', KEY_ENTER};
    keys.insert(keys.end(), 200, KEY_DOWN);
    keys = keys_of({keys, {KEY_F9, KEY_ENTER, KEY_ESC}});
    for (int n : edited) keys = keys_of({keys, edit_card_keys(family_card(n), marker(n))});
    keys = keys_of({keys, edit_card_keys(family_card(1), marker(1))});
    keys = keys_of({keys,
                    {KEY_F7, KEY_RIGHT, KEY_DOWN, KEY_ESC, KEY_F8, KEY_ESC, KEY_ESC},
                    {KEY_F3, KEY_F2, KEY_F2, KEY_ENTER, KEY_ENTER, KEY_F4, '3', KEY_ENTER, KEY_ENTER},
                    {'2', KEY_ENTER},
                    typed("cards.txt"),
                    {KEY_ENTER, '1', KEY_ENTER}}); // no key after it: ESC would cancel the output
    mem_set_budget(40000);
    std::vector<std::string> screens, boxes;
    FlowResult r = run_program(keys, &screens, &boxes);
    ASSERT_FALSE(r.exited) << r.screen;
    ASSERT_TRUE(r.keys_ran_out);
    EXPECT_EQ(r.keys_left, 0u);
    EXPECT_NE(r.screen.find("F2 - Select Block of Cards"), std::string::npos) << r.screen;
    EXPECT_EQ(first_screen_showing(screens, "Out of Memory"), "");
    EXPECT_EQ(first_screen_showing(screens, "Program aborted"), "");
    EXPECT_TRUE(any_screen_shows(screens, "PEEK at Card: " + family_name(201)));
    EXPECT_TRUE(any_screen_shows(screens, "Ancestors of " + family_name(1)));
    EXPECT_TRUE(any_screen_shows(boxes, NEED_MORE));
    EXPECT_TRUE(any_screen_shows(boxes, SAVING));
    EXPECT_FALSE(any_screen_shows(boxes, "Out of Memory"));

    // Every card was printed, each under its name tab.
    std::string printed = tmp.read("cards.txt");
    for (int n = 1; n <= CARDS; n++)
        EXPECT_NE(printed.find("\n" + family_name(n) + " \xB3"), std::string::npos) << n;

    // A change that is no longer in memory is on disk already.
    int on_disk = 0;
    for (int n : edited) {
        DeskEntry* entry = desk_find(session().family, family_card(n));
        if (entry != nullptr && entry->status == CARD_CHANGED) continue;
        EXPECT_NE(record_on_disk("FAM", family_card(n)).find(marker(n)), std::string::npos) << n;
        on_disk++;
    }
    EXPECT_GT(on_disk, 0);

    // The way out files the rest.
    FlowResult out = run_flow([] { abort_program(nullptr); }, {KEY_ENTER}); // the filing window's key
    ASSERT_TRUE(out.exited) << out.screen;
    EXPECT_EQ(out.exit_code, 0);
    desk_clear(session().family);
    mem_set_budget(size_t(64) << 20);
    open_family();
    for (int n = 1; n <= CARDS; n++) {
        DeskEntry* entry = nullptr;
        run_flow([&] { entry = card_get(session().family, family_card(n)); }, {});
        ASSERT_NE(entry, nullptr) << n;
        EXPECT_EQ(names_of(entry), family_name(n));
        bool was_edited = (n - 1) % 7 == 0;
        EXPECT_EQ(record_on_disk("FAM", family_card(n)).find(marker(n)) != std::string::npos, was_edited)
            << n;
    }
    EXPECT_EQ(index_walk(0).size(), size_t(CARDS));
    EXPECT_EQ(index_walk(1).size(), size_t(CARDS));
}

} // namespace

namespace {

// A window of 60 x 15 cells: 1800 bytes of saved cells.
constexpr ScreenRect WINDOW = {10, 5, 69, 19};

// How the cards in memory stand when the window is asked for.
struct Holding {
    const char* name;
    int cached;     // cards read for looking (the cache), after the desk cards
    int on_desk;    // cards taken onto the desk, the first in slot 0
    bool changed;   // the desk cards are changed (a birth year of their own)
    bool pin_last;  // the last desk card is pinned, as a card an operation holds
    bool opens;     // the window can be had
    bool need_more; // "Need more memory ..." is shown
    bool saving;    // "Saving changed cards ..." is shown
    int desk_after; // desk cards left (-1: not checked, the program ended)
};

// The birth year the k-th desk card gets when it is changed.
int changed_year(int k) {
    return 1700 + k;
}

} // namespace

// The storage of a window comes from the same memory as the cards: the cache
// gives way silently, then unchanged desk cards with a message, then the
// changed ones once filed; slot 0 and a pinned card stay. Only when nothing can
// go does the program end, and then too every change is on disk.
TEST_F(MemoryTest, WindowStorageGivesUpCardsBeforeTheProgramEnds) {
    build_family(40, 0);
    const Holding CASES[] = {
        {"cache only", 20, 0, false, false, true, false, false, 0},
        {"unchanged desk cards", 1, 10, false, true, true, true, false, 2},
        {"changed desk cards", 0, 10, true, true, true, true, true, 2},
        {"nothing to give up", 0, 1, true, false, false, true, true, -1},
    };
    for (const Holding& c : CASES) {
        SCOPED_TRACE(c.name);
        mem_set_budget(size_t(1) << 20);
        open_family();
        std::vector<DeskEntry*> held;
        run_flow(
            [&] {
                for (int k = 1; k <= c.on_desk; k++) {
                    DeskEntry* entry = desk_take(session().family, family_card(k));
                    ASSERT_NE(entry, nullptr);
                    if (c.changed) {
                        card_set_birth_date(&entry->card,
                                            date_make(changed_year(k), 0, 0, DATE_EXACT, false));
                        card_mark_changed(entry);
                    }
                    held.push_back(entry);
                }
                for (int k = 1; k <= c.cached; k++)
                    ASSERT_NE(card_get(session().family, family_card(c.on_desk + k)), nullptr);
            },
            {});
        ASSERT_EQ(session().family.desk_count, c.on_desk);
        if (c.pin_last) card_pin(held.back());
        int last_card = c.on_desk > 0 ? card_number(&held.back()->card) : 0;
        int most_recent = c.cached > 0 ? family_card(c.on_desk + c.cached) : 0;
        int least_recent = c.cached > 0 ? family_card(c.on_desk + 1) : 0;

        // The budget is spent but for less than the window needs.
        void* filler = mem_alloc(mem_available() - 100);
        ASSERT_NE(filler, nullptr);
        std::vector<std::string> screens;
        FlowResult r =
            run_flow_watching([] { open_window(WINDOW); }, std::vector<int>(4, KEY_ENTER), &screens);
        mem_free(filler);
        EXPECT_EQ(any_screen_shows(screens, NEED_MORE), c.need_more);
        EXPECT_EQ(any_screen_shows(screens, SAVING), c.saving);
        if (c.opens) {
            EXPECT_FALSE(r.exited) << r.screen;
            EXPECT_EQ(window_top, 1);
            EXPECT_FALSE(any_screen_shows(screens, "Out of Memory"));
            EXPECT_EQ(session().family.desk_count, c.desk_after);
            if (c.on_desk > 0) {
                EXPECT_EQ(session().family.desk[0], held.front()); // slot 0 stays
            }
            if (c.pin_last) { EXPECT_NE(desk_find(session().family, last_card), nullptr); }
            if (c.need_more) {
                EXPECT_EQ(session().family.cache_count, 0); // the cache went first
            }
            if (c.cached > 0 && !c.need_more) {
                // Only what the window needed went, least recently used first.
                EXPECT_NE(cache_find(session().family, most_recent), nullptr);
                EXPECT_EQ(cache_find(session().family, least_recent), nullptr);
                EXPECT_GT(session().family.cache_count, c.cached / 2);
            }
            while (window_top > 0) close_window();
            if (c.pin_last && desk_find(session().family, last_card) != nullptr)
                card_unpin(desk_find(session().family, last_card));
        } else {
            EXPECT_TRUE(any_screen_shows(screens, "Can't create new window Out of Memory "));
            EXPECT_TRUE(r.exited);
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_TRUE(any_screen_shows(screens, "Program aborted   Can't create new window"));
        }
        // Every change reached the file: dropped unfiled and read again, the
        // cards hold it.
        forget_pair();
        open_family();
        for (int k = 1; c.changed && k <= c.on_desk; k++) {
            DeskEntry* entry = nullptr;
            run_flow([&] { entry = card_get(session().family, family_card(k)); }, {});
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(date_year(card_birth_date(&entry->card)), changed_year(k)) << k;
        }
        forget_pair();
    }
}
