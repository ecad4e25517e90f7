// Feeds arbitrary bytes to the desk as the cards of a card file: the header of
// a real new file (so that the dictionary and the key file open), with the
// highest card number, the free chain, optionally the event table, and every
// record taken from the input. The pair is opened (which rebuilds the index
// from the cards), every card is read through card_get and summarised, taken
// onto the desk, marked changed and filed: whatever the records hold, nothing
// may read or write outside a card's buffer, hang or leak.
//
// Input: u16 highest_number, u16 free_chain, u8 flags (bit 0: the next 206
// bytes are the event table; bit 1: the file is of version 1.2, whose numbers
// go up to 65535 and are read unsigned), then records of 505 bytes (a last short one is
// kept as it is, as a file cut short would be).

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cards/cards.h"
#include "files/files.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "storage/storage.h"
#include "fuzz_family_file.h"
#include "form/form.h"

using namespace kinfolio;

// The session the target runs in, as the program would. Made on first use, so
// that it goes before the machine's own state when the process ends.
static Session& fuzz_session() {
    static Session session;
    return session;
}

// A message box that waits after the keys ran out would end the run.
static void keys_ran_out() {
    __builtin_trap();
}

// The card file as data_file_create made it: header, dictionary, count word.
static std::vector<uint8_t> header;
static long base = 0; // records_base of that file

static void give_keys(size_t n) {
    vconsole_clear_keys();
    vconsole_push_keys(std::vector<int>(n, KEY_ENTER));
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fs_set_sync_to_disk(false); // thousands of runs a minute: the disk is not what is tried here
    static char scratch[] = "/tmp/kinfolio-fuzz-cards-XXXXXX";
    if (mkdtemp(scratch) == nullptr) abort();
    make_fuzz_family_file(fuzz_session(), scratch, keys_ran_out, &header, &base);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    std::vector<uint8_t> file = header;
    memcpy(file.data() + base - 2, data, 2);              // highest_number
    memcpy(file.data() + CRD_FREE_CHAIN_AT, data + 2, 2); // free chain
    if (data[4] & 2) file[CRD_VERSION_AT + 2] = uint8_t(FILE_VERSION_WIDE_MINOR);
    size_t at = 5;
    if ((data[4] & 1) && size >= at + EVENT_TABLE_SIZE) {
        memcpy(file.data() + 23, data + at, EVENT_TABLE_SIZE);
        at += EVENT_TABLE_SIZE;
    }
    file.resize(file.size() + CARD_RECORD_SIZE, 0); // the template record
    file.insert(file.end(), data + at, data + size);
    int handle = fs_create("FUZZ.CRD");
    if (handle < 0 || fs_write(handle, file.data(), file.size()) != long(file.size())) abort();
    fs_close(handle);

    event_table_default(&fuzz_session().family.event_table);
    compute_event_layout(fuzz_session().family);
    give_keys(20000);
    if (data_file_open(fuzz_session().family, "FUZZ").is_ok()) {
        fuzz_session().family.pair_is_open = true;
        for (int number = 1; number <= fuzz_session().family.highest_number && number <= fuzz_session().family.card_limit; number++) {
            give_keys(16);
            CardSummary summary;
            card_summary(fuzz_session().family, number, &summary);
            DeskEntry* entry = card_get(fuzz_session().family, number);
            if (entry && check_card_layout(&entry->card).is_ok()) {
                // Sound cards may be changed and filed; damaged ones are refused.
                DeskEntry* taken = desk_take(fuzz_session().family, number);
                if (taken) {
                    (void)card_area_resize(taken, comments_offset(&taken->card), 40);
                    card_mark_changed(taken);
                }
            }
            if (fuzz_session().family.desk_count >= DESK_LIMIT - 1 || number % 32 == 0) {
                (void)file_cards(fuzz_session().family);
                desk_clear(fuzz_session().family);
            }
        }
        give_keys(64);
        (void)file_cards(fuzz_session().family);
        close_data_file_pair(fuzz_session().family);
    } else if (fuzz_session().family.card_file_handle >= 0) {
        guarded_close(fuzz_session().family.card_file_handle);
        fuzz_session().family.card_file_handle = -1;
    }
    desk_clear(fuzz_session().family);
    fuzz_session().family.pair_is_open = false;
    guarded_files_reset();
    return 0;
}
