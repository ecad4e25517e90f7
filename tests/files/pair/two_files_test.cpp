// Two family files open at once in one process, each its own FamilyFile: a card
// goes from one into the other with its names, texts and events, not its links,
// and both pairs then check sound.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "check/check.h"
#include "link_rules/link_rules.h"
#include "platform/hooks.h"
#include "shell/shell.h"
#include "pair_fixture.h"
#include "support/status_checks.h"

namespace {

class TwoFilesTest : public PairTest {
protected:
    // Creates the pair `stem` in the test's folder, open in `family`.
    static void create_pair(FamilyFile& family, const char* stem) {
        ASSERT_TRUE(desk_tables_alloc(family));
        snprintf(family.data_file_name, sizeof family.data_file_name, "%s", stem);
        Status made(-1);
        // A new file is empty, and says so.
        FlowResult r = run_flow([&] { made = data_file_create(family, stem); }, {KEY_ENTER});
        ASSERT_TRUE(status_ok(made)) << r.screen;
        ASSERT_FALSE(r.keys_ran_out) << r.screen;
        family.pair_is_open = true;
    }

    // A new card of `family` on its desk, with these names and its keys.
    static DeskEntry* new_card(FamilyFile& family, const std::vector<std::string>& names) {
        DeskEntry* entry = nullptr;
        Status loaded = card_load(family, 0, &entry);
        EXPECT_TRUE(loaded.is_ok()) << loaded.message();
        if (entry == nullptr) return nullptr;
        family.desk[family.desk_count++] = entry;
        std::string block;
        for (const std::string& name : names) block += name + '\0';
        EXPECT_TRUE(card_area_resize(entry, 0, int(block.size())).is_ok());
        memcpy(entry->card.bytes + CARD_HEAD_SIZE, block.data(), block.size());
        card_set_names_length(&entry->card, int(block.size()));
        EXPECT_EQ(add_card_name_keys(family.key_index, &entry->card, card_number(&entry->card)), 0);
        return entry;
    }

    // Marries two cards of one file: a SpouseLink on each.
    static void marry(DeskEntry* a, DeskEntry* b) {
        bool grew = false;
        int ia = card_spouse_count(&a->card), ib = card_spouse_count(&b->card);
        ASSERT_TRUE(status_ok(make_link_room(a, spouse_link_offset(&a->card, ia), b,
                                             spouse_link_offset(&b->card, ib), SPOUSE_LINK_SIZE, &grew)));
        card_set_spouse_count(&a->card, ia + 1);
        card_set_spouse_count(&b->card, ib + 1);
        SpouseLink link = {};
        link.spouse = card_number(&b->card);
        ASSERT_EQ(spouse_link_write(&a->card, ia, &link), 1);
        link.spouse = card_number(&a->card);
        ASSERT_EQ(spouse_link_write(&b->card, ib, &link), 1);
    }

    // Copies the names, the head's texts and every event that both files
    // record (by label) of `card` into a new card of `to`; no link goes along.
    static DeskEntry* copy_card(FamilyFile& to, const CardRecord* card) {
        std::vector<std::string> names;
        for (int i = 0; i < card_name_count(card); i++) names.push_back(card_name(card, i));
        DeskEntry* copy = new_card(to, names);
        if (copy == nullptr) return nullptr;
        card_set_sex(&copy->card, card_sex(card));
        char text[64];
        for (int field = 0; field < CARD_TEXT_COUNT; field++) {
            card_text(card, CardText(field), text, sizeof text);
            card_set_text(&copy->card, CardText(field), text);
        }
        const FamilyFile& from = *card->file;
        for (int i = 0; i < event_count(&from.event_table); i++) {
            const EventDef& def = from.event_table.defs[i];
            const uint8_t* data = event_data(card, i);
            if (data == nullptr) continue; // the marriage lives in the links
            for (int j = 0; j < event_count(&to.event_table); j++) {
                const EventDef& theirs = to.event_table.defs[j];
                if (strcmp(theirs.label, def.label) != 0 ||
                    (theirs.type == EVENT_TEXT) != (def.type == EVENT_TEXT))
                    continue;
                uint8_t* into = event_data(&copy->card, j);
                if (into != nullptr)
                    memcpy(into, data, def.type == EVENT_TEXT ? TEXT_EVENT_SIZE : DATE_EVENT_SIZE);
            }
        }
        card_set_birth_date(&copy->card, card_birth_date(card));
        card_set_death_date(&copy->card, card_death_date(card));
        return copy;
    }

    // Files a family file's desk quietly and closes its pair.
    static void file_and_close(FamilyFile& family) {
        FlowResult r = run_flow(
            [&] {
                EXPECT_TRUE(status_ok(file_cards_quietly(family)));
                close_data_file_pair(family);
            },
            {});
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_FALSE(family.pair_is_open);
    }

    // The check of the pair `stem` in this process: its problems, one a line.
    static std::string check_lines(const char* stem) {
        FamilyFile family;
        EXPECT_TRUE(desk_tables_alloc(family));
        family.key_index.db_errors_quiet = true;
        PairCheck check;
        EXPECT_TRUE(status_ok(check_pair_paths(stem, &check.paths)));
        FlowResult r = run_flow([&] { check_pair(family, &check); }, {});
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        std::string lines = check.report.stopped;
        for (const std::string& line : check.report.problems) lines += line + "\n";
        return lines;
    }
};

TEST_F(TwoFilesTest, ACardCopiedIntoAnotherOpenFileTakesItsNamesAndEventsButNotItsLinks) {
    FamilyFile smith;
    FamilyFile jones;
    // JONES records one event more than SMITH, in front of the others: its
    // events lie elsewhere on a card.
    jones.event_table.counts[0] = 6;
    std::memmove(&jones.event_table.defs[2], &jones.event_table.defs[1], 5 * sizeof(EventDef));
    jones.event_table.defs[1] = EventDef{EVENT_DATE_DAY_FIRST, 5, "Census "};
    ASSERT_TRUE(check_event_table(&jones.event_table).is_ok());
    compute_event_layout(jones);
    ASSERT_NE(jones.event_block_size, smith.event_block_size);
    create_pair(smith, "SMITH");
    create_pair(jones, "JONES");
    DeskEntry* jones_first = new_card(jones, {"Jones,Ann "});

    DeskEntry* john = new_card(smith, {"Smith,John Paul ", "Smyth,John "});
    DeskEntry* mary = new_card(smith, {"Brown,Mary "});
    ASSERT_TRUE(john && mary && jones_first);
    card_set_sex(&john->card, SEX_MALE);
    card_set_text(&john->card, CARD_CITY, "Leeds");
    card_set_birth_date(&john->card, (1901u << DATE_YEAR_SHIFT) | (3u << DATE_MONTH_SHIFT));
    int burial = -1;
    for (int i = 0; i < event_count(&smith.event_table); i++)
        if (strncmp(smith.event_table.defs[i].label, "Burial", 6) == 0) burial = i;
    ASSERT_GE(burial, 0);
    uint8_t* data = event_data(&john->card, burial);
    ASSERT_NE(data, nullptr);
    card_put_le32(data, 1970u << DATE_YEAR_SHIFT);
    card_text_put(&john->card, event_data_offset(&john->card, burial) + 4, DATE_EVENT_SIZE - 4, "York");
    marry(john, mary);

    DeskEntry* copy = copy_card(jones, &john->card);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->card.file, &jones);
    EXPECT_EQ(card_number(&copy->card), 2); // the next number of JONES, not of SMITH
    EXPECT_EQ(card_name_count(&copy->card), 2);
    EXPECT_STREQ(card_name(&copy->card, 1), "Smyth,John ");
    EXPECT_EQ(card_sex(&copy->card), SEX_MALE);
    EXPECT_EQ(card_birth_date(&copy->card), card_birth_date(&john->card));
    char city[32];
    card_text(&copy->card, CARD_CITY, city, sizeof city);
    EXPECT_STREQ(city, "Leeds");
    int their_burial = -1;
    for (int i = 0; i < event_count(&jones.event_table); i++)
        if (strncmp(jones.event_table.defs[i].label, "Burial", 6) == 0) their_burial = i;
    ASSERT_GE(their_burial, 0);
    ASSERT_NE(their_burial, burial);
    EXPECT_EQ(card_le32(event_data(&copy->card, their_burial)), 1970u << DATE_YEAR_SHIFT);
    EXPECT_STREQ(reinterpret_cast<const char*>(event_data(&copy->card, their_burial) + 4), "York");
    EXPECT_EQ(card_spouse_count(&copy->card), 0);
    EXPECT_EQ(card_spouse_count(&john->card), 1); // the original keeps its marriage
    EXPECT_TRUE(status_ok(check_card_layout(&copy->card)));
    EXPECT_TRUE(status_ok(check_desk(smith)));
    EXPECT_TRUE(status_ok(check_desk(jones)));
    EXPECT_EQ(smith.desk_count, 2);
    EXPECT_EQ(jones.desk_count, 2);

    file_and_close(smith);
    file_and_close(jones);
    EXPECT_EQ(check_lines("SMITH"), "");
    EXPECT_EQ(check_lines("JONES"), "");

    // Opened again, JONES finds the copy by both its names, in its own index.
    Status opened(-1);
    FamilyFile again;
    ASSERT_TRUE(desk_tables_alloc(again));
    FlowResult r = run_flow([&] { opened = data_file_open(again, "JONES"); }, {});
    ASSERT_TRUE(status_ok(opened)) << r.screen;
    again.pair_is_open = true;
    int32_t card = 0;
    EXPECT_EQ(key_find(again.key_index, NAME_KEY, "Smyth,John ", &card), DB_OK);
    EXPECT_EQ(card, 2);
    EXPECT_EQ(key_find(again.key_index, FIRST_NAME_KEY, "John Paul  Smith", &card), DB_OK);
    EXPECT_EQ(card, 2);
    EXPECT_EQ(event_count(&again.event_table), 7);
    r = run_flow([&] { close_data_file_pair(again); }, {});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
}

// Each open file keeps its own save journal: a save of SMITH that fails while
// JONES is open too is put back when SMITH is dropped, and JONES's save stands.
TEST_F(TwoFilesTest, AFailedSaveOfOneOpenFileIsPutBackWhileTheOtherIsSaved) {
    FamilyFile jones;
    auto smith = std::make_unique<FamilyFile>();
    create_pair(*smith, "SMITH");
    ASSERT_NE(new_card(*smith, {"Smith,John "}), nullptr);
    bool saved = false;
    run_flow([&] { saved = file_cards_quietly(*smith).is_ok() && data_file_sync(*smith).is_ok(); }, {});
    ASSERT_TRUE(saved);
    const std::string saved_cards = tmp.read("SMITH.CRD");
    const std::string saved_keys = tmp.read("SMITH.KEY");

    create_pair(jones, "JONES");
    ASSERT_NE(new_card(jones, {"Jones,Ann "}), nullptr);
    ASSERT_NE(new_card(*smith, {"Smith,Mary "}), nullptr);
    // Write 1 is SMITH's journal header, 2 the old card count into it, 3 the
    // card count: the disk fills there.
    fs_inject_fault(FS_OP_WRITE, 3, 0, true);
    Status filed(-1);
    run_flow([&] { filed = file_cards_quietly(*smith); }, {});
    EXPECT_EQ(filed, FAILED_TOLD);
    fs_clear_faults();
    // Dropped as a crash drops it, SMITH goes back to its last save, and
    // says so.
    static std::string told;
    told.clear();
    set_notice_hook([](const char* text) { told = text; });
    smith.reset();
    install_program_hooks(session());
    EXPECT_EQ(told, "Changes could not be saved - the family file is as it was at its last save");
    EXPECT_TRUE(tmp.read("SMITH.CRD") == saved_cards);
    EXPECT_TRUE(tmp.read("SMITH.KEY") == saved_keys);
    EXPECT_FALSE(tmp.exists("SMITH.CRJ"));

    file_and_close(jones);
    EXPECT_EQ(check_lines("SMITH"), "");
    EXPECT_EQ(check_lines("JONES"), "");
}

// A family file made with an asker tells and asks through it, not through
// the program's boxes: two files open side by side, one of them made with an
// asker of its own, each hear of their own empty pair.
TEST_F(TwoFilesTest, AFileMadeWithAnAskerTellsThroughItAndNotThroughTheScreen) {
    struct Recorder : SilentAsker {
        int empty = 0;
        std::vector<std::string> notices;
        void file_is_empty() override { empty++; }
        void notice(const char* text) override { notices.push_back(text); }
    };
    Recorder recorder;
    FamilyFile quiet(&recorder);
    FamilyFile shown;
    create_pair(shown, "SHOWN"); // the program's box, taking its key
    ASSERT_TRUE(desk_tables_alloc(quiet));
    snprintf(quiet.data_file_name, sizeof quiet.data_file_name, "%s", "QUIET");
    Status made(-1);
    FlowResult r = run_flow([&] { made = data_file_create(quiet, "QUIET"); }, {});
    EXPECT_TRUE(made.is_ok()) << r.screen;
    EXPECT_FALSE(r.keys_ran_out) << r.screen; // no box waited for a key
    EXPECT_EQ(recorder.empty, 1);
    quiet.pair_is_open = true;
    // A second pair under the name of an open one is refused, and the file's
    // asker is told why.
    FamilyFile again(&recorder);
    ASSERT_TRUE(desk_tables_alloc(again));
    snprintf(again.data_file_name, sizeof again.data_file_name, "%s", "QUIET");
    r = run_flow([&] { made = data_file_open(again, "QUIET"); }, {});
    EXPECT_FALSE(made.is_ok());
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    ASSERT_EQ(recorder.notices.size(), 1u);
    EXPECT_EQ(recorder.notices[0], "QUIET is in use by another program - not opened");
    file_and_close(quiet);
    file_and_close(shown);
}

} // namespace
