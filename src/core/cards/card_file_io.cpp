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
int card_file_read_word(FamilyFile& ff, long at, int* value) {
    if (ff.card_file_handle < 0) return 0;
    uint8_t word[2];
    if (guarded_seek(ff.card_file_handle, at, 0) != at) return 0;
    if (guarded_read(ff.card_file_handle, word, 2) != 2) return 0;
    *value = ff.file_version_minor == FILE_VERSION_MINOR ? int(int16_t(card_le16(word))) : int(card_le16(word));
    return 1;
}

// Writes value as a 16-bit word at `at`.
int card_file_write_word(FamilyFile& ff, long at, int value) {
    if (ff.card_file_handle < 0) return 0;
    uint8_t word[2];
    card_put_le16(word, uint16_t(value));
    if (guarded_seek(ff.card_file_handle, at, 0) != at) return 0;
    return guarded_write(ff.card_file_handle, word, 2) == 2 ? 1 : 0;
}

} // namespace kinfolio
