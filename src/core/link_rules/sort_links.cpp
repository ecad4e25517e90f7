// Keeping the link lists in their fixed order: children by birth, parents by
// qualifier and sex (a Biological father first), spouses by marriage date.
//
// Each sort is the same selection sort: for each position from the first, the
// smallest key among the remaining links (the first in list order among equal
// keys) is swapped into it. The keys and a copy of the links are two working
// tables from card_memory_alloc; without them the list keeps its order. The
// list is written back, and its card marked changed, only when the order
// differs.
#include <cassert>
#include <climits>
#include <cstring>

#include "link_rules/link_rules.h"
#include "platform/asker.h"

namespace kinfolio {

// Which list of a card a sort works on.
enum LinkList { LIST_SPOUSES, LIST_PARENTS, LIST_CHILDREN };

// A card whose linked card cannot be fetched sorts after every other one.
constexpr int32_t UNKNOWN_KEY = INT32_MAX;

static int list_count(const CardRecord* card, LinkList list) {
    if (list == LIST_SPOUSES) return card_spouse_count(card);
    if (list == LIST_PARENTS) return card_parent_count(card);
    return card_child_count(card);
}

static int list_offset(const CardRecord* card, LinkList list) {
    if (list == LIST_SPOUSES) return spouse_link_offset(card, 0);
    if (list == LIST_PARENTS) return parent_link_offset(card, 0);
    return child_link_offset(card, 0);
}

static int list_link_size(LinkList list) {
    return list == LIST_SPOUSES ? SPOUSE_LINK_SIZE : KIN_LINK_SIZE;
}

// The key of one link (its bytes at `link`) of a list.
static int32_t link_key(FamilyFile& ff, LinkList list, const uint8_t* link) {
    if (list == LIST_SPOUSES) return date_sort_key(card_le32(link + 2));
    DeskEntry* other = card_get(ff, card_le16(link));
    if (list == LIST_CHILDREN) return other ? date_sort_key(card_birth_date(&other->card)) : UNKNOWN_KEY;
    int sex = other ? card_sex(&other->card) : SEX_UNKNOWN;
    return int32_t(link[2]) * 4 + sex;
}

// Sorts one list of card `number` in place.
static void sort_list(FamilyFile& ff, int number, LinkList list) {
    DeskEntry* entry = card_get(ff, number);
    if (!entry) {
        tell(ff.asker(), "Can't find card #%0*d", card_number_digits(ff), number);
        return;
    }
    int count = list_count(&entry->card, list);
    if (count < 2) return;
    int size = list_link_size(list);
    int first = list_offset(&entry->card, list);
    if (first < 0 || first + count * size > entry->card.capacity) return; // a damaged card: leave it

    card_pin(entry);
    int32_t* keys = static_cast<int32_t*>(card_memory_alloc(ff, "Sorting", size_t(count), sizeof(int32_t)));
    uint8_t* links =
        keys ? static_cast<uint8_t*>(card_memory_alloc(ff, "Sorting", size_t(count), size_t(size))) : nullptr;
    if (keys && links) {
        memcpy(links, entry->card.bytes + CARD_HEAD_SIZE + first, size_t(count * size));
        for (int i = 0; i < count; i++) keys[i] = link_key(ff, list, links + i * size);
        uint8_t held[SPOUSE_LINK_SIZE];
        for (int i = 0; i < count - 1; i++) {
            int smallest = i;
            for (int j = i + 1; j < count; j++)
                if (keys[j] < keys[smallest]) smallest = j;
            if (smallest == i) continue;
            int32_t key = keys[i];
            keys[i] = keys[smallest];
            keys[smallest] = key;
            memcpy(held, links + i * size, size_t(size));
            memcpy(links + i * size, links + smallest * size, size_t(size));
            memcpy(links + smallest * size, held, size_t(size));
        }
        // A card read only for looking lies in the cache: it goes onto the
        // desk before its bytes change (a full desk keeps the old order).
        if (memcmp(links, entry->card.bytes + CARD_HEAD_SIZE + first, size_t(count * size)) != 0 &&
            desk_take(ff, number) == entry) {
            memcpy(entry->card.bytes + CARD_HEAD_SIZE + first, links, size_t(count * size));
            card_mark_changed(entry);
        }
    }
    if (links) card_memory_free(links);
    if (keys) card_memory_free(keys);
    card_unpin(entry);
}

// Sorts `list` of every card linked to the entry's card by its list `via`.
static void sort_linked(FamilyFile& ff, DeskEntry* entry, LinkList via, LinkList list) {
    assert(entry);
    card_pin(entry);
    int size = list_link_size(via);
    for (int i = 0; i < list_count(&entry->card, via); i++) {
        int at = list_offset(&entry->card, via) + i * size;
        if (at < 0 || at + size > entry->card.capacity) break;
        int number = card_le16(entry->card.bytes + CARD_HEAD_SIZE + at);
        sort_list(ff, number, list);
    }
    card_unpin(entry);
}

void sort_children_of_parents(FamilyFile& ff, DeskEntry* entry) {
    sort_linked(ff, entry, LIST_PARENTS, LIST_CHILDREN);
}

void sort_parents_of_children(FamilyFile& ff, DeskEntry* entry) {
    sort_linked(ff, entry, LIST_CHILDREN, LIST_PARENTS);
}

void sort_spouses_of_spouses(FamilyFile& ff, DeskEntry* entry) {
    sort_linked(ff, entry, LIST_SPOUSES, LIST_SPOUSES);
}

} // namespace kinfolio
