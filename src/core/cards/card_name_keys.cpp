// The index keys of every name of a card, over the engine's two name keys.

#include "cards/cards.h"
#include "storage/storage.h"

namespace kinfolio {

// Both keys of every name of a card; counts the inserts that fail.
int add_card_name_keys(KeyIndex& ix, const CardRecord* card, int32_t number) {
    int failed = 0;
    for (int i = 0; i < card_name_count(card); i++) {
        const char* name = card_name(card, i);
        if (name != nullptr) failed += add_name_keys(ix, name, number);
    }
    return failed;
}

void remove_card_name_keys(KeyIndex& ix, const CardRecord* card, int32_t number) {
    for (int i = 0; i < card_name_count(card); i++) {
        const char* name = card_name(card, i);
        if (name != nullptr) remove_name_keys(ix, name, number);
    }
}

} // namespace kinfolio
