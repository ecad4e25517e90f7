// The way out of the program files what is on the desk: the orderly exit, an
// exit with a message and a quit request (the terminal closed, a shutdown) all
// leave the new card in the card file and the index in step with it; a filing
// the user gives up on leaves the file as it was last filed, and the index is
// rebuilt from it at the next opening.
#include "files/pair/pair_fixture.h"
#include "form/form.h"

using namespace kinfolio;

class ExitPath : public PairTest {};

TEST_F(ExitPath, EveryWayOutFilesTheDesk) {
    struct Case {
        const char* what;
        std::function<void()> leave;
        std::vector<int> keys;
        int exit_code;
    };
    const Case cases[] = {
        {"ESC at the main menu", [] { abort_program(nullptr); }, {' '}, 0}, // the filing list's key
        {"a fatal error with a message", [] { abort_program("Something broke"); }, {' '}, 1},
        {"a quit request at the next key",
         [] {
             platform_request_quit(true);
             get_key();
         },
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forget_pair();
        create_pair("FAM");
        ASSERT_NE(add_card({"Smith,Anna", "Jones,Anna"}), nullptr);
        std::string in_memory(reinterpret_cast<const char*>(session().family.desk[0]->card.bytes),
                              CARD_RECORD_SIZE);
        const int stamp_before = word_in("FAM.CRD", CRD_UPDATE_STAMP_AT);

        FlowResult r = run_flow(c.leave, c.keys);
        platform_request_quit(false);
        ASSERT_TRUE(r.exited) << r.screen;
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_FALSE(session().family.pair_is_open);
        EXPECT_EQ(session().family.card_file_handle, -1);
        // Both files carry the raised stamp: the next opening needs no rebuild.
        EXPECT_EQ(word_in("FAM.CRD", CRD_UPDATE_STAMP_AT), stamp_before + 1);
        EXPECT_EQ(word_in("FAM.KEY", 16), stamp_before + 1); // page zero's stamp

        forget_pair();
        int opened = -1;
        r = open_pair("FAM", {}, &opened);
        ASSERT_EQ(opened, 1) << r.screen;
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(session().family.highest_number, 1);
        std::string on_disk = record_on_disk("FAM", 1);
        on_disk[CARD_FLAGS_AT] = in_memory[CARD_FLAGS_AT]; // the edited flag is the desk's own
        EXPECT_EQ(on_disk, in_memory);
        EXPECT_EQ(index_walk(0), (std::vector<std::string>{"Jones,Anna#1", "Smith,Anna#1"}));
    }
}

TEST_F(ExitPath, AFilingGivenUpPutsThePairBackAsItWasAtItsLastSave) {
    create_pair("FAM");
    const std::string card_saved = tmp.read("FAM.CRD");
    const std::string key_saved = tmp.read("FAM.KEY");
    ASSERT_NE(add_card({"Smith,Anna"}), nullptr);
    fs_set_free_space_override(0);
    // No file may be deleted for room (the pair's own are never offered), and
    // the user will not end the program for it; the user is told the pair
    // is as it was at its last save.
    std::vector<std::string> screens;
    FlowResult r =
        run_flow_watching([] { abort_program(nullptr); }, {'N', KEY_ENTER, KEY_ENTER, KEY_ENTER}, &screens);
    ASSERT_TRUE(r.exited) << r.screen;
    fs_set_free_space_override(-1);
    EXPECT_TRUE(any_screen_shows(
        screens, "Changes could not be saved - the family file is as it was at its last save"))
        << r.screen;
    EXPECT_EQ(tmp.read("FAM.CRD"), card_saved);
    EXPECT_EQ(tmp.read("FAM.KEY"), key_saved);
    EXPECT_FALSE(tmp.exists("FAM.CRJ"));

    forget_pair();
    int opened = -1;
    r = open_pair("FAM", {' '}, &opened); // the file is empty, and says so
    ASSERT_EQ(opened, 1) << r.screen;
    EXPECT_EQ(session().family.highest_number, 0);
    EXPECT_TRUE(index_walk(0).empty());
}
