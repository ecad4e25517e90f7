// The key file: whether it is there and opens, whether its stamp is the card
// file's, its whole tree (check_key_tree), and its entries against the cards:
// both keys of every name of every main card that loads, and nothing else.
//
// The engine opens its files for writing and keeps markers beside them, and
// closing it stamps page zero. So the check runs it on a copy of the key file
// in a temporary directory of its own; the user's key file is only read.
#include <algorithm>
#include <cstring>
#include <tuple>

#include "check/check.h"
#include "files/files.h"
#include "platform/platform.h"
#include "storage/storage.h"

namespace kinfolio {

namespace {

constexpr char KEY_WORDS[2][11] = {"full-name", "first-name"};

// One index entry: key number, value as the key compares it, card.
using Entry = std::tuple<int, std::string, int32_t>;

// The value as a key of this system compares it: at most KEY_LENGTH bytes,
// letters in lower case.
std::string compared_value(const char* value) {
    std::string v(value, strnlen(value, KEY_LENGTH));
    for (char& c : v)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return v;
}

// The entries the cards call for.
std::vector<Entry> expected_entries(const PairCheck* check) {
    std::vector<Entry> entries;
    for (int number = 1; number <= check->count; number++) {
        const CheckedCard* card = &check->cards[number];
        if (!card->loads) continue;
        for (int i = 0; i < card_name_count(&card->view); i++) {
            const char* name = card_name(&card->view, i);
            if (name == nullptr) continue;
            char first[GIVEN_FIRST_MAX + 1];
            given_first(name, first);
            entries.emplace_back(NAME_KEY, compared_value(name), number);
            entries.emplace_back(FIRST_NAME_KEY, compared_value(first), number);
        }
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The entries the key file holds (the tree is sound). False when a walk failed,
// with the engine's last status in *failed.
bool index_entries(FamilyFile& ff, std::vector<Entry>* entries, std::vector<std::string>* shown,
                   int* failed) {
    long limit = long(ff.key_index.page_zero[0].next_page) * MAX_KEYS + 2; // more than a sound tree holds
    for (int key = NAME_KEY; key <= FIRST_NAME_KEY; key++) {
        int32_t card = 0;
        *failed = key_find(ff.key_index, key, nullptr, &card).code();
        if (*failed != DB_OK) return false;
        char value[KEY_LENGTH + 1];
        int status = DB_OK;
        for (long steps = 0; steps < limit; steps++) {
            status = key_next(ff.key_index, key, value, &card).code();
            if (status != DB_OK) break;
            entries->emplace_back(key, compared_value(value), card);
            shown->push_back(value);
        }
        if (status != DB_NOT_FOUND) {
            *failed = status;
            return false;
        }
    }
    return true;
}

// Why an entry the cards do not call for is wrong.
std::string extra_reason(const PairCheck* check, int32_t card) {
    if (card <= 0 || card > check->count) return "which does not exist";
    switch (check->kinds[size_t(card)]) {
        case CHECKED_BLANK: return "which is a blank record";
        case CHECKED_EXPANSION: return "which is an expansion record";
        case CHECKED_DELETED: return "which is a deleted record";
        default: return "which holds no such name";
    }
}

// Compares the key file's entries with the cards' names.
void compare_entries(FamilyFile& ff, PairCheck* check) {
    std::vector<Entry> held;
    std::vector<std::string> shown;
    int failed = DB_OK;
    if (!index_entries(ff, &held, &shown, &failed)) {
        check_problem(&check->report, "index: its entries cannot be walked to the end (%s)",
                      db_error_text(failed));
        check->index_damaged = true;
        return;
    }
    check->index_entries = int(held.size());
    std::vector<std::pair<Entry, std::string>> sorted;
    for (size_t i = 0; i < held.size(); i++) sorted.push_back({held[i], shown[i]});
    std::sort(sorted.begin(), sorted.end());
    std::vector<Entry> wanted = expected_entries(check);
    size_t a = 0, b = 0;
    while (a < sorted.size() || b < wanted.size()) {
        if (b == wanted.size() || (a < sorted.size() && sorted[a].first < wanted[b])) {
            int32_t card = std::get<2>(sorted[a].first);
            // The entries of a card that does not load are the card's own fault.
            bool own_fault = card > 0 && card <= check->count && check->kinds[size_t(card)] == CHECKED_MAIN &&
                             !check->cards[size_t(card)].loads;
            if (!own_fault) {
                check_problem(&check->report, "index: the %s key's entry \"%s\" names card %ld, %s",
                              KEY_WORDS[std::get<0>(sorted[a].first)], sorted[a].second.c_str(), (long)card,
                              extra_reason(check, card).c_str());
                check->index_damaged = true;
            }
            a++;
        } else if (a == sorted.size() || wanted[b] < sorted[a].first) {
            int32_t card = std::get<2>(wanted[b]);
            const char* name = nullptr;
            const CardRecord* view = &check->cards[size_t(card)].view;
            // The name as the card holds it, for the message.
            char first[GIVEN_FIRST_MAX + 1] = "";
            for (int i = 0; i < card_name_count(view) && name == nullptr; i++) {
                const char* n = card_name(view, i);
                if (n == nullptr) continue;
                given_first(n, first);
                if (compared_value(std::get<0>(wanted[b]) == NAME_KEY ? n : first) == std::get<1>(wanted[b]))
                    name = std::get<0>(wanted[b]) == NAME_KEY ? n : first;
            }
            check_problem(&check->report, "index: the %s key lacks \"%s\" of card %ld",
                          KEY_WORDS[std::get<0>(wanted[b])],
                          name != nullptr ? name : std::get<1>(wanted[b]).c_str(), (long)card);
            check->index_damaged = true;
            b++;
        } else {
            a++;
            b++;
        }
    }
}

} // namespace

void check_index(FamilyFile& ff, PairCheck* check) {
    if (!check->dictionary_read) return; // reported with the header
    const std::string& key_path = check->paths.key_path;
    if (!fs_exists(key_path.c_str())) {
        check_problem(&check->report, "index: the key file %s is missing", key_path.c_str());
        check->index_damaged = true;
        return;
    }
    // The key file is read where it lies, by an engine that opens it for
    // reading alone and writes nothing: no page zero, no mark, no marker.
    int probe = fs_open(key_path.c_str(), FS_READ_ONLY);
    if (probe < 0) {
        check_problem(&check->report, "index: the key file %s cannot be read", key_path.c_str());
        check->index_damaged = true;
        return;
    }
    fs_close(probe);
    if (check_read_dictionary(ff, check, check->paths.index_dir) != DB_OK) {
        check_problem(&check->report, "index: not checked: the key file cannot be named");
        return;
    }
    ff.key_index.read_only = true;
    ff.key_index.unguarded = true;
    uint32_t stamp = 0;
    bool checking_trees = ff.key_index.db_check_trees;
    ff.key_index.db_check_trees = false;
    int status = db_open(ff.key_index, "x", &stamp).code();
    ff.key_index.db_check_trees = checking_trees;
    if (status == DB_NO_MEMORY) {
        // The program's own shortage, not the file's fault: nothing to repair.
        check->report.stopped = "not enough memory to check the index";
    } else if (status != DB_OK) {
        check_problem(&check->report, "index: the key file is damaged (%s)", db_error_text(status));
        check->index_damaged = true;
    } else {
        if (stamp == page_changing_stamp(ff.update_stamp)) {
            check_problem(&check->report, "index: marked as being changed: the program that changed it "
                                          "did not finish saving");
            check->index_damaged = true;
        } else if (stamp != ff.update_stamp) {
            check_problem(&check->report,
                          "index: stamped %lu, the card file %lu: it was not closed with these cards",
                          (unsigned long)stamp, (unsigned long)ff.update_stamp);
            check->index_damaged = true;
        }
        bool trees_sound = true;
        for (int file = 0; file < ff.key_index.dict_file_count; file++) {
            if (ff.key_index.dict_files[file].type != 'k') continue;
            Status tree = check_key_tree(ff.key_index, file);
            if (tree == DB_OK) continue;
            trees_sound = false;
            if (tree == DB_NO_MEMORY) {
                check->report.stopped = "not enough memory to check the index";
                continue;
            }
            check_problem(&check->report, "index: the key tree is damaged: %s", tree.message().c_str());
            check->index_damaged = true;
        }
        if (trees_sound) {
            compare_entries(ff, check);
            // The opening's own test of the entries must agree: a pair this
            // check calls sound is never rebuilt when it is opened.
            Status entries = check->index_damaged ? Status() : index_check_entries(ff);
            if (!entries.is_ok()) {
                check_problem(&check->report, "index: %s", entries.message().c_str());
                check->index_damaged = true;
            }
        }
        db_close(ff.key_index, stamp);
    }
    dict_release(ff.key_index);
    ff.key_index.read_only = false;
    ff.key_index.unguarded = false;
}

} // namespace kinfolio
