// The file and card setup: the event table operations and their invariants,
// the dialogue for one entry, the setup screen's keys with their limits, a
// data file used as a template, and the new file made with the table.

#include "setup_fixture.h"
#include "form/form.h"
#include "support/status_checks.h"

using namespace kinfolio;

namespace {

class FileCardSetupTest : public SetupTest {
protected:
    // Runs the setup in the Utilities menu's window; it must run to its end.
    FlowResult run_card_setup(const std::vector<int>& keys, int expected_result,
                              std::vector<std::string>* screens = nullptr) {
        int result = -1;
        std::vector<std::string> seen;
        FlowResult r = run_flow_watching(
            [&] {
                open_window({MENU_WINDOW_LEFT, MENU_WINDOW_TOP, MENU_WINDOW_RIGHT, MENU_WINDOW_BOTTOM});
                result = file_card_setup(session());
                close_window();
            },
            keys, screens ? screens : &seen);
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(r.keys_left, 0u) << r.screen;
        EXPECT_EQ(result, expected_result) << r.screen;
        EXPECT_EQ(window_top, 0);
        return r;
    }

    // The labels of the entries in use, in order.
    static std::vector<std::string> labels() {
        std::vector<std::string> out;
        for (int i = 0; i < event_count(&session().family.event_table); i++)
            out.push_back(session().family.event_table.defs[i].label);
        return out;
    }

    // (type, role) of the entries in use.
    static std::vector<std::pair<int, int>> kinds() {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < event_count(&session().family.event_table); i++)
            out.push_back(
                {session().family.event_table.defs[i].type, session().family.event_table.defs[i].role});
        return out;
    }

    static void expect_sound_table() {
        EXPECT_TRUE(status_ok(check_event_table(&session().family.event_table)));
    }

    // A table of 19 events: the default six and thirteen more date events.
    static void fill_table() {
        for (int i = 6; i < EVENT_LIMIT; i++) {
            insert_event_def(session(), i);
            snprintf(session().family.event_table.defs[i].label,
                     sizeof session().family.event_table.defs[i].label, "Ev%-5d", i);
        }
        ASSERT_EQ(event_count(&session().family.event_table), EVENT_LIMIT);
    }
};

using Kinds = std::vector<std::pair<int, int>>;

// Deleting Chrstn from the default table: Burial takes its role and the event
// block of new cards shrinks from 84 to 55 bytes.
TEST_F(FileCardSetupTest, DeletingAnEventPullsTheHigherRolesDown) {
    delete_event_def(session(), 2);
    expect_sound_table();
    EXPECT_EQ(labels(), (std::vector<std::string>{"Married", "Birth  ", "Death  ", "Burial ", "Source "}));
    EXPECT_EQ(kinds(), (Kinds{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {2, 0}}));
    EXPECT_EQ(session().family.event_table.counts[0], 4);
    EXPECT_EQ(session().family.event_table.defs[5].label[0], '\0'); // the freed entry is blank
    compute_event_layout(session().family);
    EXPECT_EQ(session().family.event_block_size, 55);
    EXPECT_EQ(session().family.event_offset[4], 29); // Source after the one date slot left
}

// A sequence of operations, the invariants checked after each.
TEST_F(FileCardSetupTest, OperationsKeepTheInvariants) {
    insert_event_def(session(), 1); // a date event in front of Birth: the next date role, 5
    EXPECT_EQ(kinds(), (Kinds{{0, 0}, {0, 5}, {0, 1}, {0, 3}, {0, 2}, {0, 4}, {2, 0}}));
    expect_sound_table();
    insert_event_def(session(), 7); // at the end
    EXPECT_EQ(session().family.event_table.defs[7].role, 6);
    EXPECT_EQ(session().family.event_table.counts[0], 7);
    expect_sound_table();
    delete_event_def(session(), 3); // Chrstn, role 3: roles 4, 5, 6 move down
    EXPECT_EQ(kinds(), (Kinds{{0, 0}, {0, 4}, {0, 1}, {0, 2}, {0, 3}, {2, 0}, {0, 5}}));
    expect_sound_table();
    delete_event_def(session(), 5); // Source: the text group becomes empty
    EXPECT_EQ(session().family.event_table.counts[1], 0);
    expect_sound_table();
    EXPECT_FALSE(event_def_deletable(session(), 0));
    EXPECT_FALSE(event_def_deletable(session(), 2)); // Birth
    EXPECT_TRUE(event_def_deletable(session(), 1));
}

TEST_F(FileCardSetupTest, EventTextIsTheLabelAndTheTypeText) {
    char text[80];
    event_def_text(session(), 1, text, sizeof text);
    EXPECT_STREQ(text, "Birth   Date: 31 Jan 1987  Place:__________________");
    event_def_text(session(), 5, text, sizeof text);
    EXPECT_STREQ(text, "Source  :_________________________");
}

// The dialogue for one entry: relabelling, the type with its group change,
// the fixed events limited to the date types.
TEST_F(FileCardSetupTest, EditingOneEntry) {
    struct Case {
        const char* what;
        int entry;
        std::vector<int> keys;
        std::string label;
        Kinds expected;
        int dates, texts;
    };
    const Case cases[] = {
        {"Source to a date: role 5, after Burial",
         5,
         {KEY_ENTER, '1', KEY_ENTER},
         "Source ",
         {{0, 0}, {0, 1}, {0, 3}, {0, 2}, {0, 4}, {0, 5}},
         6,
         0},
        {"Chrstn to text: Burial moves down",
         2,
         {KEY_ENTER, '3', KEY_ENTER},
         "Chrstn ",
         {{0, 0}, {0, 1}, {2, 1}, {0, 2}, {0, 3}, {2, 0}},
         4,
         2},
        {"birth month first keeps role 1",
         1,
         {KEY_ENTER, KEY_DOWN, KEY_ENTER},
         "Birth  ",
         {{0, 0}, {1, 1}, {0, 3}, {0, 2}, {0, 4}, {2, 0}},
         5,
         1},
        {"relabel",
         2,
         keys_of({typed("Bapt"), {KEY_DEL, KEY_DEL, KEY_DEL, KEY_ENTER, KEY_ENTER}}),
         "Bapt   ",
         {{0, 0}, {0, 1}, {0, 3}, {0, 2}, {0, 4}, {2, 0}},
         5,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        event_table_default(&session().family.event_table);
        std::vector<std::string> screens;
        FlowResult r = run_flow_watching([&] { edit_event_def(session(), c.entry); }, c.keys, &screens);
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(window_top, 0);
        EXPECT_EQ(session().family.event_table.defs[c.entry].label, c.label);
        EXPECT_EQ(kinds(), c.expected);
        EXPECT_EQ(session().family.event_table.counts[0], c.dates);
        EXPECT_EQ(session().family.event_table.counts[1], c.texts);
        expect_sound_table();
    }
}

TEST_F(FileCardSetupTest, FixedEventsAreOfferedOnlyTheDateTypes) {
    std::vector<std::string> screens;
    FlowResult r =
        run_flow_watching([] { edit_event_def(session(), 1); }, {KEY_ENTER, '3', KEY_ENTER}, &screens);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_TRUE(any_screen_shows(screens, "This is used for BIRTH info"));
    EXPECT_TRUE(any_screen_shows(screens, "Choose type of entry"));
    EXPECT_TRUE(any_screen_shows(screens, "2 - Date: Jan 31 1987"));
    EXPECT_FALSE(any_screen_shows(screens, "3 - :___"));
    EXPECT_EQ(vconsole_tones(), std::vector<int>{REFUSAL_TONE}); // '3' is no choice here
    EXPECT_EQ(session().family.event_table.defs[1].type, EVENT_DATE_DAY_FIRST);
}

TEST_F(FileCardSetupTest, BlankLabelIsAskedForAgain) {
    insert_event_def(session(), 6);
    FlowResult r =
        run_flow([] { edit_event_def(session(), 6); },
                 keys_of({{KEY_ENTER, ' ', ' ', KEY_ENTER}, typed("Census"), {KEY_ENTER, '3', KEY_ENTER}}));
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(vconsole_tones(), (std::vector<int>{REFUSAL_TONE, REFUSAL_TONE}));
    EXPECT_STREQ(session().family.event_table.defs[6].label, "Census ");
    EXPECT_EQ(session().family.event_table.defs[6].type, EVENT_TEXT);
    EXPECT_EQ(session().family.event_table.defs[6].role, 1);
    expect_sound_table();
}

TEST_F(FileCardSetupTest, EscOnTheFirstScreenLeavesTheOpenFileOpen) {
    create_pair("FAMILY");
    std::vector<std::string> screens;
    run_card_setup({KEY_ESC}, 0, &screens);
    EXPECT_TRUE(any_screen_shows(screens, "F3  - Load a data file as a template"));
    EXPECT_TRUE(session().family.pair_is_open);
    EXPECT_STREQ(session().family.data_file_name, "FAMILY");

    run_card_setup({'x', KEY_F2, KEY_ESC, 'N', KEY_ENTER}, 1);
    EXPECT_FALSE(session().family.pair_is_open);
}

// Adding a text event and making a new file with the table: the file holds it.
TEST_F(FileCardSetupTest, AddedEventGoesIntoTheNewFile) {
    std::vector<std::string> screens;
    run_card_setup(keys_of({{KEY_F2, KEY_F2},
                            typed("Census"),
                            {KEY_ENTER, '3', KEY_ENTER},
                            {KEY_ESC, KEY_ENTER},
                            typed("NEWFAM"),
                            {KEY_ENTER, KEY_ENTER}}),
                   1, &screens);
    EXPECT_TRUE(any_screen_shows(screens, "Entering data here"));
    EXPECT_TRUE(any_screen_shows(screens, "The Following \"Events\" are set up for this file"));
    EXPECT_TRUE(any_screen_shows(screens, "Census  :_________________________"));
    EXPECT_TRUE(any_screen_shows(screens, " Create a new file using this setup? Yes"));
    EXPECT_TRUE(session().family.pair_is_open);
    EXPECT_STREQ(session().family.data_file_name, "NEWFAM");
    EXPECT_EQ(event_count(&session().family.event_table), 7);
    EXPECT_EQ(session().family.event_block_size, 84 + 26);

    EventTable stored = table_on_disk("NEWFAM");
    EXPECT_TRUE(status_ok(check_event_table(&stored)));
    uint8_t a[EVENT_TABLE_SIZE], b[EVENT_TABLE_SIZE];
    event_table_encode(&stored, a);
    event_table_encode(&session().family.event_table, b);
    EXPECT_EQ(memcmp(a, b, sizeof a), 0);
    EXPECT_STREQ(stored.defs[6].label, "Census ");
}

TEST_F(FileCardSetupTest, InsertAndDeleteOnTheScreen) {
    // Down to Death, insert before it; then delete Chrstn; decline the file.
    std::vector<std::string> screens;
    run_card_setup(keys_of({{KEY_F2, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_F3},
                            typed("Wedding"),
                            {KEY_ENTER, '2', KEY_ENTER, KEY_UP, KEY_F4, KEY_ESC, 'n', KEY_ENTER}}),
                   1, &screens);
    EXPECT_TRUE(any_screen_shows(screens, "F2-Add   F3-Insert   F4-Delete   RTN-Change"));
    EXPECT_EQ(labels(),
              (std::vector<std::string>{"Married", "Birth  ", "Wedding", "Death  ", "Burial ", "Source "}));
    EXPECT_EQ(kinds(), (Kinds{{0, 0}, {0, 1}, {1, 4}, {0, 2}, {0, 3}, {2, 0}}));
    expect_sound_table();
    EXPECT_FALSE(session().family.pair_is_open);
    EXPECT_EQ(data.read("NEWFAM.CRD"), "");

    // Deleting the last entry makes the new last one current: a second F4
    // deletes Burial.
    run_card_setup(
        {KEY_F2, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_F4, KEY_F4, KEY_ESC, 'n', KEY_ENTER},
        1);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Married", "Birth  ", "Wedding", "Death  "}));
    expect_sound_table();
}

// Refused keys sound the attention tone and change nothing.
TEST_F(FileCardSetupTest, RefusedKeys) {
    struct Case {
        const char* what;
        bool full;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {"F3 on the marriage line", false, {KEY_F3}},
        {"F4 on the birth line", false, {KEY_DOWN, KEY_F4}},
        {"F4 on the death line", false, {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_F4}},
        {"Up on the first line", false, {KEY_UP}},
        {"Down on the last line", false, {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN}},
        {"F2 with 19 events", true, {KEY_F2}},
        {"F3 with 19 events", true, {KEY_DOWN, KEY_F3}},
        {"another key", false, {'q'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        event_table_default(&session().family.event_table);
        if (c.full) fill_table();
        EventTable before = session().family.event_table;
        vconsole_clear_tones();
        run_card_setup(keys_of({{KEY_F2}, c.keys, {KEY_ESC, 'n', KEY_ENTER}}), 1);
        EXPECT_EQ(vconsole_tones(), std::vector<int>{ATTENTION_TONE});
        EXPECT_EQ(memcmp(&before, &session().family.event_table, sizeof before), 0);
    }
}

// With 19 events the list is longer than the window: it scrolls to the last
// entry and back, and shows a whole run of entries wherever it stands.
TEST_F(FileCardSetupTest, LongListScrollsAndComesBackWhole) {
    fill_table();
    std::vector<int> keys = {KEY_F2};
    keys.insert(keys.end(), 18, KEY_DOWN);
    keys.insert(keys.end(), 18, KEY_UP);
    keys.insert(keys.end(), {KEY_ESC, 'n', KEY_ENTER});
    std::vector<std::string> screens;
    run_card_setup(keys, 1, &screens);
    ASSERT_EQ(screens.size(), keys.size());
    // The list is written to its end, then the window comes back to the first
    // entry: the entries below it are there too, not blank.
    EXPECT_NE(screens[1].find("Married Date:"), std::string::npos) << screens[1];
    EXPECT_NE(screens[1].find("Birth   Date:"), std::string::npos) << screens[1];
    EXPECT_NE(screens[1].find("Ev16    Date:"), std::string::npos) << screens[1];
    EXPECT_NE(screens[19].find("Ev18    Date:"), std::string::npos) << screens[19];
    EXPECT_EQ(screens[19].find("Married Date:"), std::string::npos) << screens[19];
    // Back on the first entry: the window shows entries 0..16.
    const std::string& top = screens[37];
    EXPECT_NE(top.find("Married Date:"), std::string::npos) << top;
    EXPECT_NE(top.find("Burial  Date:"), std::string::npos) << top;
    EXPECT_NE(top.find("Ev16    Date:"), std::string::npos) << top;
    EXPECT_EQ(top.find("Ev17    Date:"), std::string::npos) << top;
}

// F3: another data file's table is loaded as the template; the template is
// closed again and stays as it was.
TEST_F(FileCardSetupTest, DataFileUsedAsATemplate) {
    delete_event_def(session(), 2);
    snprintf(session().family.event_table.defs[4].label, sizeof session().family.event_table.defs[4].label,
             "%s", "Note   ");
    EventTable template_table = session().family.event_table;
    create_pair("TEMPL");
    FlowResult closed = run_flow([] { close_data_file_pair(session().family); }, {});
    ASSERT_FALSE(closed.keys_ran_out) << closed.screen;
    std::string template_bytes = data.read("TEMPL.CRD");

    event_table_default(&session().family.event_table);
    compute_event_layout(session().family);
    std::vector<std::string> screens;
    run_card_setup({KEY_F3, KEY_ENTER, KEY_ESC, 'n', KEY_ENTER}, 1, &screens);
    EXPECT_TRUE(any_screen_shows(screens, "KINFOLIO Data Files"));
    EXPECT_EQ(memcmp(&template_table, &session().family.event_table, sizeof template_table), 0);
    EXPECT_FALSE(session().family.pair_is_open);
    EXPECT_EQ(session().family.event_block_size, 55);
    // Only the closing stamp changes in the template.
    std::string after = data.read("TEMPL.CRD");
    ASSERT_EQ(after.size(), template_bytes.size());
    EXPECT_EQ(after.substr(CRD_EVENT_TABLE_AT, EVENT_TABLE_SIZE),
              template_bytes.substr(CRD_EVENT_TABLE_AT, EVENT_TABLE_SIZE));

    // ESC in the picker: back to the first screen, then ESC leaves.
    run_card_setup({KEY_F3, KEY_ESC, KEY_ESC}, 0);
}

// A table that breaks its invariants is never written into a new file.
TEST_F(FileCardSetupTest, BrokenTableIsNeverWritten) {
    session().family.event_table.defs[4].role = 3; // Burial on Chrstn's slot
    std::vector<std::string> screens;
    run_card_setup({KEY_F2, KEY_ESC, KEY_ENTER, ' '}, 1, &screens);
    EXPECT_TRUE(any_screen_shows(screens, "Event setup is damaged - no file created"));
    EXPECT_FALSE(session().family.pair_is_open);
}

} // namespace
