// The family file ground of the card, link, menu and search tests.

#include "support/family_file.h"

#include <cstdlib>
#include <cstring>

#include "form/form.h"
#include "support/status_checks.h"

using namespace kinfolio;

namespace {

// Keys enough for whatever closing a pair at the end of a test may ask.
constexpr int CLOSING_ANSWERS = 20;

} // namespace

// harness_reset has to come first: it replaces the Session object, so configuration or family
// state set before it would go away with the old one.
void family_machine_reset() {
    harness_reset();
    screen_init();
    guarded_files_reset();
    config_set_defaults(session().configuration); // clears the data and index directories too
    session_direct_family(session());
    guarded_set_disk_failed(false);
}

::testing::AssertionResult enter_test_dir(TestPlace* kept, const std::string& dir) {
    char cwd[1024];
    if (!fs_current_dir(cwd, sizeof cwd)) return ::testing::AssertionFailure() << "no working directory";
    // Filled in before PATH or the directory changes, so leave_test_dir can put both back even
    // when fs_change_dir fails below.
    kept->cwd = cwd;
    const char* path = getenv("PATH");
    // Copied into a string before setenv, which may invalidate the pointer getenv returned. An
    // unset PATH is kept as "" and comes back as an empty one.
    kept->path = path != nullptr ? path : "";
    setenv("PATH", "", 1);
    if (!fs_change_dir(dir.c_str())) return ::testing::AssertionFailure() << "cannot enter " << dir;
    return ::testing::AssertionSuccess();
}

void leave_test_dir(const TestPlace& kept) {
    // An empty cwd means enter_test_dir never got as far as changing anything. TearDown can meet
    // this, because gtest runs it even after a fatal failure in SetUp.
    if (kept.cwd.empty()) return;
    fs_change_dir(kept.cwd.c_str());
    setenv("PATH", kept.path.c_str(), 1);
}

void FamilyFileTest::SetUp() {
    family_machine_reset();
    session().family.filing_quietly = ground.quiet;
    session().in_help = false;
    text_changed = false;
    insert_mode = false;
    current_year = HARNESS_YEAR;

    if (ground.place == FAMILY_IN_WORKING_DIR) {
        ASSERT_TRUE(enter_test_dir(&place, tmp.path()));
    } else {
        ASSERT_TRUE(enter_test_dir(&place, work.path()));
        std::string dir = tmp.path() + "/";
        Configuration& config = session().configuration;
        // Strictly less than the array size leaves room for the terminating zero, so the path is
        // not cut short.
        ASSERT_LT(dir.size(), sizeof config.data_directory);
        snprintf(config.data_directory, sizeof config.data_directory, "%s", dir.c_str());
        snprintf(config.index_directory, sizeof config.index_directory, "%s", dir.c_str());
        // The call in family_machine_reset ran while both directories were still empty, so the
        // family is directed again now that they name tmp.
        session_direct_family(session());
    }

    event_table_default(&session().family.event_table);
    compute_event_layout(session().family);
    ASSERT_TRUE(desk_tables_alloc(session().family));
    desk_clear(session().family);
    report_list_clear(session().family.report_list);
    // Comes last because creating a pair runs a real program flow, which needs the configuration,
    // event table and desk in place.
    if (!ground.stem.empty()) create_next_pair();
}

void FamilyFileTest::TearDown() {
    // A flow cut while waiting for a key leaves its windows open.
    message_box_level = 0;
    while (window_top > 0) close_window();
    if (ground.ending == PAIR_CLOSED && session().family.pair_is_open) {
        // Keys left from the test would otherwise be read before the Returns. The answers are
        // pushed here and the flow gets an empty script; run_flow adds to the queue without
        // clearing it first, and drops unread keys afterwards.
        vconsole_clear_keys();
        vconsole_push_keys(std::vector<int>(CLOSING_ANSWERS, KEY_ENTER));
        run_flow([] { close_data_file_pair(session().family); }, {});
    }
    // Runs after a regular close too; the checks on db_mode and the file handle then skip whatever
    // is already closed.
    forget_pair();
    report_list_clear(session().family.report_list);
    fs_clear_faults();
    fs_set_free_space_override(-1);
    leave_test_dir(place);
}

void FamilyFileTest::create_next_pair() {
    stem = ground.stem;
    // The counter goes up on every call, but only from 2 on is it added to the name: with stem
    // "FAM" the first call gives "FAM", the second "FAM2".
    if (++pairs_made > 1) stem += std::to_string(pairs_made);
    create_pair(stem.c_str());
}

// Being static, it leaves stem and pairs_made alone, so a pair created afterwards still gets the
// next running number. The key index is closed first because db_close takes update_stamp, which is
// zeroed further down.
void FamilyFileTest::forget_pair() {
    guarded_set_disk_failed(false); // else the closing calls below would end the program
    if (session().family.key_index.db_mode != 0)
        db_close(session().family.key_index, session().family.update_stamp);
    if (session().family.card_file_handle >= 0) fs_close(session().family.card_file_handle);
    session().family.card_file_handle = -1;
    session().family.card_file_path[0] = '\0';
    desk_clear(session().family);
    guarded_files_reset();
    session().family.pair_is_open = false;
    session().family.data_file_name[0] = '\0';
    session().family.highest_number = 0;
    set_file_version(session().family, FILE_VERSION_MINOR);
    session().family.records_base = 0;
    session().family.update_stamp = 0;
    session().family.filing_quietly = false;
    guarded_set_disk_failed(false);
}

void FamilyFileTest::create_pair(const char* stem) {
    FlowResult r =
        run_flow([&] { ASSERT_TRUE(status_ok(data_file_create(session().family, stem))); }, {KEY_ENTER});
    // A flow still waiting for a key returns from here, before the pair is marked open.
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    session().family.pair_is_open = true;
}

void FamilyFileTest::close_pair() {
    session().family.filing_quietly = true;
    // With no keys in the script, a question asked while closing ends the flow as run out and
    // fails the test instead of being answered.
    FlowResult r = run_flow([] { close_data_file_pair(session().family); }, {});
    session().family.filing_quietly = false;
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    ASSERT_FALSE(session().family.pair_is_open);
}

FlowResult FamilyFileTest::open_pair(const char* stem, const std::vector<int>& keys, int* result) {
    *result = -1;
    // If the flow is stopped, FlowStop unwinds the lambda before the assignment and *result keeps
    // its -1. Nothing is asserted here, so the caller must check it.
    FlowResult r = run_flow([&] { *result = data_file_open(session().family, stem).is_ok() ? 1 : 0; }, keys);
    if (*result == 1) session().family.pair_is_open = true;
    return r;
}

DeskEntry* FamilyFileTest::new_card(const std::vector<std::string>& names) {
    DeskEntry* entry = nullptr;
    // Number 0 asks for a new card. The status is dropped; a null entry is what tells the caller
    // that no card came.
    FlowResult r = run_flow([&] { (void)card_load(session().family, 0, &entry); }, {});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    if (entry == nullptr) return nullptr;
    std::string block;
    // Each name is stored with its own zero byte: "Smith,John" and "Smith,J" make a block of 11 +
    // 8 = 19 bytes.
    for (const std::string& name : names) block += name + '\0';
    if (!block.empty()) {
        EXPECT_TRUE(card_area_resize(entry, 0, int(block.size())).is_ok());
        memcpy(entry->card.bytes + CARD_HEAD_SIZE, block.data(), block.size());
        card_set_names_length(&entry->card, int(block.size()));
    }
    return entry;
}

// The names are not read back from the card, so pass the same ones as to new_card, or the index
// and the card will disagree.
void FamilyFileTest::index_and_desk(DeskEntry* entry, const std::vector<std::string>& names) {
    for (const std::string& name : names)
        add_name_keys(session().family.key_index, name.c_str(), card_number(&entry->card));
    session().family.desk[session().family.desk_count++] = entry;
}

DeskEntry* FamilyFileTest::add_card(const std::vector<std::string>& names, int comment_length) {
    DeskEntry* entry = new_card(names);
    if (entry == nullptr) return nullptr;
    if (comment_length > 0) {
        // Taken only after new_card has stored the names. Offsets given to card_area_resize count
        // from the end of the card head, hence CARD_HEAD_SIZE in the memset.
        int at = comments_offset(&entry->card);
        EXPECT_TRUE(card_area_resize(entry, at, comment_length).is_ok());
        memset(entry->card.bytes + CARD_HEAD_SIZE + at, 'c', size_t(comment_length));
    }
    EXPECT_TRUE(status_ok(check_card_layout(&entry->card)));
    index_and_desk(entry, names);
    return entry;
}

void FamilyFileTest::marry(DeskEntry* a, DeskEntry* b) {
    // Two passes with the roles swapped, one for each card. In each, room is opened at the end of
    // the list and the count raised before link i is written, so that slot i exists by then.
    for (auto [one, other] : {std::pair{a, b}, std::pair{b, a}}) {
        int i = card_spouse_count(&one->card);
        ASSERT_TRUE(card_area_resize(one, spouse_link_offset(&one->card, i), SPOUSE_LINK_SIZE).is_ok());
        card_set_spouse_count(&one->card, i + 1);
        SpouseLink link = {};
        link.spouse = card_number(&other->card);
        ASSERT_EQ(spouse_link_write(&one->card, i, &link), 1);
        ASSERT_TRUE(status_ok(check_card_layout(&one->card)));
    }
}

// In each branch the offset is taken before the count goes up, so it points just past the last
// link: with two parents, at is the offset of link 2. The number is stored in 16 bits, and
// relation is ignored for a spouse link.
void FamilyFileTest::append_link(DeskEntry* entry, LinkList list, int number, int relation) {
    CardRecord* c = &entry->card;
    int at;
    int size = list == SPOUSES ? SPOUSE_LINK_SIZE : KIN_LINK_SIZE;
    if (list == SPOUSES) {
        at = spouse_link_offset(c, card_spouse_count(c));
        card_set_spouse_count(c, card_spouse_count(c) + 1);
    } else if (list == PARENTS) {
        at = parent_link_offset(c, card_parent_count(c));
        card_set_parent_count(c, card_parent_count(c) + 1);
    } else {
        at = child_link_offset(c, card_child_count(c));
        card_set_child_count(c, card_child_count(c) + 1);
    }
    ASSERT_TRUE(card_area_resize(entry, at, size).is_ok());
    card_put_le16(c->bytes + CARD_HEAD_SIZE + at, uint16_t(number));
    if (list != SPOUSES) c->bytes[CARD_HEAD_SIZE + at + 2] = uint8_t(relation);
}

Status FamilyFileTest::file_quietly() {
    // Stays as the result when the flow is stopped before file_cards returns.
    Status result(-1, "the filing did not return");
    session().family.filing_quietly = true;
    FlowResult r = run_flow([&] { result = file_cards(session().family); }, {});
    session().family.filing_quietly = false;
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    return result;
}

FlowResult FamilyFileTest::run_all(const std::function<void()>& fn, const std::vector<int>& keys) {
    FlowResult r = run_flow(fn, keys);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    // A script too short fails the check above, one too long fails here. A flow that ends through
    // platform_exit can pass both; r.exited tells it apart.
    EXPECT_EQ(r.keys_left, 0u) << r.screen;
    return r;
}

FlowResult FamilyFileTest::run_until_wait(const std::function<void()>& fn, const std::vector<int>& keys) {
    FlowResult r = run_flow(fn, keys);
    // The flow was unwound in the middle of its work, so its windows are still open; call
    // clear_screen_state before going on with the screen.
    EXPECT_TRUE(r.keys_ran_out) << r.screen;
    return r;
}

void FamilyFileTest::clear_screen_state() {
    message_box_level = 0;
    while (window_top > 0) close_window();
    screen_init();
    vconsole_clear_tones();
}

std::vector<std::string> FamilyFileTest::index_walk(int key) {
    std::vector<std::string> walk;
    char value[KEY_LENGTH + 1];
    int32_t card = 0;
    (void)key_find(session().family.key_index, key, nullptr, &card);
    // Any non-zero return ends the walk, so an error looks like the end of the index. Cards
    // sharing a value give separate entries.
    while (key_next(session().family.key_index, key, value, &card) == 0)
        walk.push_back(std::string(value) + "#" + std::to_string(card));
    return walk;
}

std::string FamilyFileTest::names_of(const DeskEntry* entry) {
    std::string all;
    for (int i = 0; i < card_name_count(&entry->card); i++) {
        if (i > 0) all += "|";
        all += card_name(&entry->card, i);
    }
    return all;
}

std::string FamilyFileTest::record_on_disk(const std::string& stem, int number) const {
    std::string bytes = tmp.read(stem + ".CRD");
    // records_base belongs to the session, not to the stem asked for, and forget_pair sets it to
    // 0. With base 0, record 2 starts at byte 1010 and the file must hold at least 1515 bytes.
    size_t at = size_t(session().family.records_base) + size_t(CARD_RECORD_SIZE) * size_t(number);
    if (bytes.size() < at + CARD_RECORD_SIZE) return "";
    return bytes.substr(at, CARD_RECORD_SIZE);
}

int FamilyFileTest::word_in(const std::string& name, size_t at) const {
    std::string bytes = tmp.read(name);
    if (bytes.size() < at + 2) return -1;
    // The casts matter where char is signed: a byte of 0x80 or more would turn negative and spoil
    // the other half. Bytes 34 12 give 0x1234.
    return uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8);
}

void FamilyFileTest::patch(const std::string& name, size_t at, const std::string& bytes) const {
    std::string all = tmp.read(name);
    // Patching past the end grows the file, with zeros in the gap: two bytes at 12 in a 10-byte
    // file make it 14 long. Otherwise the length stays and later bytes do not move.
    if (all.size() < at + bytes.size()) all.resize(at + bytes.size(), '\0');
    all.replace(at, bytes.size(), bytes);
    tmp.write(name, all);
}

std::string FamilyFileTest::le16(int v) {
    // Built from a list of chars, so zero bytes are kept and the result is two bytes long for any
    // v: 300 gives 2C 01.
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)};
}
