// The two choices a link carries besides the other card's number: which of the
// other person's names it shows, and for parents and children the kind of
// relationship.
#include <cassert>
#include <cstring>

#include "links/links.h"
#include "screen/screen.h"

namespace kinfolio {

int choose_name(const char* label, const DeskEntry* entry, int index) {
    assert(label && entry);
    // Copies, so that the choice never depends on the card's bytes staying put.
    char names[NAME_CHOICE_LIMIT][NAME_LIMIT + 1];
    const char* items[NAME_CHOICE_LIMIT];
    int count = 0;
    while (count < NAME_CHOICE_LIMIT) {
        const char* name = card_name(&entry->card, count);
        if (!name) break;
        strncpy(names[count], name, NAME_LIMIT);
        names[count][NAME_LIMIT] = '\0';
        items[count] = names[count];
        count++;
    }
    if (count < 2) return 0;
    if (index < 0 || index >= count) index = 0;
    put_formatted(colours.text_attr, "\nUse which name for %s:", label);
    choose_numbered(items, count, &index);
    return index;
}

int choose_relation(KinLink* link_a, KinLink* link_b) {
    assert(link_a && link_b);
    put_text("\nRelationship:", colours.text_attr);
    int index = kin_relation(link_a);
    int key = choose_numbered(KIN_RELATION_NAMES, KIN_RELATION_COUNT, &index);
    kin_set_relation(link_a, index);
    kin_set_relation(link_b, index);
    return key;
}

} // namespace kinfolio
