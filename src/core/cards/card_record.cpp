// The card record: its head fields, the record kinds, the relation words, the
// summary and the layout checker.
//
// Every record of the card file is 505 bytes, little-endian. A main card is a
// 185-byte head followed by the first 320 bytes of its variable area:
//
//   offset width  field           meaning
//   0      u16    number          the record's own card number
//   2      u16    next_expansion  first expansion record; 0 = none
//   4      u8     flags           bits 0-1 sex; 0x08 not main; 0x10 deleted; 0x20 edited
//   5      u8     reserved        zero
//   6      u8     names_length    bytes of the names block
//   7      char26 street          zero-terminated, zero-padded texts
//   33     char25 city
//   58     char3  state
//   61     char12 zip
//   73     char16 phone
//   89     char12 county
//   101    char21 occupation
//   122    u32    birth_date      PackedDate
//   126    char25 birth_place
//   151    u32    death_date      PackedDate
//   155    char25 death_place
//   180    u8     spouse_count
//   181    u8     parent_count
//   182    u8     child_count
//   183    u8[2]  reserved        zero
//
// An expansion record is a 7-byte head (number, next_expansion, flags with 0x08
// set, reserved, names_length) followed by the next 498 bytes of its main card's
// variable area. A deleted record has 0x18 set and `next_expansion` links the
// free chain.
#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cards/cards.h"

namespace kinfolio {

const char SEX_CHARS[5] = "_MFU";

const char END_REASON_NAMES[END_REASON_COUNT][14] = {
    "Still Married", "Annuled", "Death", "Divorce", "Other",
};

const char KIN_RELATION_NAMES[KIN_RELATION_COUNT][11] = {
    "Biological",
    "Adopted",
    "Step",
    "Other",
};

const CardTextField CARD_TEXT_FIELDS[CARD_TEXT_COUNT] = {
    {7, 26},   // street
    {33, 25},  // city
    {58, 3},   // state
    {61, 12},  // zip
    {73, 16},  // phone
    {89, 12},  // county
    {101, 21}, // occupation
    {126, 25}, // birth_place
    {155, 25}, // death_place
};

// Relation words by relation, then by the other card's sex code.
static constexpr char RELATION_WORDS[3][4][9] = {
    {"Spouse ", "Husband", "Wife   ", "Spouse "},
    {"Parent", "Father", "Mother", "Parent"},
    {"Child   ", "Son     ", "Daughter", "Child   "},
};

// Bytes in the card's buffer.
static int card_size(const CardRecord* card) {
    return CARD_HEAD_SIZE + card->capacity;
}

RecordKind record_kind(const uint8_t* record) {
    uint8_t flags = record[CARD_FLAGS_AT];
    if (!(flags & FLAG_NOT_MAIN)) return RECORD_MAIN;
    return (flags & FLAG_DELETED) ? RECORD_DELETED : RECORD_EXPANSION;
}

uint16_t card_number(const CardRecord* card) {
    return card_le16(card->bytes + CARD_NUMBER_AT);
}
void card_set_number(CardRecord* card, uint16_t number) {
    card_put_le16(card->bytes + CARD_NUMBER_AT, number);
}
uint16_t card_next_expansion(const CardRecord* card) {
    return card_le16(card->bytes + CARD_NEXT_EXPANSION_AT);
}
void card_set_next_expansion(CardRecord* card, uint16_t number) {
    card_put_le16(card->bytes + CARD_NEXT_EXPANSION_AT, number);
}
uint8_t card_flags(const CardRecord* card) {
    return card->bytes[CARD_FLAGS_AT];
}
void card_set_flags(CardRecord* card, uint8_t flags) {
    card->bytes[CARD_FLAGS_AT] = flags;
}
int card_sex(const CardRecord* card) {
    return card->bytes[CARD_FLAGS_AT] & SEX_MASK;
}
void card_set_sex(CardRecord* card, int sex) {
    uint8_t* flags = card->bytes + CARD_FLAGS_AT;
    *flags = uint8_t((*flags & ~SEX_MASK) | (sex & SEX_MASK));
}
int card_names_length(const CardRecord* card) {
    return card->bytes[CARD_NAMES_LENGTH_AT];
}
void card_set_names_length(CardRecord* card, int length) {
    assert(length >= 0 && length <= 255);
    card->bytes[CARD_NAMES_LENGTH_AT] = uint8_t(length);
}
uint32_t card_birth_date(const CardRecord* card) {
    return card_le32(card->bytes + CARD_BIRTH_DATE_AT);
}
void card_set_birth_date(CardRecord* card, uint32_t date) {
    card_put_le32(card->bytes + CARD_BIRTH_DATE_AT, date);
}
uint32_t card_death_date(const CardRecord* card) {
    return card_le32(card->bytes + CARD_DEATH_DATE_AT);
}
void card_set_death_date(CardRecord* card, uint32_t date) {
    card_put_le32(card->bytes + CARD_DEATH_DATE_AT, date);
}
int card_spouse_count(const CardRecord* card) {
    return card->bytes[CARD_SPOUSE_COUNT_AT];
}
void card_set_spouse_count(CardRecord* card, int count) {
    assert(count >= 0 && count <= 255);
    card->bytes[CARD_SPOUSE_COUNT_AT] = uint8_t(count);
}
int card_parent_count(const CardRecord* card) {
    return card->bytes[CARD_PARENT_COUNT_AT];
}
void card_set_parent_count(CardRecord* card, int count) {
    assert(count >= 0 && count <= 255);
    card->bytes[CARD_PARENT_COUNT_AT] = uint8_t(count);
}
int card_child_count(const CardRecord* card) {
    return card->bytes[CARD_CHILD_COUNT_AT];
}
void card_set_child_count(CardRecord* card, int count) {
    assert(count >= 0 && count <= 255);
    card->bytes[CARD_CHILD_COUNT_AT] = uint8_t(count);
}

int card_text_get(const CardRecord* card, int at, int width, char* out, size_t n) {
    assert(out && n > 0);
    out[0] = 0;
    if (at < 0 || width <= 0 || at + width > card_size(card)) return -1;
    int limit = width - 1;
    if (size_t(limit) > n - 1) limit = int(n - 1);
    int len = 0;
    while (len < limit && card->bytes[at + len] != 0) {
        out[len] = char(card->bytes[at + len]);
        len++;
    }
    out[len] = 0;
    return len;
}

int card_text_put(CardRecord* card, int at, int width, const char* text) {
    assert(text);
    if (at < 0 || width <= 0 || at + width > card_size(card)) return 0;
    size_t len = strlen(text);
    if (len > size_t(width - 1)) len = size_t(width - 1);
    memcpy(card->bytes + at, text, len);
    memset(card->bytes + at + len, 0, size_t(width) - len);
    return 1;
}

int card_text(const CardRecord* card, CardText field, char* out, size_t n) {
    assert(field >= 0 && field < CARD_TEXT_COUNT);
    const CardTextField& f = CARD_TEXT_FIELDS[field];
    return card_text_get(card, f.offset, f.width, out, n);
}

void card_set_text(CardRecord* card, CardText field, const char* text) {
    assert(field >= 0 && field < CARD_TEXT_COUNT);
    const CardTextField& f = CARD_TEXT_FIELDS[field];
    card_text_put(card, f.offset, f.width, text);
}

const char* relation_word(int relation, int sex) {
    assert(relation >= RELATION_SPOUSE && relation <= RELATION_CHILD);
    return RELATION_WORDS[relation][sex & SEX_MASK];
}

void card_summary_fill(const CardRecord* card, uint8_t status, CardSummary* summary) {
    memset(summary, 0, sizeof *summary);
    const char* name = card_name(card, 0);
    if (name) {
        strncpy(summary->name, name, NAME_LIMIT);
        summary->name[NAME_LIMIT] = 0;
    }
    summary->status = status;
    summary->number = card_number(card);
    summary->birth_year = uint16_t(card_birth_date(card) >> 20);
    summary->death_year = uint16_t(card_death_date(card) >> 20);
}

// ---------------------------------------------------------------------------
// The checker.

// Checks the links of one list; `first` is its variable-area offset. Links that
// do not lie inside the area are reported once, with the comments' offset.
static void check_links(const CardRecord* card, int count, int first, int size, const char* list,
                        std::string* faults) {
    const uint8_t* area = card->bytes + CARD_HEAD_SIZE;
    for (int i = 0; i < count; i++) {
        int at = first + size * i;
        if (at + size > card->capacity) return;
        uint16_t number = card_le16(area + at);
        if (number == 0 || number > card->file->card_limit)
            check_fault_append(faults, "%s link %d names card %u", list, i, number);
        if (size == SPOUSE_LINK_SIZE) {
            int reason = int(card_le32(area + at + 31) & 7);
            if (reason >= END_REASON_COUNT)
                check_fault_append(faults, "spouse link %d has end reason %d", i, reason);
            if (memchr(area + at + 6, 0, 25) == nullptr)
                check_fault_append(faults, "spouse link %d has a marriage place without its zero", i);
        } else {
            int relation = area[at + 2] & 0x0F;
            if (relation >= KIN_RELATION_COUNT)
                check_fault_append(faults, "%s link %d has relation %d", list, i, relation);
        }
    }
}

// The offset of the first byte in bytes[from, to) that is not zero, or `to`.
// Eight bytes at a time: the comments are short and the zeros behind them fill
// most of a record, and every card that is loaded, filed or indexed is checked.
static int first_nonzero(const uint8_t* bytes, int from, int to) {
    int at = from;
    for (; at + 8 <= to; at += 8) {
        uint64_t word;
        memcpy(&word, bytes + at, 8);
        if (word != 0) break;
    }
    while (at < to && bytes[at] == 0) at++;
    return at;
}

Status check_card_layout(const CardRecord* card) {
    assert(card && card->bytes);
    std::string faults;

    if (card->capacity < MAIN_AREA_SIZE || (card->capacity - MAIN_AREA_SIZE) % EXPANSION_AREA_SIZE != 0)
        check_fault_append(&faults, "capacity %d is not 320 + 498 x expansions", card->capacity);
    else if (card->capacity > MAIN_AREA_SIZE + EXPANSION_AREA_SIZE * EXPANSION_LIMIT)
        check_fault_append(&faults, "capacity %d holds more than %d expansions", card->capacity,
                           EXPANSION_LIMIT);
    uint8_t flags = card_flags(card);
    if (flags & FLAG_NOT_MAIN) check_fault_append(&faults, "flags 0x%02x: not a main card", flags);
    if (flags & FLAG_UNUSED_BITS) check_fault_append(&faults, "flags 0x%02x: unused bits set", flags);
    for (int f = 0; f < CARD_TEXT_COUNT; f++) {
        const CardTextField& field = CARD_TEXT_FIELDS[f];
        if (memchr(card->bytes + field.offset, 0, field.width) == nullptr)
            check_fault_append(&faults, "text field at offset %d has no zero within %d bytes", field.offset,
                               field.width);
    }

    // Names: every name terminated inside the block, none longer than 30.
    int names = card_names_length(card);
    const uint8_t* area = card->bytes + CARD_HEAD_SIZE;
    if (names > card->capacity) {
        check_fault_append(&faults, "names_length %d beyond capacity %d", names, card->capacity);
    } else {
        int start = 0;
        for (int at = 0; at < names; at++) {
            if (area[at] != 0) continue;
            if (at - start > NAME_LIMIT)
                check_fault_append(&faults, "name at %d is %d characters long", start, at - start);
            start = at + 1;
        }
        if (start < names)
            check_fault_append(&faults, "last name at %d has no zero within the %d-byte block", start, names);
    }

    // Links: inside the area, with card numbers and codes in range.
    int counts = card_spouse_count(card) + card_parent_count(card) + card_child_count(card);
    int comments = comments_offset(card);
    if (counts > 0 && comments >= card->capacity)
        check_fault_append(&faults, "links end at %d, beyond capacity %d", comments, card->capacity);
    check_links(card, card_spouse_count(card), spouse_link_offset(card, 0), SPOUSE_LINK_SIZE, "spouse",
                &faults);
    check_links(card, card_parent_count(card), parent_link_offset(card, 0), KIN_LINK_SIZE, "parent", &faults);
    check_links(card, card_child_count(card), child_link_offset(card, 0), KIN_LINK_SIZE, "child", &faults);

    // Comments: terminated, and nothing but zeros behind them. A card with no
    // links whose event block runs past its capacity holds no comments yet: the
    // bytes beyond the buffer count as zero until the card grows.
    if (comments < card->capacity) {
        const uint8_t* end =
            static_cast<const uint8_t*>(memchr(area + comments, 0, size_t(card->capacity - comments)));
        if (!end) {
            check_fault_append(&faults, "comments at %d have no zero before capacity %d", comments,
                               card->capacity);
        } else {
            int at = first_nonzero(area, int(end - area) + 1, card->capacity);
            if (at < card->capacity)
                check_fault_append(&faults, "byte %d after the comments is 0x%02x", at, area[at]);
        }
    }
    if (faults.empty()) return Status();
    return Status(FAULT_FOUND, std::move(faults));
}

void card_dump(const CardRecord* card, char* out, size_t n) {
    assert(out && n > 0);
    const char* name = card_name(card, 0);
    snprintf(out, n,
             "card %u next %u flags 0x%02x capacity %u\n"
             "names %d (%d: \"%s\") events %d\n"
             "spouses %d at %d, parents %d at %d, children %d at %d, comments at %d, used %d\n",
             card_number(card), card_next_expansion(card), card_flags(card), card->capacity,
             card_names_length(card), card_name_count(card), name ? name : "", card->file->event_block_size,
             card_spouse_count(card), spouse_link_offset(card, 0), card_parent_count(card),
             parent_link_offset(card, 0), card_child_count(card), child_link_offset(card, 0),
             comments_offset(card), card_area_used(card));
}

} // namespace kinfolio
