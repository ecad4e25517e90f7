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

#include "cards/cards.h"
#include "screen/screen.h"
#include "platform/hooks.h"

namespace kinfolio {

bool quiet_filing = false;

static constexpr ScreenRect FILING_WINDOW = {10, 6, 62, 16};

// The name after the last directory separator or drive prefix.
static const char* base_name(const char* path) {
    const char* base = path;
    for (const char* p = path; *p != '\0'; p++) {
        if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
    }
    return base;
}

// Compares two names with the letters a to z taken as upper case.
static bool same_name(const char* a, const char* b) {
    for (;; a++, b++) {
        if (to_upper((unsigned char)*a) != to_upper((unsigned char)*b)) return false;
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
    if (data_directory[0] != '\0' && data_directory[1] == ':')
        snprintf(pattern, sizeof pattern, "%c:*.*", data_directory[0]);

    beep(ATTENTION_TONE);
    put_text("\nNot enough space on disk for this file", colours.entry_attr);
    put_text("\nDelete some files to make room:", colours.entry_attr);
    char found[256];
    bool more = find_first(pattern, found, sizeof found);
    while (more && needed > *free_bytes) {
        const char* name = base_name(found);
        if (!is_marker_file(name) && !is_open_pair_file(ff, name)) {
            put_formatted(colours.text_attr, "\nDelete %s? ", name);
            int answer = 'N';
            int key = ask_yes_no('N', &answer);
            if (key != KEY_ESC && answer == 'Y') {
                bool confirmed = true;
                if (is_card_file_name(name)) {
                    beep(ATTENTION_TONE);
                    put_formatted(colours.text_attr, "\n%s a Card Data File, are you sure? ", name);
                    key = ask_yes_no('N', &answer);
                    confirmed = key != KEY_ESC && answer == 'Y';
                }
                if (confirmed) fs_remove(found);
            }
            if (!disk_free_space(ff, free_bytes)) *free_bytes = 0;
        }
        more = find_next(pattern, found, sizeof found);
    }
    return needed <= *free_bytes;
}

// Writes every New or Changed desk card.
int file_cards(FamilyFile& ff) {
    if (ff.card_file_handle < 0) {
        message_box("No data file is in use");
        return 0;
    }
    bool windowed = !quiet_filing;
    if (windowed) {
        open_window(FILING_WINDOW);
        set_window_title("Filing Cards", colours.top_line_attr);
    }

    int on_disk = 0;
    if (!card_file_read_word(ff, ff.records_base - 2, &on_disk)) {
        if (windowed) close_window();
        return 0;
    }
    long needed = (long(ff.highest_number) - long(on_disk)) * CARD_RECORD_SIZE;
    long free_bytes = 0;
    // When the free space cannot be found out the records are written anyway:
    // a full disk then shows as a short write, which stops the filing.
    if (needed > 0 && disk_free_space(ff, &free_bytes) && needed > free_bytes) {
        if (!make_room(ff, needed, &free_bytes)) {
            beep(ATTENTION_TONE);
            put_text("\n", colours.text_attr);
            put_text("Still not enough room, Abort Program? ", colours.entry_attr);
            int answer = 'N';
            int key = ask_yes_no('N', &answer);
            if (key != KEY_ESC && answer == 'Y') {
                disk_failed = true;
                fatal_error("Out of disk space");
            }
            if (windowed) close_window();
            return 0;
        }
        put_text("\nEnough room freed, Continuing", colours.text_attr);
    }

    if (!card_file_write_word(ff, ff.records_base - 2, ff.highest_number)) {
        if (windowed) close_window();
        return 0;
    }
    int written = 0;
    bool all_written = true;
    for (int i = 0; i < ff.desk_count; i++) {
        DeskEntry* entry = ff.desk[i];
        if (entry->status != CARD_NEW && entry->status != CARD_CHANGED) continue;
        int number = card_number(&entry->card);
        if (!card_write_allowed(entry)) {
            // Held back and left as it is; the other cards are still filed.
            message_box("Card # %d is damaged - not saved", number);
            all_written = false;
            continue;
        }
        if (windowed) {
            const char* name = card_name(&entry->card, 0);
            put_formatted(colours.text_attr, "\n Card:%d: %s", number, name != nullptr ? name : "");
        }
        if (!card_write(ff, entry)) {
            if (windowed) close_window();
            return 0;
        }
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
            guarded_write(ff.card_file_handle, &zero, 1) != 1) {
            if (windowed) close_window();
            return 0;
        }
    }
    // Only a save that reached the disk, with the index agreeing, is reported.
    if (!data_file_sync(ff)) {
        if (windowed) close_window();
        return 0;
    }

    if (windowed) {
        if (written == 0) put_text("\nNo Changes to save", colours.text_attr);
        put_text("\n\nPRESS ANY KEY", colours.text_attr);
        get_key();
        close_window();
    }
    return all_written ? 1 : 0;
}

int file_cards_quietly(FamilyFile& ff) {
    bool was_quiet = quiet_filing;
    quiet_filing = true;
    int result = file_cards(ff);
    quiet_filing = was_quiet;
    return result;
}

} // namespace kinfolio
