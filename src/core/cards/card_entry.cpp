// A card held in memory: one buffer of 185 + capacity bytes (the main record's
// 505 bytes, then the 498 data bytes of each expansion record in chain order)
// and one node per expansion record with a copy of that record's 7-byte head.
//
// Invariants of an entry:
//   1. capacity = 320 + 498 x (number of nodes), and the nodes are at most
//      EXPANSION_LIMIT.
//   2. The main card's next_expansion names the first node's record, each
//      node's next_expansion the next one's, and the last node's is 0.
//   3. Expansion records once made stay with the card while it is in memory;
//      the capacity never shrinks.
#include <cassert>
#include <cstring>

#include "cards/cards.h"

namespace kinfolio {

void* card_block_alloc(FamilyFile& ff, const char* what, size_t size) {
    return card_memory_alloc(ff, what, 1, size);
}

void card_block_free(void* block) {
    card_memory_free(block);
}

DeskEntry* card_entry_new(FamilyFile& ff) {
    DeskEntry* entry =
        static_cast<DeskEntry*>(card_block_alloc(ff, "Can't add card to desk", sizeof(DeskEntry)));
    if (!entry) return nullptr;
    memset(entry, 0, sizeof *entry);
    entry->card.bytes =
        static_cast<uint8_t*>(card_block_alloc(ff, "Can't add card to desk", CARD_RECORD_SIZE));
    if (!entry->card.bytes) {
        card_block_free(entry);
        return nullptr;
    }
    memset(entry->card.bytes, 0, CARD_RECORD_SIZE);
    entry->card.capacity = MAIN_AREA_SIZE;
    entry->card.file = &ff;
    return entry;
}

void card_entry_free(DeskEntry* entry) {
    if (!entry) return;
    ExpansionNode* node = entry->expansions;
    while (node) {
        ExpansionNode* next = node->next;
        card_block_free(node);
        node = next;
    }
    card_block_free(entry->card.bytes);
    card_block_free(entry);
}

int card_entry_expansion_count(const DeskEntry* entry) {
    int count = 0;
    for (const ExpansionNode* node = entry->expansions; node; node = node->next) count++;
    return count;
}

uint16_t expansion_number(const ExpansionNode* node) {
    return card_le16(node->head + CARD_NUMBER_AT);
}
uint16_t expansion_next(const ExpansionNode* node) {
    return card_le16(node->head + CARD_NEXT_EXPANSION_AT);
}

static ExpansionNode* last_node(DeskEntry* entry) {
    ExpansionNode* node = entry->expansions;
    while (node && node->next) node = node->next;
    return node;
}

// Memory for one more expansion: a node and the larger buffer. 1, or 0 with
// nothing allocated.
static int reserve_expansion(FamilyFile& ff, const DeskEntry* entry, ExpansionNode** node, uint8_t** buffer) {
    if (entry->card.capacity + EXPANSION_AREA_SIZE > MAIN_AREA_SIZE + EXPANSION_AREA_SIZE * EXPANSION_LIMIT)
        return 0;
    *node = static_cast<ExpansionNode*>(card_block_alloc(ff, "Can't expand card", sizeof(ExpansionNode)));
    if (!*node) return 0;
    size_t size = size_t(CARD_HEAD_SIZE + entry->card.capacity + EXPANSION_AREA_SIZE);
    *buffer = static_cast<uint8_t*>(card_block_alloc(ff, "Can't expand card", size));
    if (!*buffer) {
        card_block_free(*node);
        return 0;
    }
    memset(*node, 0, sizeof **node);
    return 1;
}

// Puts the reserved node at the end of the chain and moves the card into the
// larger buffer, with `data` (498 bytes, or zeros when nullptr) behind it.
static void attach_expansion(DeskEntry* entry, ExpansionNode* node, uint8_t* buffer, const uint8_t* data) {
    ExpansionNode* last = last_node(entry);
    if (last)
        last->next = node;
    else
        entry->expansions = node;
    size_t old_size = size_t(CARD_HEAD_SIZE + entry->card.capacity);
    memcpy(buffer, entry->card.bytes, old_size);
    if (data)
        memcpy(buffer + old_size, data, EXPANSION_AREA_SIZE);
    else
        memset(buffer + old_size, 0, EXPANSION_AREA_SIZE);
    card_block_free(entry->card.bytes);
    entry->card.bytes = buffer;
    entry->card.capacity = uint16_t(entry->card.capacity + EXPANSION_AREA_SIZE);
}

int card_expand(int number, DeskEntry* entry) {
    assert(entry);
    FamilyFile& ff = *entry->card.file;
    ExpansionNode* node;
    uint8_t* buffer;
    // The card being grown must not be released by the memory policy while its
    // larger buffer is sought.
    card_pin(entry);
    bool reserved = reserve_expansion(ff, entry, &node, &buffer);
    card_unpin(entry);
    if (!reserved) return -1;
    if (number != 0) {
        // Reading a card: the record must be one of its expansion records.
        if (card_read(ff, number, entry, false) != 0) {
            card_block_free(buffer);
            card_block_free(node);
            return -1;
        }
        memcpy(node->head, ff.card_record_buffer, EXPANSION_HEAD_SIZE);
        attach_expansion(entry, node, buffer, ff.card_record_buffer + EXPANSION_HEAD_SIZE);
        return expansion_next(node);
    }
    // Growing a card: a new record from the number pool.
    int fresh = card_number_new(ff);
    if (fresh <= 0 || fresh > ff.card_limit) {
        card_block_free(buffer);
        card_block_free(node);
        return -1;
    }
    // The new head is the main card's first 7 bytes with its own number, the
    // not-main flag and no next record.
    memcpy(node->head, entry->card.bytes, EXPANSION_HEAD_SIZE);
    card_put_le16(node->head + CARD_NUMBER_AT, uint16_t(fresh));
    card_put_le16(node->head + CARD_NEXT_EXPANSION_AT, 0);
    node->head[CARD_FLAGS_AT] |= FLAG_NOT_MAIN;
    ExpansionNode* last = last_node(entry);
    if (last)
        card_put_le16(last->head + CARD_NEXT_EXPANSION_AT, uint16_t(fresh));
    else
        card_set_next_expansion(&entry->card, uint16_t(fresh));
    attach_expansion(entry, node, buffer, nullptr);
    return 0;
}

int card_entry_grow(DeskEntry* entry) {
    return card_expand(0, entry) >= 0 ? 1 : 0;
}

int card_entry_record(const DeskEntry* entry, int k, uint8_t* record) {
    assert(entry && record);
    if (k < 0) return 0;
    if (k == 0) {
        memcpy(record, entry->card.bytes, CARD_RECORD_SIZE);
        return 1;
    }
    const ExpansionNode* node = entry->expansions;
    for (int i = 1; node && i < k; i++) node = node->next;
    if (!node) return 0;
    memcpy(record, node->head, EXPANSION_HEAD_SIZE);
    memcpy(record + EXPANSION_HEAD_SIZE, entry->card.bytes + CARD_RECORD_SIZE + EXPANSION_AREA_SIZE * (k - 1),
           EXPANSION_AREA_SIZE);
    return 1;
}

} // namespace kinfolio
