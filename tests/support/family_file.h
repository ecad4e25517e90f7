// The ground the tests of the family file, its cards, links, menus, searches,
// charts, setup and reports stand on: a clean virtual machine with the screen
// up, the built-in configuration and event table, an empty desk and report
// list, no tracked files, an empty PATH (so that no configuration or help file
// of the machine is found), and a fresh
// temporary directory for the family file. Helpers create a pair, put cards
// with names on the desk, file them quietly, forget the pair again, and read
// records and words of the files back.
//
// A folder's fixture derives from FamilyFileTest and says in its constructor
// where the family file lives and how its pair begins and ends:
//     class SearchTest : public FamilyFileTest {
//     protected:
//         SearchTest() { ground = quiet_pair_ground(FAMILY_IN_WORKING_DIR); }
//     };
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "cards/cards.h"
#include "file_dialogs/file_dialogs.h"
#include "files/files.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "storage/storage.h"
#include "support/harness.h"
#include "support/status_checks.h"

using namespace kinfolio;

// A clean virtual machine with the screen up, no tracked files, the built-in
// configuration (no data or index directory) and no disk failure: where the
// tests of files and of the family file start.
void family_machine_reset();

// The working directory and PATH a test found, for leave_test_dir.
struct TestPlace {
    std::string cwd;
    std::string path;
};
// Makes `dir` the working directory with an empty PATH, so that no
// configuration or help file of the machine is found; keeps what was there.
::testing::AssertionResult enter_test_dir(TestPlace* kept, const std::string& dir);
// Puts back the working directory and PATH (nothing when none was kept).
void leave_test_dir(const TestPlace& kept);

// Where the family file of a test lives.
enum FamilyPlace {
    // tmp is the working directory; the data and index directories are "".
    FAMILY_IN_WORKING_DIR,
    // The data and index directories name tmp ("<tmp>/"); the working
    // directory is another, empty one (work).
    FAMILY_IN_DATA_DIR,
};

// How the pair open at the end of a test is left.
enum PairEnding {
    PAIR_FORGOTTEN, // dropped without filing anything more (forget_pair)
    PAIR_CLOSED,    // closed as the Files menu closes it, any question answered with Return
};

// What SetUp builds; a fixture sets it in its constructor.
struct FamilyGround {
    FamilyPlace place = FAMILY_IN_WORKING_DIR;
    bool quiet = false; // the family file's filing_quietly through the test
    std::string stem;   // a pair SetUp creates and opens ("" = none)
    PairEnding ending = PAIR_FORGOTTEN;
};

// The pair "FAM" open from the start, filed quietly, and closed at the end.
inline FamilyGround quiet_pair_ground(FamilyPlace place) {
    FamilyGround ground;
    ground.place = place;
    ground.quiet = true;
    ground.stem = "FAM";
    ground.ending = PAIR_CLOSED;
    return ground;
}

// Pieces of a key script one after the other.
inline std::vector<int> keys_of(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> keys;
    for (const std::vector<int>& part : parts) keys.insert(keys.end(), part.begin(), part.end());
    return keys;
}

class FamilyFileTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // Creates the next pair of the test, named as ground says (the second and
    // later ones of a test with a running number after it: FAM, FAM2, FAM3 ...;
    // the "File is Empty" notice takes one key), marks it open and keeps its
    // name in stem.
    void create_next_pair();

    // Drops whatever pair is open without writing anything more to it; the
    // engine is closed as the program closes it (stamping the key file), so
    // that no test leaves it open for the next.
    static void forget_pair();

    // Creates the pair `stem` and marks it open as data_file_ensure_open does.
    static void create_pair(const char* stem);

    // Closes the open pair as the Files menu does (stamp + 1, cards filed quietly).
    static void close_pair();

    // Opens the pair `stem` with data_file_open, answering with `keys`; *result
    // is 1 when it opened, 0 when it did not, -1 when the flow never returned.
    static FlowResult open_pair(const char* stem, const std::vector<int>& keys, int* result);

    // A new card from the number pool holding these names (primary first;
    // none leaves its names block empty). It is not yet on the desk.
    static DeskEntry* new_card(const std::vector<std::string>& names);

    // What the creation dialogue does once a new card is complete: its names
    // are indexed and it goes onto the desk.
    static void index_and_desk(DeskEntry* entry, const std::vector<std::string>& names);

    // A new card on the desk with these names (primary first), indexed, and
    // a comment of `comment_length` letters (a long comment gives the card
    // expansion records); its layout is checked.
    static DeskEntry* add_card(const std::vector<std::string>& names, int comment_length = 0);

    // Links the two cards as spouses, on both cards, at the end of each list.
    static void marry(DeskEntry* a, DeskEntry* b);

    // The three link lists of a card.
    enum LinkList { SPOUSES, PARENTS, CHILDREN };

    // Appends a link naming `number` (with `relation` on a parent or child
    // link) at the end of one list of the card, on this card only: one half
    // of a link, or a one-sided link as a damaged file may hold one. The
    // card's status is left as it was.
    static void append_link(DeskEntry* entry, LinkList list, int number, int relation = 0);

    // Files the desk quietly; the result of file_cards.
    static Status file_quietly();

    // Runs fn with the keys; expects it to use them all and end by itself.
    static FlowResult run_all(const std::function<void()>& fn, const std::vector<int>& keys);

    // Runs fn until it waits for a key after `keys`; gives the screen then.
    static FlowResult run_until_wait(const std::function<void()>& fn, const std::vector<int>& keys);

    // Takes away whatever a flow stopped at a key left on the screen.
    static void clear_screen_state();

    // Every entry of key `key` in order, as "value#card".
    static std::vector<std::string> index_walk(int key);

    // The names block of a card, names separated by "|".
    static std::string names_of(const DeskEntry* entry);

    // The 505 bytes of record `number` in the card file `stem`.CRD on disk
    // ("" when the file is shorter).
    std::string record_on_disk(const std::string& stem, int number) const;

    // A little-endian 16-bit word of the file `name` (-1 past its end).
    int word_in(const std::string& name, size_t at) const;

    // Overwrites bytes of the file `name` at `at`.
    void patch(const std::string& name, size_t at, const std::string& bytes) const;

    static std::string le16(int v);

    // The working directory and PATH the test found before SetUp changed them.
    const TestPlace& found_place() const { return place; }

    FamilyGround ground;
    TempDir tmp;      // the family file's directory
    TempDir work;     // the working directory with FAMILY_IN_DATA_DIR
    std::string stem; // the pair create_next_pair made last
    int pairs_made = 0;

private:
    TestPlace place;
};
