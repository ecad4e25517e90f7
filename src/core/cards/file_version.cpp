// The two versions of the card file and what follows from them: the card
// limit, the level of the "only room" warning and the way out of a full 1.1
// file. Both versions share the header, the records and the key file; a 1.2
// file only carries another version word, so that a program that knows 1.1
// alone refuses it instead of misreading numbers above 32767.
#include "cards/cards.h"

namespace kinfolio {

int card_limit_of_version(int major, int minor) {
    if (major != FILE_VERSION_MAJOR) return 0;
    if (minor == FILE_VERSION_MINOR) return CARD_LIMIT;
    if (minor == FILE_VERSION_WIDE_MINOR) return CARD_LIMIT_WIDE;
    return 0;
}

void set_file_version(FamilyFile& ff, int minor) {
    int limit = card_limit_of_version(FILE_VERSION_MAJOR, minor);
    ff.file_version_minor = limit != 0 ? minor : FILE_VERSION_MINOR;
    ff.card_limit = limit != 0 ? limit : CARD_LIMIT;
}

int card_warning_level(const FamilyFile& ff) {
    return ff.card_limit - CARD_WARNING_MARGIN;
}

int card_number_digits(const FamilyFile& ff) {
    return ff.file_version_minor == FILE_VERSION_MINOR ? 4 : 5;
}

bool file_may_enlarge(const FamilyFile& ff) {
    return ff.file_version_minor == FILE_VERSION_MINOR && ff.highest_number >= ff.card_limit;
}

bool offer_enlargement(FamilyFile& ff) {
    if (ff.enlarge_function == nullptr || !file_may_enlarge(ff)) return false;
    return ff.enlarge_function(ff) && ff.card_limit > ff.highest_number;
}

} // namespace kinfolio
