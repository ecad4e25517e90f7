// Filing the cards of the desk: every New or Changed card is written to the card
// file and becomes Saved. Before the file grows, the disk is checked for room
// for the new records, and the user may delete files to make it.
//
// Only the growth of the card file (records beyond the count on disk) needs
// room; rewriting existing records does not. With quiet_filing (memory
// pressure, the exit path after a fatal error) there is no window, no listing
// and no key wait.

#include "files/files.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "cards/cards.h"
#include "platform/asker.h"
#include "platform/hooks.h"

namespace kinfolio {

// The name after the last directory separator or drive prefix.
static const char* base_name(const char* path) {
    const char* base = path;
    for (const char* p = path; *p != '\0'; p++) {
        if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
    }
    return base;
}

// A letter a to z as upper case; any other byte as it is.
static char upper_letter(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Compares two names with the letters a to z taken as upper case.
static bool same_name(const char* a, const char* b) {
    for (;; a++, b++) {
        if (upper_letter(*a) != upper_letter(*b)) return false;
        if (*a == '\0') return true;
    }
}

// True when the name ends in ".CRD", letter case ignored.
static bool is_card_file_name(const char* name) {
    size_t length = strlen(name);
    return length >= 4 && same_name(name + length - 4, ".CRD");
}

// The open pair's own files are never offered: deleting the card file being
// filed, or its index, would lose the family file itself.
static bool is_open_pair_file(FamilyFile& ff, const char* name) {
    char key_name[64];
    snprintf(key_name, sizeof key_name, "%s.KEY", ff.data_file_name);
    return same_name(name, base_name(ff.card_file_path)) || same_name(name, key_name);
}

// Offers the files of the searched directory for deletion until the disk has
// `needed` bytes free. Returns true when there is room at the end.
static bool make_room(FamilyFile& ff, long needed, long* free_bytes) {
    char pattern[8] = "*.*";
    if (ff.data_directory[0] != '\0' && ff.data_directory[1] == ':')
        snprintf(pattern, sizeof pattern, "%c:*.*", ff.data_directory[0]);

    ff.asker().room_needed();
    char found[256];
    bool more = find_first(pattern, found, sizeof found);
    while (more && needed > *free_bytes) {
        const char* name = base_name(found);
        if (!is_marker_file(name) && !is_open_pair_file(ff, name)) {
            if (ff.asker().delete_for_room(name, is_card_file_name(name))) fs_remove(found);
            if (!disk_free_space(ff, free_bytes).is_ok()) *free_bytes = 0;
        }
        more = find_next(pattern, found, sizeof found);
    }
    return needed <= *free_bytes;
}

namespace {

// The filing as the user sees it: begun when it is not quiet, and stopped on
// every return that does not end it with its closing words. The program
// throws nothing; a flow the test harness abandons (by throwing) leaves the
// screen as it stood, for the test to read.
class FilingShown {
public:
    FilingShown(Asker& asker, bool shown) : asker_(asker), shown_(shown) {
        if (shown_) asker_.filing_begins();
    }
    ~FilingShown() {
        if (shown_ && std::uncaught_exceptions() == 0) asker_.filing_stops();
    }
    FilingShown(const FilingShown&) = delete;
    FilingShown& operator=(const FilingShown&) = delete;

    bool shown() const { return shown_; }
    // The filing is done: the user sees how many cards were written.
    void end(int written) {
        if (shown_) asker_.filing_ends(written);
        shown_ = false;
    }

private:
    Asker& asker_;
    bool shown_;
};

} // namespace

// Writes every New or Changed desk card.
Status file_cards(FamilyFile& ff) {
    if (ff.card_file_handle < 0) return told(ff.asker(), "No data file is in use");
    if (refuse_read_only_change(ff)) return Status(FAILED_TOLD);
    FilingShown shown(ff.asker(), !ff.filing_quietly);

    int on_disk = 0;
    if (!card_file_read_word(ff, ff.records_base - 2, &on_disk).is_ok()) return Status(FAILED_TOLD);
    long needed = (long(ff.highest_number) - long(on_disk)) * CARD_RECORD_SIZE;
    long free_bytes = 0;
    // When the free space cannot be found out the records are written anyway:
    // a full disk then shows as a short write, which stops the filing.
    if (needed > 0 && disk_free_space(ff, &free_bytes).is_ok() && needed > free_bytes) {
        if (!make_room(ff, needed, &free_bytes)) {
            if (ff.asker().abort_for_room()) {
                guarded_set_disk_failed(true);
                fatal_error("Out of disk space");
            }
            return Status(FAILED_TOLD);
        }
        ff.asker().room_freed();
    }

    if (!card_file_write_word(ff, ff.records_base - 2, ff.highest_number).is_ok()) return Status(FAILED_TOLD);
    int written = 0;
    bool all_written = true;
    for (int i = 0; i < ff.desk_count; i++) {
        DeskEntry* entry = ff.desk[i];
        if (entry->status != CARD_NEW && entry->status != CARD_CHANGED) continue;
        int number = card_number(&entry->card);
        if (!card_write_allowed(ff, entry)) {
            // Held back and left as it is; the other cards are still filed.
            tell(ff.asker(), "Card # %d is damaged - not saved", number);
            all_written = false;
            continue;
        }
        if (shown.shown()) ff.asker().filing_card(number, card_name(&entry->card, 0));
        Status wrote = card_write(ff, entry);
        if (!wrote.is_ok()) return wrote;
        entry->status = CARD_SAVED;
        written++;
    }
    // Numbers handed out for cards given up before they were filed are counted
    // but never written: the file is made as long as its count says (the
    // missing records read as zeros), so that it is never taken for a file cut
    // short at the next opening.
    FsStat st;
    long end = ff.records_base + long(CARD_RECORD_SIZE) * (ff.highest_number + 1);
    if (fs_handle_stat(ff.card_file_handle, &st) && st.size < end) {
        const uint8_t zero = 0;
        if (guarded_seek(ff.card_file_handle, end - 1, 0) != end - 1 ||
            guarded_write(ff.card_file_handle, &zero, 1) != 1)
            return Status(FAILED_TOLD);
    }
    // Only a save that reached the disk, with the index agreeing, is reported.
    Status synced = data_file_sync(ff);
    if (!synced.is_ok()) return synced;

    shown.end(written);
    return all_written ? Status() : Status(FAILED_TOLD);
}

Status file_cards_quietly(FamilyFile& ff) {
    bool was_quiet = ff.filing_quietly;
    ff.filing_quietly = true;
    Status result = file_cards(ff);
    ff.filing_quietly = was_quiet;
    return result;
}

} // namespace kinfolio
