// Reading records and header words of the open card file.
//
// Record N lies at records_base + 505 x N; the 16-bit header words
// (highest_number at records_base - 2, free_chain at offset 21) are
// little-endian. Every access goes through the guarded calls.

#include "file_guard/file_guard.h"

#include "cards/cards.h"

namespace kinfolio {

// Reads record `number` into buffer (505 bytes). A number outside the file's
// range, a failed seek or a short read gives nullptr.
uint8_t* card_record_read(FamilyFile& ff, int number, uint8_t* buffer) {
    if (ff.card_file_handle < 0 || number < 0 || number > ff.card_limit) return nullptr;
    long at = ff.records_base + long(CARD_RECORD_SIZE) * number;
    if (guarded_seek(ff.card_file_handle, at, 0) != at) return nullptr;
    if (guarded_read(ff.card_file_handle, buffer, CARD_RECORD_SIZE) != CARD_RECORD_SIZE) return nullptr;
    return buffer;
}

// Reads the 16-bit word at `at` into *value: signed in a 1.1 file, where no
// sound value reaches the sign bit, unsigned in a 1.2 file.
Status card_file_read_word(FamilyFile& ff, long at, int* value) {
    if (ff.card_file_handle < 0) return Status(NOT_DONE, "the card file is not open");
    uint8_t word[2];
    // A failing call told the user; a file that ends short of the word did not.
    if (guarded_seek(ff.card_file_handle, at, 0) != at) return Status(FAILED_TOLD);
    long got = guarded_read(ff.card_file_handle, word, 2);
    if (got < 0) return Status(FAILED_TOLD);
    if (got != 2) return Status(NOT_DONE, "the card file ends inside its header");
    *value = ff.file_version_minor == FILE_VERSION_MINOR ? int(int16_t(card_le16(word))) : int(card_le16(word));
    return Status();
}

// Writes value as a 16-bit word at `at`.
Status card_file_write_word(FamilyFile& ff, long at, int value) {
    if (ff.card_file_handle < 0) return Status(NOT_DONE, "the card file is not open");
    uint8_t word[2];
    card_put_le16(word, uint16_t(value));
    if (guarded_seek(ff.card_file_handle, at, 0) != at) return Status(FAILED_TOLD);
    long put = guarded_write(ff.card_file_handle, word, 2);
    if (put < 0) return Status(FAILED_TOLD);
    if (put != 2) return Status(NOT_DONE, "the header word was not written whole");
    return Status();
}

} // namespace kinfolio
