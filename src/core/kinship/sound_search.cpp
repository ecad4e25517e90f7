// Finding cards by the sound of a surname: every name of the full-name index
// (primary and aka names) whose surname shares a Daitch-Mokotoff code with the
// one asked for. The index is walked once in key order; keys of one surname
// follow each other, so each surname is coded once.
#include "kinship/kinship.h"

#include "storage/storage.h"

#include <algorithm>
#include <cstring>

namespace kinfolio {

std::string surname_of(const char* name) {
    std::string text(name);
    size_t comma = text.find(',');
    if (comma != std::string::npos) text.resize(comma);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first);
}

std::vector<uint16_t> cards_sounding_like(FamilyFile& ff, const char* surname, int* status) {
    std::vector<uint16_t> found;
    *status = 0;
    std::vector<std::string> wanted = dm_soundex(surname_of(surname).c_str());
    if (wanted.empty()) return found;
    // Card numbers as the file gives them, whatever its limit.
    std::vector<uint8_t> seen(size_t(std::max(ff.highest_number, CARD_LIMIT)) + 1, 0);
    int32_t card = 0;
    (void)key_find(ff.key_index, NAME_KEY, nullptr, &card);
    char value[KEY_LENGTH + 1];
    std::string last_surname;
    bool last_alike = false;
    bool first_key = true;
    for (;;) {
        int result = key_next(ff.key_index, NAME_KEY, value, &card).code();
        if (result == 2) break;
        if (result != 0) {
            *status = result;
            break;
        }
        std::string name_surname = surname_of(value);
        if (first_key || strcasecmp(name_surname.c_str(), last_surname.c_str()) != 0) {
            last_surname = name_surname;
            last_alike = dm_may_sound_alike(wanted, name_surname.c_str()) &&
                         dm_sounds_alike(wanted, dm_soundex(name_surname.c_str()));
            first_key = false;
        }
        if (last_alike && card > 0 && size_t(card) < seen.size() && !seen[size_t(card)]) {
            seen[size_t(card)] = 1;
            found.push_back(uint16_t(card));
        }
    }
    return found;
}

} // namespace kinfolio
