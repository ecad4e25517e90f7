// The engine's lower layer: the dictionary, creating, opening and closing the
// engine files, the page pool, page zero and the status messages.

#include <algorithm>

#include "storage_fixture.h"
#include "form/form.h"
#include "support/status_checks.h"

using namespace kinfolio;

namespace {

// Exercises the storage engine from the bytes on disk upwards, on a fixture that hands each test
// an index `ix` already open on a fresh key file. Tests that change the dictionary, the pool size
// or the raw file close the engine first, then reopen it and read back the status and stamp. The
// stamp given to db_close is what the next db_open reports, and that is how a caller learns
// whether the index is current. Where a message box may appear, the screen is captured while it
// waits, or a scripted ESC answers it.
class EngineTest : public StorageTest {};

// Page zero fills bytes 0 to 1023 and the root, page 1, fills 1024 to 2047, so the next page to
// give out is 2. The root's header takes ten bytes: a time at 1024, the entry count at 1028 and a
// child link at 1030 that is -1 in a leaf.
TEST_F(EngineTest, ANewKeyFileIsPageZeroAndAnEmptyRootInExactly2048Bytes) {
    std::string bytes = key_bytes();
    ASSERT_EQ(bytes.size(), 2048u);
    EXPECT_EQ(int32_at(bytes, 0), -1); // empty delete chain
    EXPECT_EQ(int32_at(bytes, 4), 2);  // next page
    EXPECT_EQ(int32_at(bytes, 8), static_cast<int32_t>(HARNESS_SECONDS));
    EXPECT_EQ(int32_at(bytes, 12), 0);
    EXPECT_EQ(int32_at(bytes, 16), 0); // the stamp arrives on closing
    EXPECT_EQ(bytes.substr(20, 1004), std::string(1004, '\0'));
    EXPECT_EQ(int32_at(bytes, 1024), static_cast<int32_t>(HARNESS_SECONDS));
    EXPECT_EQ(int16_at(bytes, 1028), 0);  // no entries
    EXPECT_EQ(int32_at(bytes, 1030), -1); // a leaf
    EXPECT_EQ(bytes.substr(1034), std::string(1024 - 10, '\0'));
    EXPECT_EQ(std::string(ix.dict_files[0].name), tmp.path() + "/FAMILY.KEY");

    // Closing writes the stamp at byte 16 of page zero and nothing more: the file neither grows
    // nor gives out a page.
    db_close(ix, 42);
    bytes = key_bytes();
    EXPECT_EQ(bytes.size(), 2048u);
    EXPECT_EQ(int32_at(bytes, 16), 42);
    EXPECT_EQ(int32_at(bytes, 4), 2);
}

// The ninety bytes are a 6-byte header, one 56-byte file entry starting with a 48-byte name, and
// two 14-byte key entries at 62 and 76. AShortOrUnusableDictionaryIsAnInvalidDatabase and
// EngineFilesWhoseStampsDisagreeFailTheOpenWithoutAMessage patch these same offsets, so a change
// of layout must reach them too.
TEST_F(EngineTest, TheDictionaryOfANewPairIsNinetyBytes) {
    uint8_t image[DICTIONARY_SIZE];
    dict_new_image(image);
    std::string b(reinterpret_cast<char*>(image), DICTIONARY_SIZE);
    EXPECT_EQ(int16_at(b, 0), 1024);
    EXPECT_EQ(int16_at(b, 2), 1);
    EXPECT_EQ(int16_at(b, 4), 2);
    EXPECT_EQ(b.substr(6, 48), std::string(48, '\0')); // name stored empty
    EXPECT_EQ(int16_at(b, 54), 0);
    EXPECT_EQ(b[56], 'c');
    EXPECT_EQ(b[57], 'k');
    EXPECT_EQ(int16_at(b, 58), 24);
    EXPECT_EQ(int16_at(b, 60), 42);
    for (int k = 0; k < 2; k++) {
        size_t at = 62 + 14 * k;
        EXPECT_EQ(b[at], 'd');
        EXPECT_EQ(b[at + 1], 'c');
        EXPECT_EQ(int16_at(b, at + 2), 30);
        EXPECT_EQ(int16_at(b, at + 4), 0);
        EXPECT_EQ(int16_at(b, at + 6), k);
        EXPECT_EQ(b.substr(at + 8, 6), std::string(6, '\0'));
    }
    // dict_write puts the same bytes on the disk.
    EXPECT_EQ(tmp.read("dict.bin"), b);
}

TEST_F(EngineTest, AShortOrUnusableDictionaryIsAnInvalidDatabase) {
    db_close(ix, 1);
    uint8_t image[DICTIONARY_SIZE];
    dict_new_image(image);
    std::string good(reinterpret_cast<char*>(image), DICTIONARY_SIZE);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each copy is spoiled in one field only: the file count at 2, the page size at 0, the slots
    // of a node at 58, or the type letter of the first key at 62, where 'd' is expected.
    std::string no_files = good, huge_page = good, few_slots = good, bad_key = good;
    put16_at(&no_files, 2, 0);
    put16_at(&huge_page, 0, 30000);
    put16_at(&few_slots, 58, 3);
    bad_key[62] = 'x';
    const Case cases[] = {
        {"empty", ""},
        {"page size only", good.substr(0, 2)},
        {"cut in the key table", good.substr(0, 80)},
        {"no files", no_files},
        {"page size too large", huge_page},
        {"too few slots a node", few_slots},
        {"unknown key type", bad_key},
    };
    for (const Case& c : cases) {
        tmp.write("bad.bin", c.bytes);
        int handle = guarded_open(tmp.file("bad.bin").c_str());
        // The first read is left waiting at its message so the text can be checked; the second,
        // answered with ESC, gets as far as returning its status.
        std::string shown = screen_while_waiting([&] {
            (void)dict_read(ix, handle, session().family.data_file_name, session().family.index_directory,
                            nullptr);
        });
        EXPECT_NE(shown.find("Data base error - invalid database"), std::string::npos) << c.what;
        // The first read moved the file position, so without this the second would start part way
        // through the image and fail for the wrong reason.
        guarded_seek(handle, 0, 0);
        FlowResult r = run_flow(
            [&] {
                EXPECT_EQ(dict_read(ix, handle, session().family.data_file_name,
                                    session().family.index_directory, nullptr),
                          -4)
                    << c.what;
            },
            {KEY_ESC});
        EXPECT_FALSE(r.keys_ran_out) << c.what;
        guarded_close(handle);
        // A refused dictionary leaves no file table behind, not even when the fault lies in the
        // key table after it.
        EXPECT_EQ(ix.dict_files, nullptr) << c.what;
    }
}

TEST_F(EngineTest, ThePoolIsAThirdOfFreeMemoryBetweenFiveAndThirtyPages) {
    db_close(ix, 1);
    struct Case {
        size_t budget;
        int pages;
    };
    // A page is 1024 bytes and the third is rounded down: 20 KB gives 20 / 3 = 6 pages and 47 KB
    // gives 15. 4 KB would give 1 and is raised to 5; 64 MB is held to 30.
    const Case cases[] = {{4 * 1024, 5}, {17 * 1024, 5}, {20 * 1024, 6}, {47 * 1024, 15}, {1 << 26, 30}};
    for (const Case& c : cases) {
        // The pool is sized while the dictionary is read, so the budget has to be set before
        // dict_read.
        mem_set_budget(c.budget);
        tmp.write("d.bin", tmp.read("dict.bin"));
        int handle = guarded_open(tmp.file("d.bin").c_str());
        ASSERT_EQ(
            dict_read(ix, handle, session().family.data_file_name, session().family.index_directory, nullptr),
            0);
        guarded_close(handle);
        EXPECT_EQ(ix.page_count, c.pages) << c.budget;
        dict_release(ix);
    }
}

// A refusal returns -20 and leaves page_count as it was. While closed, 4 is refused, yet a
// negative count is accepted and gives the minimum of five.
TEST_F(EngineTest, SetPagesOnlyWhileClosedAndNeverBelowFive) {
    std::string shown = screen_while_waiting([this] { (void)d_setpages(ix, 10); });
    EXPECT_NE(shown.find("Data base error - error in d_setpages (database open or bad param)"),
              std::string::npos)
        << shown;
    FlowResult r = run_flow([this] { EXPECT_EQ(d_setpages(ix, 10), -20); }, {KEY_ESC});
    EXPECT_EQ(ix.page_count, 30);
    db_close(ix, 1);
    ASSERT_EQ(d_setpages(ix, 8), 0);
    r = run_flow([this] { EXPECT_EQ(d_setpages(ix, 4), -20); }, {KEY_ESC});
    EXPECT_FALSE(r.keys_ran_out);
    EXPECT_EQ(ix.page_count, 8);
    EXPECT_EQ(d_setpages(ix, -3), 0);
    EXPECT_EQ(ix.page_count, 5);
}

TEST_F(EngineTest, OpenModeSharedIsRefusedWithInvalidLockValue) {
    db_close(ix, 1);
    // Starts at a value no close has used, so that the 1 seen at the end must have come from the
    // file.
    uint32_t stamp = 99;
    std::string shown = screen_while_waiting([&] { (void)db_open(ix, "s", &stamp); });
    EXPECT_NE(shown.find("Data base error - invalid lock value"), std::string::npos) << shown;
    FlowResult r = run_flow([&] { EXPECT_EQ(db_open(ix, "s", &stamp), -11); }, {KEY_ESC});
    EXPECT_FALSE(r.keys_ran_out);
    EXPECT_EQ(ix.db_mode, 0);
    EXPECT_EQ(db_open(ix, "anything", &stamp), 0); // read as exclusive
    EXPECT_EQ(stamp, 1u);
}

TEST_F(EngineTest, AMissingOrCutKeyFileFailsTheOpenWithoutAMessage) {
    db_close(ix, 3);
    std::string good = key_bytes();
    struct Case {
        const char* what;
        bool remove;
        size_t keep;
        int status;
    };
    // 10 bytes cannot hold page zero; 1500 hold all of it but only 476 bytes of the 1024-byte
    // root, so that open fails later and with another status. Each cut is made from `good`, so the
    // cases do not depend on their order.
    const Case cases[] = {
        {"missing", true, 0, -905},
        {"shorter than page zero", false, 10, -900},
        {"root cut off", false, 1500, -909},
    };
    for (const Case& c : cases) {
        if (c.remove) {
            fs_remove(key_path().c_str());
        } else {
            tmp.write("FAMILY.KEY", good.substr(0, c.keep));
        }
        uint32_t stamp = 0;
        EXPECT_EQ(db_open(ix, "x", &stamp), c.status) << c.what;
        EXPECT_EQ(ix.db_mode, 0) << c.what;
        EXPECT_EQ(message_box_level, 0) << c.what;
        EXPECT_EQ(screen_find_row("Data base error"), -1) << c.what; // nothing shown
    }
}

TEST_F(EngineTest, APageBeyondTheEndIsReadAsZerosAndExtendsTheFile) {
    // page_get and page_put take no file argument; they work on the file selected here.
    page_select_file(ix, 0);
    // Pages 0 and 1 exist already, so the first page given out is 2. Fetching it brings the file
    // to three pages, 3072 bytes.
    int32_t page = page_alloc(ix, 0);
    ASSERT_EQ(page, 2);
    EXPECT_EQ(ix.page_zero[0].next_page, 3);
    const uint8_t* buffer = page_get(ix, page, false, nullptr);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), PAGE_SIZE), std::string(PAGE_SIZE, '\0'));
    EXPECT_EQ(key_bytes().size(), 3u * PAGE_SIZE);
    // Pages the tree never gave out are refused rather than grown into.
    int status = 0;
    // Page 5 is not below next_page, which is 3, so it is refused and the file keeps its length.
    EXPECT_EQ(page_get(ix, 5, false, &status), nullptr);
    EXPECT_EQ(status, -909);
    EXPECT_EQ(key_bytes().size(), 3u * PAGE_SIZE);
}

// The names in the test's folder, in name order.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    char name[256];
    // The trailing slash makes the search list what is inside the folder. A search that cannot
    // begin gives an empty list.
    if (fs_search_begin((dir + "/").c_str(), ""))
        while (fs_search_next(name, sizeof name)) names.push_back(name);
    // Sorted so that two listings can be compared whatever order the search returns.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(EngineTest, AReadOnlyEngineBesideAnotherReadsTheFileAndWritesNothing) {
    // Even numbers go to key 0 and odd ones to key 1, twenty each, and the card is i + 1; hence
    // N10 is found under key 0 with card 11.
    for (int i = 0; i < 40; i++) ASSERT_EQ(key_insert(ix, i % 2, seq_name(i).c_str(), i + 1), 0);
    db_close(ix, 7);
    const std::string bytes = key_bytes();
    const std::vector<std::string> files = names_in(tmp.path());

    KeyIndex reader; // a second engine, on the same dictionary
    reader.read_only = true;
    reader.db_errors_quiet = true;
    int handle = fs_open(tmp.file("dict.bin").c_str(), FS_READ_ONLY);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(dict_read(reader, handle, "FAMILY", session().family.index_directory, nullptr), 0);
    fs_close(handle);
    uint32_t stamp = 0;
    ASSERT_EQ(db_open(reader, "x", &stamp), 0);
    EXPECT_EQ(stamp, 7u);
    EXPECT_EQ(ix.db_mode, 0); // the first engine is untouched by the second
    int32_t card = 0;
    EXPECT_EQ(key_find(reader, 0, "N10", &card), 0);
    EXPECT_EQ(card, 11);
    EXPECT_TRUE(status_ok(check_key_tree(reader, 0)));
    // Every change is refused, and nothing reaches the disk.
    EXPECT_EQ(key_insert(reader, 0, "Z00", 99), DB_NO_SPACE);
    EXPECT_EQ(key_delete(reader, 0, "N10", 11), DB_NO_SPACE);
    EXPECT_EQ(key_find(reader, 0, "N10", &card), 0);
    // The checkpoint reports success although nothing is written. The byte comparison below shows
    // that neither this stamp 8 nor the one given to db_close reached the file, which still
    // carries 7.
    EXPECT_EQ(db_checkpoint(reader, 8), 0);
    db_close(reader, 8);
    EXPECT_EQ(db_initialize(reader, "x", 9), DB_NO_SPACE);
    EXPECT_EQ(key_bytes(), bytes);
    EXPECT_EQ(names_in(tmp.path()), files); // not even a disk marker came and went
    ASSERT_EQ(reopen(7), 0);
    EXPECT_EQ(walk_forward(0).size(), 20u);
}

// A page fetched with `true` is held, and a second hold is refused with -901 until page_put
// releases it. The put also marks the page dirty, and a put without a hold gets the same -901.
TEST_F(EngineTest, HoldsArePairedWithPuts) {
    page_select_file(ix, 0);
    int status = 0;
    ASSERT_NE(page_get(ix, 1, true, &status), nullptr);
    EXPECT_EQ(page_get(ix, 1, true, &status), nullptr);
    EXPECT_EQ(status, -901);
    EXPECT_EQ(page_put(ix, 1), 0);
    EXPECT_EQ(ix.dirty_count, 1);
    EXPECT_EQ(page_put(ix, 1), -901);
    // With no file selected, page_get fails with -903 instead of using the last one.
    page_select_file(ix, -1);
    EXPECT_EQ(page_get(ix, 1, false, &status), nullptr);
    EXPECT_EQ(status, -903);
    page_select_file(ix, 0);
    int32_t page = page_alloc(ix, 0);
    EXPECT_EQ(page_put(ix, page), -902); // never read into the pool
}

TEST_F(EngineTest, ThePoolWritesBackWhatItEvictsWithTheTimeOfTheWrite) {
    ASSERT_EQ(ix.page_count, 30);
    db_close(ix, 1);
    // The pool can be resized only while the engine is closed, hence the close before and the
    // reopening after.
    ASSERT_EQ(d_setpages(ix, 5), 0);
    uint32_t stamp = 0;
    ASSERT_EQ(db_open(ix, "x", &stamp), 0);
    // The clock moves on after the file was created, so a page carrying the later time must have
    // been written back since.
    clock_set_seconds(HARNESS_SECONDS + 100);
    // Far more pages than the five buffers: every eviction writes a page.
    for (int i = 0; i < 300; i++) ASSERT_EQ(key_insert(ix, i % 2, seq_name(i % 100).c_str(), i), 0);
    EXPECT_TRUE(tree_sound());
    db_close(ix, 9);
    std::string bytes = key_bytes();
    int32_t next_page = int32_at(bytes, 4);
    // Every page given out is on the disk after closing, with none beyond next_page.
    EXPECT_EQ(bytes.size(), static_cast<size_t>(next_page) * PAGE_SIZE);
    EXPECT_EQ(int32_at(bytes, 1024), static_cast<int32_t>(HARNESS_SECONDS + 100));
    ASSERT_EQ(d_setpages(ix, 30), 0);
    ASSERT_EQ(db_open(ix, "x", &stamp), 0);
    EXPECT_EQ(stamp, 9u);
    EXPECT_EQ(walk_forward(0).size(), 150u);
    EXPECT_EQ(walk_forward(1).size(), 150u);
}

TEST_F(EngineTest, AShortPageWriteOnClosingKeepsTheOldStampSoTheIndexIsRebuilt) {
    insert_sequence(40);
    // The fault is set after the inserts so that it strikes a write made by db_close.
    fs_inject_fault(FS_OP_WRITE, 1, 0, true);
    std::string shown = screen_while_waiting([this] { db_close(ix, 5); });
    EXPECT_NE(shown.find("Data base error - no more space on file"), std::string::npos) << shown;
    EXPECT_EQ(ix.db_mode, 0); // the engine was closed before the message
    uint32_t stamp = 99;
    int status = db_open(ix, "x", &stamp).code();
    // Either the open fails outright or the stamp tells the caller to rebuild.
    EXPECT_TRUE(status != 0 || stamp != 5u) << status << " " << stamp;
}

TEST_F(EngineTest, InitializingAnOpenEngineStartsAFreshFile) {
    insert_sequence(30);
    // No close comes first: initializing drops the thirty keys and cuts the file back to page zero
    // and an empty root.
    ASSERT_EQ(db_initialize(ix, "x", 4), 0);
    EXPECT_EQ(walk_forward(0).size(), 0u);
    EXPECT_EQ(key_bytes().size(), 2048u);
    db_close(ix, 4);
    uint32_t stamp = 0;
    ASSERT_EQ(db_open(ix, "x", &stamp), 0);
    EXPECT_EQ(stamp, 4u);
}

TEST_F(EngineTest, ErrorCodesHaveTheirTexts) {
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {-1, "database not opened"},
        {-2, " "},
        {-4, "invalid database"},
        {-8, ""},
        {-17, "field is not a valid key"},
        {-32, "exclusive access required"},
        {-900, "no more space on file"},
        {-904, "unable to allocate sufficient memory"},
        {-909, "key file inconsistency"},
        {-910, "key file out of step or node full"},
        {-33, ""},
        {-911, ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(db_error_text(c.code), c.text) << c.code;

    std::string shown = screen_while_waiting([this] { EXPECT_EQ(db_error(ix, -905), -905); });
    EXPECT_NE(shown.find("Data base error - error opening file"), std::string::npos) << shown;
    // The key script is empty, so a message waiting for a key would show up as keys_ran_out.
    FlowResult r = run_flow([this] { EXPECT_EQ(db_error(ix, 2), 2); }, {});
    EXPECT_FALSE(r.keys_ran_out); // non-negative codes show nothing
}

TEST_F(EngineTest, EngineFilesWhoseStampsDisagreeFailTheOpenWithoutAMessage) {
    db_close(ix, 1);
    // A dictionary of two key files, ALPHA and BETA, one key each.
    uint8_t image[DICTIONARY_SIZE];
    dict_new_image(image);
    std::string one(reinterpret_cast<char*>(image), DICTIONARY_SIZE);
    // The dictionary is put together from pieces of a valid one: the 6-byte header with its file
    // count raised to 2, the 56-byte file entry twice, and the two key entries, 6 + 112 + 28 = 146
    // bytes.
    std::string file_def = one.substr(6, 56);
    std::string dict = one.substr(0, 6);
    put16_at(&dict, 2, 2);
    for (const char* name : {"ALPHA.KEY", "BETA.KEY"}) {
        std::string f = file_def;
        // Overwrites as many bytes as the name is long, so the entry keeps its 56 bytes and the
        // rest of the name field stays zero.
        f.replace(0, strlen(name), name);
        dict += f;
    }
    std::string key0 = one.substr(62, 14), key1 = one.substr(76, 14);
    put16_at(&key1, 4, 1); // key 1 lives in BETA
    dict += key0 + key1;
    tmp.write("two.bin", dict);
    int handle = guarded_open(tmp.file("two.bin").c_str());
    ASSERT_EQ(
        dict_read(ix, handle, session().family.data_file_name, session().family.index_directory, nullptr), 0);
    guarded_close(handle);
    // Neither file exists yet, so they are created here; db_open would fail on a missing key file.
    ASSERT_EQ(db_initialize(ix, "x", 3), 0);
    for (int i = 0; i < 40; i++) {
        ASSERT_EQ(key_insert(ix, 0, seq_name(i).c_str(), i), 0);
        ASSERT_EQ(key_insert(ix, 1, seq_name(i).c_str(), i), 0);
    }
    db_close(ix, 8);
    EXPECT_EQ(int32_at(tmp.read("ALPHA.KEY"), 16), 8);
    EXPECT_EQ(int32_at(tmp.read("BETA.KEY"), 16), 8);
    uint32_t stamp = 0;
    ASSERT_EQ(db_open(ix, "x", &stamp), 0);
    EXPECT_EQ(walk_forward(0).size(), 40u);
    EXPECT_EQ(walk_forward(1).size(), 40u);
    db_close(ix, 8);

    std::string beta = tmp.read("BETA.KEY");
    // Changes only BETA's stamp, from 8 to 5, leaving both trees intact, so the disagreement alone
    // makes the open fail.
    put32_at(&beta, 16, 5);
    tmp.write("BETA.KEY", beta);
    FlowResult r = run_flow([&] { EXPECT_EQ(db_open(ix, "x", &stamp), -910); }, {});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(stamp, 8u); // file 0's stamp
    EXPECT_EQ(ix.db_mode, 0);
}

} // namespace
