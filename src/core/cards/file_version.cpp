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

void set_file_version(int minor) {
    int limit = card_limit_of_version(FILE_VERSION_MAJOR, minor);
    file_version_minor = limit != 0 ? minor : FILE_VERSION_MINOR;
    card_limit = limit != 0 ? limit : CARD_LIMIT;
}

int card_warning_level() {
    return card_limit - CARD_WARNING_MARGIN;
}

int card_number_digits() {
    return file_version_minor == FILE_VERSION_MINOR ? 4 : 5;
}

bool file_may_enlarge() {
    return file_version_minor == FILE_VERSION_MINOR && highest_number >= card_limit;
}

static EnlargeHook enlarge_hook = nullptr;

void set_enlarge_hook(EnlargeHook hook) {
    enlarge_hook = hook;
}

bool offer_enlargement() {
    if (enlarge_hook == nullptr || !file_may_enlarge()) return false;
    return enlarge_hook() && card_limit > highest_number;
}

} // namespace kinfolio
