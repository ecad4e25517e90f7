// Repairing a pair after its check: a backup copy of both files first (NAME.CR~
// beside the card file, NAME.KE~ beside the key file; when an earlier repair
// left those, the next free numbered set NAME.CR~2 and NAME.KE~2, and so on,
// so that no backup is ever written over), then only the fixes the program
// itself makes without asking anybody:
//   - a card count that does not fit the file is set as opening the pair sets it;
//   - a damaged free list is cleared (its deleted records stay where they are,
//     and new cards take fresh numbers), as handing out a number does;
//   - a link that names no card, the card itself, or a card without the other
//     half is removed from the card holding it, as deleting such a link does;
//   - a key file that is missing, stamped otherwise, damaged or out of step with
//     the cards is built again from the cards.
// Damaged cards and halves that disagree are left for a person: any change to
// them would be a guess.
#include <algorithm>
#include <cassert>
#include <cstring>

#include "check/check.h"
#include "files/files.h"
#include "platform/platform.h"
#include "storage/storage.h"

namespace kinfolio {

bool check_copy_file(const std::string& from, const std::string& to) {
    return file_copy(from.c_str(), to.c_str(), false);
}

namespace {

constexpr char LIST_WORDS[3][7] = {"spouse", "parent", "child"};
const int LINK_SIZES[3] = {SPOUSE_LINK_SIZE, KIN_LINK_SIZE, KIN_LINK_SIZE};

// The names of backup set n: NAME.CR~ and NAME.KE~ for the first, NAME.CR~2
// and NAME.KE~2 for the second, and so on.
std::string backup_suffix(int n) {
    return n <= 1 ? std::string("~") : "~" + std::to_string(n);
}

// The highest number of backup sets looked for; more than any person keeps.
constexpr int BACKUP_SET_LIMIT = 999;

// Copies a file and makes the copy durable before the repair changes anything.
bool copy_durably(const std::string& from, const std::string& to) {
    if (!check_copy_file(from, to)) return false;
    int copy = fs_open(to.c_str(), FS_READ_WRITE);
    if (copy < 0) return false;
    bool synced = fs_sync(copy) == 0;
    return fs_close(copy) == 0 && synced;
}

// Keeps both files in the first backup set whose names are both free: an
// earlier repair's backup (perhaps the only copy of the pair as it was before
// any repair, when that repair was interrupted) is never written over. Says
// which file holds what. False (with report.stopped) when a copy fails.
} // namespace

bool check_make_backups(PairCheck* check) {
    const PairPaths& p = check->paths;
    const bool has_keys = fs_exists(p.key_path.c_str());
    std::string earlier;
    int n = 1;
    for (; n <= BACKUP_SET_LIMIT; n++) {
        std::string card_name = p.card_dir + p.stem + ".CR" + backup_suffix(n);
        std::string key_name = p.index_dir + p.stem + ".KE" + backup_suffix(n);
        bool card_taken = fs_exists(card_name.c_str()), key_taken = fs_exists(key_name.c_str());
        if (!card_taken && !key_taken) break;
        for (const std::string* name : {&card_name, &key_name}) {
            if (!fs_exists(name->c_str())) continue;
            earlier += (earlier.empty() ? "" : ", ") + *name;
        }
    }
    if (n > BACKUP_SET_LIMIT) {
        check->report.stopped = "no free name for a backup beside " + p.card_path + ": nothing was changed";
        return false;
    }
    std::string card_backup = p.card_dir + p.stem + ".CR" + backup_suffix(n);
    if (!copy_durably(p.card_path, card_backup)) {
        check->report.stopped = "the backup " + card_backup + " cannot be written: nothing was changed";
        return false;
    }
    std::string line = "backup: " + card_backup;
    if (has_keys) {
        std::string key_backup = p.index_dir + p.stem + ".KE" + backup_suffix(n);
        if (!copy_durably(p.key_path, key_backup)) {
            check->report.stopped = "the backup " + key_backup + " cannot be written: nothing was changed";
            return false;
        }
        line += " and " + key_backup;
    }
    if (!earlier.empty()) line += " (the pair before this repair); kept from earlier repairs: " + earlier;
    check_change(&check->report, "%s", line.c_str());
    return true;
}

namespace {

int list_count(const CardRecord* card, int list) {
    if (list == 0) return card_spouse_count(card);
    return list == 1 ? card_parent_count(card) : card_child_count(card);
}

// Takes link `index` of `list` out of the card, lowering its count.
bool remove_link(DeskEntry* entry, int list, int index, int* target) {
    CardRecord* card = &entry->card;
    if (index < 0 || index >= list_count(card, list)) return false;
    int at = list == 0   ? spouse_link_offset(card, index)
             : list == 1 ? parent_link_offset(card, index)
                         : child_link_offset(card, index);
    if (at < 0 || at + 2 > card->capacity) return false;
    *target = card_le16(card->bytes + CARD_HEAD_SIZE + at);
    if (!card_area_resize(entry, at, -LINK_SIZES[list]).is_ok()) return false;
    int count = list_count(card, list) - 1;
    if (list == 0) card_set_spouse_count(card, count);
    if (list == 1) card_set_parent_count(card, count);
    if (list == 2) card_set_child_count(card, count);
    return true;
}

// Removes the links marked by the check, card by card, and writes each card.
void remove_links(FamilyFile& ff, PairCheck* check) {
    std::vector<PairCheck::LinkRemoval> removals = check->removals;
    // By card, and within a list from the last link back, so that the indexes
    // still to come keep their meaning.
    std::sort(removals.begin(), removals.end(), [](const auto& a, const auto& b) {
        if (a.card != b.card) return a.card < b.card;
        if (a.list != b.list) return a.list < b.list;
        return a.index > b.index;
    });
    size_t i = 0;
    while (i < removals.size()) {
        int number = removals[i].card;
        size_t end = i;
        while (end < removals.size() && removals[end].card == number) end++;
        DeskEntry* entry = nullptr;
        if (!card_load(ff, number, &entry).is_ok()) {
            check_change(&check->report, "not repaired: card %d: cannot be read again to remove its links",
                         number);
            i = end;
            continue;
        }
        std::vector<std::string> done;
        for (size_t k = i; k < end; k++) {
            int target = 0;
            if (remove_link(entry, removals[k].list, removals[k].index, &target))
                done.push_back(std::string(LIST_WORDS[removals[k].list]) + " link to card " +
                               std::to_string(target));
        }
        if (card_write(ff, entry).is_ok()) {
            for (const std::string& what : done)
                check_change(&check->report, "card %d: removed the %s", number, what.c_str());
        } else {
            check_change(&check->report, "not repaired: card %d: its links could not be written", number);
        }
        card_entry_free(entry);
        i = end;
    }
}

// Builds the key file again from every main card that loads, stamped as the
// card file is.
void rebuild_index(FamilyFile& ff, PairCheck* check) {
    if (check_read_dictionary(ff, check, check->paths.index_dir) != DB_OK) {
        check_change(&check->report, "not repaired: index: cannot be rebuilt: the dictionary cannot be read");
        return;
    }
    int initialized = db_initialize(ff.key_index, "x", ff.update_stamp).code();
    if (initialized != DB_OK) {
        check_change(&check->report, "not repaired: index: cannot be rebuilt (%s)",
                     db_error_text(initialized));
        dict_release(ff.key_index);
        return;
    }
    int failed = 0, names = 0;
    int first_error = DB_OK;
    for (int number = 1; number <= check->count; number++) {
        const CheckedCard* card = &check->cards[number];
        if (!card->loads) continue;
        for (int i = 0; i < card_name_count(&card->view); i++) {
            const char* name = card_name(&card->view, i);
            if (name == nullptr) continue;
            names++;
            failed += insert_name_keys(ff.key_index, name, number, &first_error);
        }
    }
    db_close(ff.key_index, ff.update_stamp);
    dict_release(ff.key_index);
    if (failed > 0)
        check_change(&check->report, "not repaired: index: rebuilt, but %d entries could not be made (%s)",
                     failed, db_error_text(first_error));
    else
        check_change(&check->report, "index: rebuilt from the cards (%d names)", names);
}

} // namespace

bool check_repair(FamilyFile& ff, PairCheck* check) {
    assert(check->writing && check->handle >= 0);
    if (!check_make_backups(check)) {
        check_close_card_file(ff, check);
        return false;
    }
    ff.card_file_handle = check->handle;
    ff.records_base = long(check->count_offset) + 2;
    ff.highest_number = check->count;

    if (check->count_damaged) {
        if (card_file_write_word(ff, long(check->count_offset), check->count).is_ok())
            check_change(&check->report, "header: card count set to %d", check->count);
        else
            check_change(&check->report, "not repaired: header: the card count could not be written");
    }
    if (check->free_list_damaged) {
        if (card_file_write_word(ff, CRD_FREE_CHAIN_AT, 0).is_ok())
            check_change(&check->report, "free list cleared: its deleted records are no longer handed out");
        else
            check_change(&check->report, "not repaired: free list: could not be cleared");
    }
    if (!check->removals.empty()) remove_links(ff, check);
    if (check->index_damaged && check->dictionary_read) rebuild_index(ff, check);
    check_close_card_file(ff, check);
    return true;
}

} // namespace kinfolio
