// The variable area of a card: the names, the event block, the three link lists
// and the comments, one after another without gaps.
//
//   names         names_length bytes of zero-terminated names, the primary first
//   event block   event_block_size bytes (the same for every card of the file)
//   spouse links  spouse_count x 35 bytes
//   parent links  parent_count x 3 bytes
//   child links   child_count x 3 bytes
//   comments      zero-terminated text; every byte after it up to the capacity is zero
//
// SpouseLink, 35 bytes: u16 spouse at 0, u32 marriage date at 2, char[25]
// marriage place at 6, u32 end date at 31 (bits 0-2 end reason, 3-6 name choice).
// KinLink, 3 bytes: u16 card number, then a byte with the relation in the low
// nibble and the name choice in the high nibble.
//
// The offsets follow from the counts as they stand, which come from the file:
// every reader checks that what it addresses lies inside the card's buffer.
#include <cassert>
#include <cstring>

#include "cards/cards.h"

namespace kinfolio {

static uint8_t* area_of(const CardRecord* card) {
    return card->bytes + CARD_HEAD_SIZE;
}

int spouse_end_reason(const SpouseLink* link) {
    return int(link->end & 0x07);
}
void spouse_set_end_reason(SpouseLink* link, int reason) {
    assert(reason >= 0 && reason < END_REASON_COUNT);
    link->end = (link->end & ~uint32_t(0x07)) | uint32_t(reason);
}
int spouse_name_choice(const SpouseLink* link) {
    return int((link->end >> 3) & 0x0F);
}
void spouse_set_name_choice(SpouseLink* link, int choice) {
    assert(choice >= 0 && choice < NAME_CHOICE_LIMIT);
    link->end = (link->end & ~uint32_t(0x78)) | (uint32_t(choice) << 3);
}
int kin_relation(const KinLink* link) {
    return link->qualifier & 0x0F;
}
void kin_set_relation(KinLink* link, int relation) {
    assert(relation >= 0 && relation < KIN_RELATION_COUNT);
    link->qualifier = uint8_t((link->qualifier & 0xF0) | relation);
}
int kin_name_choice(const KinLink* link) {
    return link->qualifier >> 4;
}
void kin_set_name_choice(KinLink* link, int choice) {
    assert(choice >= 0 && choice < NAME_CHOICE_LIMIT);
    link->qualifier = uint8_t((link->qualifier & 0x0F) | (choice << 4));
}

// The end of the names block inside the buffer.
static int names_end(const CardRecord* card) {
    int names = card_names_length(card);
    return names < card->capacity ? names : card->capacity;
}

const char* card_name(const CardRecord* card, int i) {
    if (i < 0) return nullptr;
    const uint8_t* area = area_of(card);
    int end = names_end(card);
    int at = 0;
    for (; i > 0 && at < end; i--) {
        const void* zero = memchr(area + at, 0, size_t(end - at));
        if (!zero) return nullptr;
        at = int(static_cast<const uint8_t*>(zero) - area) + 1;
    }
    if (at >= end) return nullptr;
    if (!memchr(area + at, 0, size_t(end - at))) return nullptr; // no zero: damaged
    return reinterpret_cast<const char*>(area + at);
}

int card_name_count(const CardRecord* card) {
    const uint8_t* area = area_of(card);
    int end = names_end(card);
    int count = 0;
    for (int at = 0; at < end; at++)
        if (area[at] == 0) count++;
    return count;
}

int event_data_offset(const CardRecord* card, int i) {
    int count = event_count(&card->file->event_table);
    if (i < 0 || i >= count || i >= EVENT_DEF_LIMIT) return -1;
    int offset = card->file->event_offset[i];
    if (offset == EVENT_NOT_STORED) return -1;
    int size = card->file->event_table.defs[i].type == EVENT_TEXT ? TEXT_EVENT_SIZE : DATE_EVENT_SIZE;
    int at = offset < 0 ? CARD_HEAD_SIZE + offset : CARD_HEAD_SIZE + card_names_length(card) + offset;
    if (at < 0 || at + size > CARD_HEAD_SIZE + card->capacity) return -1;
    return at;
}

uint8_t* event_data(const CardRecord* card, int i) {
    int at = event_data_offset(card, i);
    return at < 0 ? nullptr : card->bytes + at;
}

int spouse_link_offset(const CardRecord* card, int i) {
    return card_names_length(card) + card->file->event_block_size + SPOUSE_LINK_SIZE * i;
}
int parent_link_offset(const CardRecord* card, int i) {
    return spouse_link_offset(card, card_spouse_count(card)) + KIN_LINK_SIZE * i;
}
int child_link_offset(const CardRecord* card, int i) {
    return parent_link_offset(card, card_parent_count(card)) + KIN_LINK_SIZE * i;
}
int comments_offset(const CardRecord* card) {
    return child_link_offset(card, card_child_count(card));
}

// True when size bytes at variable-area offset at lie inside the area.
static bool inside(const CardRecord* card, int at, int size) {
    return at >= 0 && at + size <= card->capacity;
}

int spouse_link_read(const CardRecord* card, int i, SpouseLink* link) {
    int at = spouse_link_offset(card, i);
    if (i < 0 || i >= card_spouse_count(card) || !inside(card, at, SPOUSE_LINK_SIZE)) return 0;
    const uint8_t* p = area_of(card) + at;
    link->spouse = card_le16(p);
    link->marriage_date = card_le32(p + 2);
    memcpy(link->marriage_place, p + 6, sizeof link->marriage_place);
    link->marriage_place[sizeof link->marriage_place - 1] = 0; // a damaged place is cut, in memory only
    link->end = card_le32(p + 31);
    return 1;
}

int spouse_link_write(CardRecord* card, int i, const SpouseLink* link) {
    int at = spouse_link_offset(card, i);
    if (i < 0 || i >= card_spouse_count(card) || !inside(card, at, SPOUSE_LINK_SIZE)) return 0;
    uint8_t* p = area_of(card) + at;
    card_put_le16(p, link->spouse);
    card_put_le32(p + 2, link->marriage_date);
    size_t len = strnlen(link->marriage_place, sizeof link->marriage_place - 1);
    memset(p + 6, 0, sizeof link->marriage_place);
    memcpy(p + 6, link->marriage_place, len);
    card_put_le32(p + 31, link->end);
    return 1;
}

static int kin_read(const CardRecord* card, int at, KinLink* link) {
    if (!inside(card, at, KIN_LINK_SIZE)) return 0;
    const uint8_t* p = area_of(card) + at;
    link->number = card_le16(p);
    link->qualifier = p[2];
    return 1;
}

static int kin_write(CardRecord* card, int at, const KinLink* link) {
    if (!inside(card, at, KIN_LINK_SIZE)) return 0;
    uint8_t* p = area_of(card) + at;
    card_put_le16(p, link->number);
    p[2] = link->qualifier;
    return 1;
}

int parent_link_read(const CardRecord* card, int i, KinLink* link) {
    if (i < 0 || i >= card_parent_count(card)) return 0;
    return kin_read(card, parent_link_offset(card, i), link);
}
int parent_link_write(CardRecord* card, int i, const KinLink* link) {
    if (i < 0 || i >= card_parent_count(card)) return 0;
    return kin_write(card, parent_link_offset(card, i), link);
}
int child_link_read(const CardRecord* card, int i, KinLink* link) {
    if (i < 0 || i >= card_child_count(card)) return 0;
    return kin_read(card, child_link_offset(card, i), link);
}
int child_link_write(CardRecord* card, int i, const KinLink* link) {
    if (i < 0 || i >= card_child_count(card)) return 0;
    return kin_write(card, child_link_offset(card, i), link);
}

int find_spouse_link(const CardRecord* card, uint16_t number) {
    int count = card_spouse_count(card);
    for (int i = 0; i < count; i++) {
        int at = spouse_link_offset(card, i);
        if (!inside(card, at, SPOUSE_LINK_SIZE)) break;
        if (card_le16(area_of(card) + at) == number) return i;
    }
    return -1;
}

const char* card_comments(const CardRecord* card) {
    int at = comments_offset(card);
    if (at >= card->capacity) return nullptr;
    const uint8_t* area = area_of(card);
    if (!memchr(area + at, 0, size_t(card->capacity - at))) return nullptr;
    return reinterpret_cast<const char*>(area + at);
}

int card_area_used(const CardRecord* card) {
    int at = comments_offset(card);
    if (at >= card->capacity) return at; // nothing of the comments in the buffer: empty
    const uint8_t* area = area_of(card);
    const void* zero = memchr(area + at, 0, size_t(card->capacity - at));
    if (!zero) return card->capacity;
    return int(static_cast<const uint8_t*>(zero) - area);
}

} // namespace kinfolio
