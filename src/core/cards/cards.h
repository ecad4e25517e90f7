// Cards and the desk: the card record with its byte layout, the per-file event
// table and the event layout derived from it, the card file's records, header
// words and number pool, the in-memory card with its expansion records, and the
// desk and cache that hold cards; the packed date and its text; the report list.
//
// A card's bytes are the same in the card file and in memory: a 185-byte head
// and a variable area of `capacity` bytes (320 in the main record, 498 more for
// each expansion record). Every integer is little-endian and is read and written
// byte by byte here; nothing casts a struct over the bytes. A card may come from
// a damaged file, so every accessor below stays inside the card's buffer and
// answers "none" (nullptr, -1, 0) rather than read or write past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "file_guard/save_journal.h"
#include "platform/asker.h"
#include "platform/status.h"
#include "storage/storage.h"

namespace kinfolio {

struct FamilyFile; // one open family file: family_file.cpp, below

// ---------------------------------------------------------------------------
// card_record.cpp: the record layouts, the card's head fields, the sex codes
// and relation words, the summary of a card, and the layout checker.

constexpr int CARD_LIMIT = 2040;                            // highest card number of a 1.1 file; 0 = no card
constexpr int CARD_LIMIT_WIDE = 65535;                      // highest card number of a 1.2 file
constexpr int CARD_RECORD_SIZE = 505;                       // every record of the card file
constexpr int CARD_HEAD_SIZE = 185;                         // head of a main card
constexpr int MAIN_AREA_SIZE = 320;                         // variable area held in the main record
constexpr int EXPANSION_HEAD_SIZE = 7;                      // head of an expansion record
constexpr int EXPANSION_AREA_SIZE = 498;                    // variable area held in each expansion record
constexpr int CARD_CAPACITY_LIMIT = 65535 - CARD_HEAD_SIZE; // the capacity is a u16
constexpr int NAME_LIMIT = 30;                              // characters of one name
constexpr int NAME_CHOICE_LIMIT = 16;                       // names a link can show (4 bits)
constexpr int SPOUSE_LINK_SIZE = 35;
constexpr int KIN_LINK_SIZE = 3;
constexpr int DATE_EVENT_SIZE = 29; // u32 date and char[25] place
constexpr int TEXT_EVENT_SIZE = 26; // char[26] text

// Head offsets (card offsets). The expansion head shares the first five.
constexpr int CARD_NUMBER_AT = 0;         // u16 the record's own card number
constexpr int CARD_NEXT_EXPANSION_AT = 2; // u16 first (or next) expansion record; 0 = none
constexpr int CARD_FLAGS_AT = 4;          // u8 sex and record kind
constexpr int CARD_RESERVED_AT = 5;       // u8 zero
constexpr int CARD_NAMES_LENGTH_AT = 6;   // u8 bytes of the names block
constexpr int CARD_BIRTH_DATE_AT = 122;   // u32 PackedDate
constexpr int CARD_DEATH_DATE_AT = 151;   // u32 PackedDate
constexpr int CARD_SPOUSE_COUNT_AT = 180; // u8
constexpr int CARD_PARENT_COUNT_AT = 181; // u8
constexpr int CARD_CHILD_COUNT_AT = 182;  // u8

// flags bits.
constexpr uint8_t SEX_MASK = 0x03;
constexpr uint8_t FLAG_NOT_MAIN = 0x08;    // an expansion or deleted record
constexpr uint8_t FLAG_DELETED = 0x10;     // with FLAG_NOT_MAIN: on the free chain
constexpr uint8_t FLAG_EDITED = 0x20;      // editing the card ended with a change
constexpr uint8_t FLAG_UNUSED_BITS = 0xC4; // bits 2, 6, 7: always zero

// Sex codes (flags bits 0-1).
constexpr int SEX_NOT_GIVEN = 0;
constexpr int SEX_MALE = 1;
constexpr int SEX_FEMALE = 2;
constexpr int SEX_UNKNOWN = 3;
extern const char SEX_CHARS[5]; // "_MFU", one display character per code

// Relations a link word names.
constexpr int RELATION_SPOUSE = 0;
constexpr int RELATION_PARENT = 1;
constexpr int RELATION_CHILD = 2;

// SpouseLink end reasons and KinLink relations, in code order.
constexpr int END_REASON_COUNT = 5;
extern const char END_REASON_NAMES[END_REASON_COUNT][14]; // "Still Married" ...
constexpr int KIN_RELATION_COUNT = 4;
extern const char KIN_RELATION_NAMES[KIN_RELATION_COUNT][11]; // "Biological" ...

// The head's text fields, all zero-terminated and zero-padded.
enum CardText {
    CARD_STREET,
    CARD_CITY,
    CARD_STATE,
    CARD_ZIP,
    CARD_PHONE,
    CARD_COUNTY,
    CARD_OCCUPATION,
    CARD_BIRTH_PLACE,
    CARD_DEATH_PLACE,
    CARD_TEXT_COUNT
};
struct CardTextField {
    uint8_t offset; // card offset
    uint8_t width;  // bytes, the zero included
};
extern const CardTextField CARD_TEXT_FIELDS[CARD_TEXT_COUNT];

// What kind of record 505 bytes from the card file are (told by the flags byte).
enum RecordKind { RECORD_MAIN, RECORD_EXPANSION, RECORD_DELETED };

// One card in memory: the head and the variable area in one buffer. The view
// does not own the bytes; a DeskEntry (card_entry.cpp) does. Where the events
// and the links lie depends on the event table of the card's family file, so
// the view names its file.
struct CardRecord {
    uint8_t* bytes;    // CARD_HEAD_SIZE + capacity bytes
    uint16_t capacity; // bytes of variable area: 320 + 498 x expansion records
    FamilyFile* file;  // the family file it belongs to, whose event layout it follows
};

// Filled from a card for lists and menus. An all-zero summary: no card selected.
struct CardSummary {
    char name[31]; // first 30 characters of the primary name, zero-terminated
    uint8_t spare;
    uint8_t status;      // CardStatus of the card in memory
    uint16_t number;     // card number
    uint16_t birth_year; // bits 20-31 of birth_date; 0 = none
    uint16_t death_year; // bits 20-31 of death_date; 0 = none
};

// Little-endian integers at p.
inline uint16_t card_le16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t card_le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void card_put_le16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void card_put_le32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The kind of a record from its flags byte: 0x08 clear is a main card, 0x08 alone
// an expansion record, 0x18 a deleted record.
RecordKind record_kind(const uint8_t* record);

// Head fields.
uint16_t card_number(const CardRecord* card);
void card_set_number(CardRecord* card, uint16_t number);
uint16_t card_next_expansion(const CardRecord* card);
void card_set_next_expansion(CardRecord* card, uint16_t number);
uint8_t card_flags(const CardRecord* card);
void card_set_flags(CardRecord* card, uint8_t flags);
int card_sex(const CardRecord* card);
void card_set_sex(CardRecord* card, int sex);
int card_names_length(const CardRecord* card);
void card_set_names_length(CardRecord* card, int length);
uint32_t card_birth_date(const CardRecord* card);
void card_set_birth_date(CardRecord* card, uint32_t date);
uint32_t card_death_date(const CardRecord* card);
void card_set_death_date(CardRecord* card, uint32_t date);
int card_spouse_count(const CardRecord* card);
void card_set_spouse_count(CardRecord* card, int count);
int card_parent_count(const CardRecord* card);
void card_set_parent_count(CardRecord* card, int count);
int card_child_count(const CardRecord* card);
void card_set_child_count(CardRecord* card, int count);

// A zero-terminated text of `width` bytes at card offset `at`: copies at most
// width - 1 characters (and never past the card's buffer or the first zero) into
// out, which always ends with a zero. Returns the characters copied, -1 when the
// field does not lie inside the card (out is then "").
int card_text_get(const CardRecord* card, int at, int width, char* out, size_t n);
// Writes text into the field, cut to width - 1 characters and zero-padded.
// Returns 1, or 0 when the field does not lie inside the card.
int card_text_put(CardRecord* card, int at, int width, const char* text);
// The same for the head's text fields.
int card_text(const CardRecord* card, CardText field, char* out, size_t n);
void card_set_text(CardRecord* card, CardText field, const char* text);

// The word for the other card of a relation (RELATION_SPOUSE ...) by that card's
// sex code: "Husband", "Mother", "Child   " ... (padded as they are shown).
const char* relation_word(int relation, int sex);

// Fills the summary from the card: number, the first 30 characters of the
// primary name, status, birth and death year.
void card_summary_fill(const CardRecord* card, uint8_t status, CardSummary* summary);

// The debug checker: ok when the card's layout is sound, else FAULT_FOUND with
// what is wrong (every fault found, separated by "; ") as its message. Checks the
// record kind and flag bits, that the head texts and the names are terminated
// and no name is longer than NAME_LIMIT, that the links lie inside the variable
// area with valid card numbers and codes, that the comments are terminated and
// that every byte after them is zero.
Status check_card_layout(const CardRecord* card);

// A few lines describing the card's head, counts and offsets, for the debugger.
void card_dump(const CardRecord* card, char* out, size_t n);

// ---------------------------------------------------------------------------
// check_fault.cpp

// The code of a debug checker's status when it finds a structure broken; the
// message says what is wrong.
constexpr int FAULT_FOUND = -1100;

// The answer of a debug checker that found a fault: FAULT_FOUND with the fault
// (printf-style) as its message.
Status check_fault(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Adds a fault (printf-style) to the list in *faults, after "; " when the list
// holds one already: for a checker that reports every fault it finds.
void check_fault_append(std::string* faults, const char* format, ...) __attribute__((format(printf, 2, 3)));

// ---------------------------------------------------------------------------
// told.cpp: failures the user has been told of.

// The code of a status whose operation was not done, where what the user must
// know of it has been told through the asker already (by the call itself or a
// call below it): the caller shows nothing more. The message, when there is
// one, is the notice the call told.
constexpr int FAILED_TOLD = -1200;

// Tells the notice (printf-style) through the asker in use, or through `to`,
// and returns it as a FAILED_TOLD status.
Status told(const char* format, ...) __attribute__((format(printf, 1, 2)));
Status told(Asker& to, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The code of a status whose operation was not done, with why as its message
// for the caller to show as it sees fit: nothing has been told.
constexpr int NOT_DONE = -1201;

// ---------------------------------------------------------------------------
// event_table.cpp: the events a data file records, and where their data lie.

constexpr int EVENT_GROUP_COUNT = 6; // group 0 date events, 1 text events, 2-5 unused
constexpr int EVENT_DEF_LIMIT = 20;  // entries stored
constexpr int EVENT_LIMIT = 19;      // entries in use at most
constexpr int EVENT_LABEL_SIZE = 8;  // 7 characters padded with blanks, and a zero
constexpr int EVENT_DEF_SIZE = 10;
constexpr int EVENT_TABLE_SIZE = EVENT_GROUP_COUNT + EVENT_DEF_LIMIT * EVENT_DEF_SIZE; // 206

// EventDef types.
constexpr int EVENT_DATE_DAY_FIRST = 0;   // "Date: 31 Jan 1987  Place:..."
constexpr int EVENT_DATE_MONTH_FIRST = 1; // "Date: Jan 31 1987  Place:..."
constexpr int EVENT_TEXT = 2;             // 25 characters of text
// Roles of date events below the event-block slots.
constexpr int ROLE_MARRIAGE = 0;
constexpr int ROLE_BIRTH = 1;
constexpr int ROLE_DEATH = 2;
constexpr int ROLE_FIRST_SLOT = 3; // date events of role 3 and up live in the event block

// The offset of an event whose data do not live in the card's event block or head
// (the marriage event: its data are in each SpouseLink), or of a broken entry.
constexpr int16_t EVENT_NOT_STORED = INT16_MIN;
constexpr int16_t BIRTH_EVENT_OFFSET = CARD_BIRTH_DATE_AT - CARD_HEAD_SIZE; // -63
constexpr int16_t DEATH_EVENT_OFFSET = CARD_DEATH_DATE_AT - CARD_HEAD_SIZE; // -34

struct EventDef {
    uint8_t type;                     // EVENT_DATE_DAY_FIRST, EVENT_DATE_MONTH_FIRST, EVENT_TEXT
    uint8_t role;                     // date: 0 marriage, 1 birth, 2 death, 3+ slot; text: slot from 0
    char label[EVENT_LABEL_SIZE + 1]; // the 8 stored bytes, and a zero of our own
};

struct EventTable {
    uint8_t counts[EVENT_GROUP_COUNT]; // events in each group; their sum is the number in use
    EventDef defs[EVENT_DEF_LIMIT];    // entries 0..n-1 in use, in the order the form shows them
};

// The event table of a family file and where it puts every event's data.
// The default table and its layout hold until a card file is read.
struct CardEventLayout {
    EventTable event_table;                // the file's table
    int16_t event_offset[EVENT_DEF_LIMIT]; // variable-area offset of each event; negative = head
    int marriage_event;                    // index of the marriage event, -1 = none
    int birth_event;                       // index of the birth event, -1 = none
    int death_event;                       // index of the death event, -1 = none
    int event_block_size;                  // bytes of every card's event block
};

// The built-in table: Married, Birth, Chrstn, Death, Burial, Source.
void event_table_default(EventTable* table);
// The number of events in use: the sum of the group counts (not capped).
int event_count(const EventTable* table);
// The 206 stored bytes into a table and back. Decoding keeps the bytes as they
// are (a label without its zero gets one in memory only).
void event_table_decode(const uint8_t* bytes, EventTable* table);
void event_table_encode(const EventTable* table, uint8_t* bytes);
// 1 when the table keeps every invariant (entry 0 the marriage event, one date
// event each of roles 0, 1, 2, slot roles used once each, at most 19 events,
// groups 2-5 empty, labels terminated): ok, else FAULT_FOUND with the first
// fault.
Status check_event_table(const EventTable* table);
// Derives the file's event layout from its event_table. Whether the table is
// sound is check_event_table's answer: a table that breaks its invariants still
// gets a layout that never addresses data outside the head and the event block
// (broken entries get EVENT_NOT_STORED).
void compute_event_layout(FamilyFile& ff);

// ---------------------------------------------------------------------------
// card_layout.cpp: addressing the blocks of the variable area, and making room.
//
// Variable-area offsets (card offset - 185). The blocks follow each other: names,
// event block, spouse links, parent links, child links, comments.

struct SpouseLink {
    uint16_t spouse;        // card number of the spouse
    uint32_t marriage_date; // PackedDate
    char marriage_place[25];
    uint32_t end; // PackedDate of the end; bits 0-2 end_reason, bits 3-6 name_choice
};

struct KinLink {
    uint16_t number;   // the parent (parent list) or the child (child list)
    uint8_t qualifier; // low nibble relation, high nibble name_choice
};

// The spare bits of a SpouseLink's end date, and the nibbles of a KinLink.
int spouse_end_reason(const SpouseLink* link);
void spouse_set_end_reason(SpouseLink* link, int reason);
int spouse_name_choice(const SpouseLink* link);
void spouse_set_name_choice(SpouseLink* link, int choice);
int kin_relation(const KinLink* link);
void kin_set_relation(KinLink* link, int relation);
int kin_name_choice(const KinLink* link);
void kin_set_name_choice(KinLink* link, int choice);

// The i-th name (0 = primary) of the names block, or nullptr when the block
// holds fewer names, or when that name has no zero before the end of the block
// (a damaged card). The pointer is into the card's buffer.
const char* card_name(const CardRecord* card, int i);
// The names in the block (a last name without its zero not counted).
int card_name_count(const CardRecord* card);
// The address of event i's data: the head for a negative event offset, else the
// event block. nullptr for the marriage event, an index outside the table, or
// data that do not lie wholly inside the card's buffer.
uint8_t* event_data(const CardRecord* card, int i);
// The same as a card offset, or -1.
int event_data_offset(const CardRecord* card, int i);

// Variable-area offsets from the counts as they stand (no bounds: see the readers).
int spouse_link_offset(const CardRecord* card, int i);
int parent_link_offset(const CardRecord* card, int i);
int child_link_offset(const CardRecord* card, int i);
int comments_offset(const CardRecord* card);

// Links by index (0 <= i < count). Read: 1, or 0 when i is outside the count or
// the link does not lie inside the variable area. Write: the same, nothing
// written on 0.
int spouse_link_read(const CardRecord* card, int i, SpouseLink* link);
int spouse_link_write(CardRecord* card, int i, const SpouseLink* link);
int parent_link_read(const CardRecord* card, int i, KinLink* link);
int parent_link_write(CardRecord* card, int i, const KinLink* link);
int child_link_read(const CardRecord* card, int i, KinLink* link);
int child_link_write(CardRecord* card, int i, const KinLink* link);

// The index of the first SpouseLink whose spouse number is `number`, or -1.
int find_spouse_link(const CardRecord* card, uint16_t number);

// The comment text (a pointer into the buffer), or nullptr when it does not lie
// inside the variable area or has no zero there. Empty comments give "".
const char* card_comments(const CardRecord* card);
// Bytes of the variable area in use: the comments' offset plus their length
// (counted up to the end of the buffer when their zero is missing).
int card_area_used(const CardRecord* card);

// ---------------------------------------------------------------------------
// card_area.cpp: making room in the variable area of a card in memory.

struct DeskEntry;
// Inserts delta zero bytes at variable-area offset `at` (delta > 0) or removes
// -delta bytes there (delta < 0); 0 does nothing. When the card has no room,
// expansion records are added first (card_entry_grow). Ok, or with the card's
// contents unchanged FAILED_TOLD (no number or memory for an expansion: the
// number pool or the memory policy told the user) or NOT_DONE (`at`, with
// -delta, beyond the bytes in use).
Status card_area_resize(DeskEntry* entry, int at, int delta);

// ---------------------------------------------------------------------------
// card_entry.cpp: a card held in memory with its expansion records.

// A card's capacity is a u16 and its buffer 185 + capacity bytes: at most this
// many expansion records fit (capacity 320 + 498 x 130 = 65060).
constexpr int EXPANSION_LIMIT = (65535 - CARD_HEAD_SIZE - MAIN_AREA_SIZE) / EXPANSION_AREA_SIZE;

// One expansion record of a card in memory: a copy of its 7-byte head.
struct ExpansionNode {
    ExpansionNode* next;               // the next expansion of the card, or nullptr
    uint8_t head[EXPANSION_HEAD_SIZE]; // number, next_expansion, flags, reserved, names_length
};

// One card in memory (on the desk or in the cache).
struct DeskEntry {
    CardRecord card;           // the buffer (owned) and its capacity
    ExpansionNode* expansions; // first expansion node in chain order, or nullptr
    uint8_t status;            // CardStatus
    uint8_t pin_count;         // > 0 while an operation needs the card in memory
};

// Every block for cards goes through these two, which draw on the desk's
// memory policy (card_memory_alloc with `what` as the caller's text).
void* card_block_alloc(FamilyFile& ff, const char* what, size_t size);
void card_block_free(void* block);

// A new entry holding a blank 505-byte card (capacity 320, no expansions), or
// nullptr when memory cannot be had.
DeskEntry* card_entry_new(FamilyFile& ff);
// Releases the buffer, the nodes and the entry.
void card_entry_free(DeskEntry* entry);
// The number of expansion records.
int card_entry_expansion_count(const DeskEntry* entry);
// The record number and chain link held in a node's head.
uint16_t expansion_number(const ExpansionNode* node);
uint16_t expansion_next(const ExpansionNode* node);
// Appends one expansion record to the card. number != 0: record `number` is
// read from the card file (it must be an expansion record); number = 0: a new
// record with a number from the pool (card_number_new), chained behind the main
// card or the last expansion, its 498 bytes zero. Returns the new record's
// next_expansion (0 at the end of the chain), or -1 with the entry unchanged
// (no memory, no number, a record that is not an expansion, the card at
// EXPANSION_LIMIT).
int card_expand(int number, DeskEntry* entry);
// Grows the card by one new expansion record (card_expand with 0): 1, or 0
// with the entry unchanged.
int card_entry_grow(DeskEntry* entry);
// The k-th record image of the card as the file holds it: k = 0 the main record
// (the first 505 bytes of the buffer), k >= 1 the k-th expansion record (its
// head and its 498 bytes). 1, or 0 when the card has no such record.
int card_entry_record(const DeskEntry* entry, int k, uint8_t* record);

// ---------------------------------------------------------------------------
// card_file_io.cpp: the records and header words of the open card file.
//
// Card file layout (little-endian):
//   offset width  field
//   0      u32    count_offset: where the highest_number word lies (end of the dictionary)
//   4      u32    dictionary_offset: where the engine dictionary begins (518 in new files)
//   8      3      magic "CRD"
//   11     2 x i16 file version 1, 1 (up to 2040 records) or 1, 2 (up to 65535)
//   15     u32    update_stamp: raised by one each time the pair is closed
//   19     i16    record size 505 (written, not read back)
//   21     i16    free_chain: first card number free for re-use, 0 = none (u16 in 1.2)
//   23     6      event group counts
//   29     200    20 event definitions of 10 bytes
//   229    1+288  reserved, written as zero
//   518    90     dictionary of this system
//   count_offset  i16 highest_number (records 1..highest_number exist; u16 in 1.2)
//   count_offset + 2 + 505 x N: record N; record 0 is the blank template (all zero)
// A new pair: count_offset 608, records_base 610, card file 1115 bytes.

constexpr int CRD_HEADER_SIZE = 518;    // bytes before the dictionary
constexpr int CRD_FREE_CHAIN_AT = 21;   // i16 first free card number, 0 = none
constexpr int CRD_UPDATE_STAMP_AT = 15; // u32
constexpr int CRD_MAGIC_AT = 8;         // "CRD"
constexpr int CRD_VERSION_AT = 11;      // 2 x i16
constexpr int CRD_RECORD_SIZE_AT = 19;  // i16 505
constexpr int CRD_EVENT_TABLE_AT = 23;  // the 206 bytes of the event table
constexpr int CRD_FIXED_PART = 15;      // offsets, magic and version: read before anything else
constexpr int FILE_VERSION_MAJOR = 1;
constexpr int FILE_VERSION_MINOR = 1;      // the version of files of up to 2040 records
constexpr int FILE_VERSION_WIDE_MINOR = 2; // the version of files of up to 65535 records
constexpr int CRD_NEW_COUNT_OFFSET = 608;  // count_offset of a new pair
constexpr long CRD_NEW_FILE_SIZE = 1115;   // a new card file: header, dictionary, count, record 0

// Reads record `number` (505 bytes) into buffer; nullptr when the seek or the
// read fails or comes back short.
uint8_t* card_record_read(FamilyFile& ff, int number, uint8_t* buffer);

// 16-bit header words of the open card file (highest_number, free_chain), read
// signed in a 1.1 file and unsigned in a 1.2 file. Ok; FAILED_TOLD when the
// seek, read or write failed (the file layer told the user); NOT_DONE with why
// when no card file is open or the word was read or written short.
Status card_file_read_word(FamilyFile& ff, long at, int* value);
Status card_file_write_word(FamilyFile& ff, long at, int value);

// ---------------------------------------------------------------------------
// card_numbers.cpp: the pool of card numbers (the free chain of the card file).

constexpr int CARD_WARNING = 2000;      // card numbers from here on draw a warning in a 1.1 file
constexpr int CARD_WARNING_MARGIN = 40; // ... and from card_limit - 40 on in any file

// A number for a new card or expansion record: the head of the free chain, else
// highest_number + 1 (raising highest_number); 0 when the file is full or the
// free chain is damaged (the user is told; a damaged chain is dropped from the
// header, so that later numbers come after the highest).
int card_number_new(FamilyFile& ff);
// The debug checker of the free chain: walks it from the header, never looping.
// Ok when every number on it lies in 1..highest_number, names a deleted record
// and comes only once; else FAULT_FOUND with the fault. *length (may be
// nullptr) receives the numbers walked.
Status check_free_chain(FamilyFile& ff, int* length = nullptr);

// ---------------------------------------------------------------------------
// family_file.cpp: one family file: the pair on disk and the cards in memory.

// The longest data file stem (data_file_name holds one more byte for the zero).
constexpr int DATA_FILE_NAME_MAX = 43;

// The cards chosen for a report (report_list.cpp).
constexpr int REPORT_LIST_LIMIT = 500;

struct ReportList {
    uint16_t numbers[REPORT_LIST_LIMIT]; // card numbers, slots 0..count-1, none twice
    int count;                           // numbers in the list
};

struct DeskEntry;
// Files every New and Changed desk card of the file quietly (no window, no
// listing, no key wait); the result of the filing.
using CardFilingFunction = Status (*)(FamilyFile& family);
// Asks the user whether the full 1.1 file may be enlarged and enlarges it
// (file_version.cpp, offer_enlargement); true when the file is now 1.2.
using EnlargeFunction = bool (*)(FamilyFile& family);

// Everything one family file holds while it is open: the card file's handle and
// header words, its number pool, its event table and layout, its name index,
// and the desk and cache of its cards. Every core call about cards takes the
// file it works on first, so that two can be open in one process. A new one
// is closed, with the default event table and no desk tables. Dropping one
// gives back the cards in memory, the desk tables and the index's memory and
// handles, and closes a card file still open, without writing anything (as a
// crash would): data_file_close is the way to keep what changed.
struct FamilyFile : CardEventLayout {
    // A file made with an asker tells and asks its user through it; one made
    // without, through the process's asker in use (platform/asker.h).
    explicit FamilyFile(Asker* asker = nullptr);
    ~FamilyFile();
    FamilyFile(const FamilyFile&) = delete;
    FamilyFile& operator=(const FamilyFile&) = delete;

    // The asker the file's operations tell and ask the user through.
    Asker& asker() const { return given_asker != nullptr ? *given_asker : kinfolio::asker(); }
    Asker* given_asker = nullptr; // as given when the file was made; nullptr = the process's

    // The pair on disk.
    bool pair_is_open = false; // a card file and its key file are open
    long records_base = 0;     // file offset of record 0 (count_offset + 2; 610 in new files)
    int highest_number = 0;    // highest card number in use (records 1..highest_number exist)
    uint32_t update_stamp = 0; // raised by one each time the pair is closed
    int card_file_handle = -1; // guarded handle of the card file; -1 = none
    int file_version_minor = FILE_VERSION_MINOR; // the card file's version is 1, file_version_minor (1 or 2)
    int card_limit = CARD_LIMIT;                 // highest card number the file may hold (2040 or 65535)
    char data_file_name[DATA_FILE_NAME_MAX + 1] = ""; // stem of the data file; "" = none chosen
    // The directories the pair is opened or made in ("" = the current one;
    // each ends in ":" "\" or "/"): set by whoever opens the pair. Opening
    // finds the files elsewhere when they are not there, and these become
    // the directories they were found in.
    char data_directory[ENGINE_DIRECTORY_SIZE] = "";
    char index_directory[ENGINE_DIRECTORY_SIZE] = "";
    // The card file's own name as opened (directory, stem, ".CRD"); "" while
    // none is open.
    char card_file_path[128] = "";
    // The head of a free chain walked and found sound since the pair was
    // opened, 0 = none known (card_numbers.cpp, card_delete.cpp).
    int free_chain_sound_head = 0;
    // Set while a pair is made that holds nobody's saved cards until it is
    // whole and takes its name (an import's temporary pair): made with it
    // set, the pair is not watched, so no save of it keeps old bytes or waits
    // for a journal. Whoever sets it syncs both files before the pair is given
    // its name (files.h, pair_journal_watch).
    bool pair_journal_scratch = false;
    // The pair is open for reading alone: one of its files, or its folder,
    // cannot be written (files.h, read_only_pair.cpp). Nothing is written to
    // it and every change is refused.
    bool pair_read_only = false;
    KeyIndex key_index; // the name index of the pair
    // The save journal of the pair (file_guard/save_journal.h): watching
    // while the pair is open for writing.
    SaveJournal journal;

    // The cards in memory (desk.cpp, card_cache.cpp).
    DeskEntry** desk = nullptr; // DESK_LIMIT slots; 0..desk_count-1 in use
    int desk_count = 0;
    DeskEntry** cache = nullptr; // CACHE_LIMIT slots, most recently used first
    int cache_count = 0;
    // The card the card form works on, or nullptr: always a card of this desk
    // or cache, dropped when the desk lets the card go.
    DeskEntry* current_card = nullptr;
    // card_read puts an expansion record here, and card_summary a record it
    // only looks at.
    uint8_t card_record_buffer[CARD_RECORD_SIZE] = {};

    // The memory policy of the desk (card_memory.cpp).
    CardFilingFunction filing_function = nullptr; // step 3 of the policy; nullptr = left out
    bool filing_for_memory = false;               // that filing is under way

    // The cards chosen for a report, in the order they were added.
    ReportList report_list = {};

    // What a full 1.1 file offers its user (file_version.cpp); nullptr = the
    // file is not enlarged (a tool's file).
    EnlargeFunction enlarge_function = nullptr;

    // Filing shows no window, no listing and waits for no key (files.h,
    // file_cards): set for the tools' files, for the filing under memory
    // pressure and by the program on its way out after a quit or a fatal error.
    bool filing_quietly = false;
};

// ---------------------------------------------------------------------------
// file_version.cpp: the two versions of the card file. A 1.1 file holds up to
// 2040 records and is read as the oldest programs read it; a 1.2 file differs
// only in its version word, its limit of 65535 records and in reading every
// card-number word unsigned. A file becomes 1.2 only when its user says so.

// The card limit of version 1, minor; 0 for a version this program does not read.
int card_limit_of_version(int major, int minor);
// Makes version 1, minor (1 or 2) the file's: file_version_minor and card_limit.
void set_file_version(FamilyFile& ff, int minor);
// The highest number from which a new number draws the "only room" warning:
// the limit less 40 (2000 in a 1.1 file).
int card_warning_level(const FamilyFile& ff);
// The digits a card number is shown with on a card and its link lines: 4 in
// a 1.1 file, 5 in a 1.2 file (so that the lines of one file stay aligned).
int card_number_digits(const FamilyFile& ff);
// True when the file is 1.1 and full, and may be enlarged to 1.2.
bool file_may_enlarge(const FamilyFile& ff);
// Asked when a 1.1 file is full: the file's enlarge function (given by the
// application) asks the user whether the file may be enlarged, and enlarges
// it (keeping backups, writing the version word, syncing). True when the file
// is now 1.2; without an enlarge function the file stays as it is.
bool offer_enlargement(FamilyFile& ff);

// ---------------------------------------------------------------------------
// desk.cpp: the cards in memory. The desk holds the cards being worked on
// (taken for changing, created, changed, saved); the cache holds cards read
// only to be looked at, most recently used first. See desk.cpp for the
// invariants.

constexpr int DESK_LIMIT = 100;  // cards on the desk at most
constexpr int CACHE_LIMIT = 100; // cards in the cache at most

// CardStatus: the state of a card in memory. 0 is never given to one.
constexpr uint8_t CARD_NEW = 1;       // created, not yet filed
constexpr uint8_t CARD_UNCHANGED = 2; // on the desk as the file holds it
constexpr uint8_t CARD_CHANGED = 3;   // changed since it was read or filed
constexpr uint8_t CARD_SAVED = 4;     // filed since it was changed
constexpr uint8_t CARD_IN_FILE = 5;   // in the cache, as the file holds it
constexpr int CARD_STATUS_COUNT = 6;
// The names shown in the status column of the lists, in code order:
// "IN FILE", "New", "Unchanged", "Changed", "Saved", "In File".
extern const char CARD_STATUS_NAMES[CARD_STATUS_COUNT][10];

// True when a desk card is New or Changed (not yet filed).
bool desk_has_changes(FamilyFile& ff);

// Allocates the two tables once at start-up (later calls keep them). False
// when the memory cannot be had.
bool desk_tables_alloc(FamilyFile& ff);
// Releases every card and both tables (start-up begins again from nothing).
void desk_tables_release(FamilyFile& ff);

// The entry of card `number` on the desk / in the cache, or nullptr; the desk
// slot of card `number`, or -1.
DeskEntry* desk_find(FamilyFile& ff, int number);
DeskEntry* cache_find(FamilyFile& ff, int number);
int desk_index_of(FamilyFile& ff, int number);

// The card on the desk, for changing it: already there, moved there from the
// cache (status In File becomes Unchanged) or read from the file (Unchanged).
// nullptr when the desk is full ("DESK FULL - %d Cards on Desk. Please put
// some away."), for number 0, or when the card cannot be read.
DeskEntry* desk_take(FamilyFile& ff, int number);

// Marks the card changed: it is taken onto the desk (desk_take) and its status
// becomes Changed unless it is New. A card whose layout is not sound (a damaged
// card from the file) is never marked: the user is told and it stays as the
// file holds it, so that it is never written back over the file. A card held by
// its creator (not yet on the desk or in the cache) keeps its status New.
void card_mark_changed(DeskEntry* entry);

// Raise / lower the pin count (lowering stops at 0). A pinned card is never
// released by the memory policy or by the cache.
void card_pin(DeskEntry* entry);
void card_unpin(DeskEntry* entry);

// Takes the entry out of the desk or the cache (wherever it is) and frees it,
// without saving anything.
void desk_release(DeskEntry* entry);
// Releases every card of the desk and the cache, without saving.
void desk_clear(FamilyFile& ff);

// The debug checker of the two sets: ok when they are sound, else FAULT_FOUND
// with the first fault. Every entry is in at most one set,
// no card number appears twice, the counts are in range, cache cards are In
// File and desk cards New, Unchanged, Changed or Saved, and every entry's
// capacity matches its expansion nodes.
Status check_desk(FamilyFile& ff);

// ---------------------------------------------------------------------------
// card_cache.cpp: taking a card for looking at it.

// The card from the desk, else from the cache (moved to its front), else read
// from the file into the front of the cache (status In File). When the cache is
// full, its last unpinned card in slots 99 down to 1 is released first; when all
// of those are pinned the fetch fails. nullptr for number 0 and on failure.
// The answer stays a pointer: nullptr only means "no card to look at", and
// what the user must know of a failed read was told by the loading
// (card_load's FAILED_TOLD), so the lists, charts and link checks that call it
// draw or skip and tell nothing themselves; card_lookup adds the one notice
// they share. A cache whose slots 1-99 are all pinned gives nullptr untold.
DeskEntry* card_get(FamilyFile& ff, int number);
// card_get, and when that gives nullptr "No match found for card # %d".
DeskEntry* card_lookup(FamilyFile& ff, int number);
// Takes the entry in cache slot `slot` out of the cache (the following entries
// close up) and returns it.
DeskEntry* cache_take_out(FamilyFile& ff, int slot);
// The cache slot of card `number`, or -1.
int cache_index_of(FamilyFile& ff, int number);

// ---------------------------------------------------------------------------
// card_load.cpp: fetching a card from the card file.

// Builds an entry for a card not in memory, in neither set. number 0 creates a
// new card (status New, a number from the pool); otherwise the main record and
// its expansion chain are read (status Unchanged). Ok with the entry in
// *loaded, or FAILED_TOLD with *loaded nullptr: the user was told why (no
// memory, no number, a record that cannot be read or a broken chain) and
// nothing is left allocated. A card whose layout check fails is loaded (every
// accessor stays inside its buffer) and the user is told that it is damaged.
Status card_load(FamilyFile& ff, int number, DeskEntry** loaded);
// Reads record `number` and checks it: with main_expected into the entry's
// buffer (its first 505 bytes), else into card_record_buffer. Returns 1 for a
// main card, 0 for an expansion record, -1 when it cannot be read (number 0 or
// beyond highest_number: "Card # %d does not exist"). A record whose own number
// differs is repaired in memory ("Card number mismatch - repairing"). A main
// card where an expansion is expected, or an expansion or deleted record where a
// main card is expected, is reported; a deleted record where an expansion is
// expected gives -1.
int card_read(FamilyFile& ff, int number, DeskEntry* entry, bool main_expected);

// ---------------------------------------------------------------------------
// card_memory.cpp: every allocation of cards and working tables.

// count x size zeroed bytes from the memory budget. When the budget is short,
// unpinned cache cards are released, then unpinned Unchanged and Saved desk
// cards from the last slot down to slot 1, then (once) every change is filed
// quietly and the desk scanned again; every unchanged desk card goes at once.
// Still short: "%s Out of Memory " with `what`, and nullptr. The application
// installs it as the memory hook of the layers below (set_memory_hook,
// db_set_allocator), so that windows, editor lines and index pages make room
// the same way.
void* card_memory_alloc(FamilyFile& ff, const char* what, size_t count, size_t size);
// card_memory_alloc as the memory hook (platform/hooks.h): the context is the
// FamilyFile whose desk makes room.
void* card_memory_hook(void* family, const char* what, size_t count, size_t size);
void card_memory_free(void* block);

// Installs the filing that step 3 runs (the application installs the card
// file's quiet filing at start-up); with none, step 3 is left out. Returns the
// one it replaces.
CardFilingFunction card_memory_set_filing(FamilyFile& ff, CardFilingFunction file_changes);

// ---------------------------------------------------------------------------
// card_name_keys.cpp: the index keys of every name of a card.

// Inserts both name keys of every name in the card's names block, in order;
// returns how many inserts failed (the caller shows " INDEX FULL" for each).
int add_card_name_keys(KeyIndex& ix, const CardRecord* card, int32_t number);
// Deletes both name keys of every name of the card.
void remove_card_name_keys(KeyIndex& ix, const CardRecord* card, int32_t number);

// ---------------------------------------------------------------------------
// card_summary.cpp

// Fills the summary of card `number` (number, first 30 characters of the
// primary name, status, birth and death year), reading the card into the cache
// when it is not in memory. 1 for a main card, -1 for a record that is not one
// (an expansion or deleted record, or one that cannot be read), 0 for number 0,
// a number beyond highest_number, or a card that cannot be fetched. The summary
// is all zero unless the result is 1.
int card_summary(FamilyFile& ff, int number, CardSummary* summary);

// ---------------------------------------------------------------------------
// report_list.cpp: the cards chosen for a report, in the order they were added.
// It lives for the whole run; reports read it, "Erase List" empties it, and a
// caller that needs it for another choice saves a copy and puts it back.

// The list is the family file's (FamilyFile::report_list): its numbers name
// the file's cards, and deleting a card takes it out.

// The position of card `number` in the report list, from 1; 0 when it is not there.
int report_list_find(const ReportList& list, int number);
// Appends card `number`. 0 when it is already in the list or is no card number
// (nothing changes); otherwise the count after the attempt. A full list shows
// "Exceeded maximum number of cards for one report (%d)" with 500 and keeps
// its numbers.
int report_list_add(FamilyFile& ff, int number);
// Removes card `number`; the last number of the list takes its place. A number
// not in the list changes nothing.
void report_list_remove(ReportList& list, int number);
// Empties the list.
void report_list_clear(ReportList& list);

// ---------------------------------------------------------------------------
// date.cpp: the packed date value and its fields.
//
// A PackedDate is one unsigned 32-bit value (little-endian wherever a card
// record holds one):
//
//   bits   field      values
//   20-31  year       0 = no year; entry accepts 1..2047
//   16-19  month      0 = no month; 1..12
//   11-15  day        0 = no day; 1..31
//    8-10  qualifier  0 Exact, 1 Approx, 2 Before, 3 After
//       7  julian     1 = the date is in the Julian calendar
//    0-6   owner bits not part of the date; every date operation keeps them
//                     (a spouse link's end date carries its end reason and
//                     name choice there)
//
// The value 0 means no date. No check ties the day to the month (31 February
// can be stored).

using PackedDate = uint32_t;

constexpr int DATE_YEAR_SHIFT = 20;
constexpr int DATE_MONTH_SHIFT = 16;
constexpr int DATE_DAY_SHIFT = 11;
constexpr int DATE_QUALIFIER_SHIFT = 8;
constexpr PackedDate DATE_YEAR_MASK = 0xFFF00000u;
constexpr PackedDate DATE_MONTH_MASK = 0x000F0000u;
constexpr PackedDate DATE_DAY_MASK = 0x0000F800u;
constexpr PackedDate DATE_QUALIFIER_MASK = 0x00000700u;
constexpr PackedDate DATE_JULIAN_BIT = 0x00000080u;
constexpr PackedDate DATE_OWNER_MASK = 0x0000007Fu; // bits 0-6
constexpr PackedDate DATE_PART_MASK = 0xFFFFFF80u;  // bits 7-31: the date itself

constexpr int DATE_EXACT = 0;
constexpr int DATE_APPROX = 1;
constexpr int DATE_BEFORE = 2;
constexpr int DATE_AFTER = 3;
constexpr int QUALIFIER_COUNT = 4;

constexpr int YEAR_LIMIT = 2047;       // the highest year entry accepts
constexpr int JULIAN_LAST_YEAR = 1581; // years up to this one are always Julian

// The fields of a date (0 where a part is missing).
int date_year(PackedDate date);
int date_month(PackedDate date);
int date_day(PackedDate date);
int date_qualifier(PackedDate date);
bool date_is_julian(PackedDate date);

// A date from its parts, owner bits 0. Each part is cut to its field's width.
PackedDate date_make(int year, int month, int day, int qualifier, bool julian);

// The date with one field replaced; every other bit stays.
PackedDate date_with_year(PackedDate date, int year);
PackedDate date_with_month(PackedDate date, int month);
PackedDate date_with_day(PackedDate date, int day);
PackedDate date_with_qualifier(PackedDate date, int qualifier);
PackedDate date_with_julian(PackedDate date, bool julian);

// ---------------------------------------------------------------------------
// date_format.cpp: the texts of dates.

// Date styles: the type byte of an event's definition in the file's event table.
constexpr int DAY_FIRST = 0;   // " Date:  31 Jan 1987       "
constexpr int MONTH_FIRST = 1; // " Date:  Jan 31 1987       "

constexpr int DATE_TEXT_LENGTH = 26;  // 8 qualifier label + 11 date + 7 calendar label
constexpr int DATE_TEXT_SIZE = 27;    // with its terminating zero
constexpr int DATE_LABEL_LENGTH = 8;  // the qualifier label before the date
constexpr int DATE_FIELD_LENGTH = 11; // day, month and year with their blanks

extern const char MONTH_NAMES[13][4];         // [0] "___", [1..12] "Jan" .. "Dec"
extern const char MONTH_CODES[13][4];         // [1..12] "JA", "F", "MR" .. "D"; [0] ""
extern const char QUALIFIER_NAMES[4][7];      // "Exact", "Approx", "Before", "After"
extern const char QUALIFIER_LABELS[4][9];     // " Date:  ", ":Approx ", ":Before ", ": After "
extern const char CALENDAR_LABELS[2][8];      // seven blanks, "(Jln C)"
extern const char DATE_LETTERS[];             // A-Z and a-v (w, x, y, z are not date letters)
extern const char DATE_DIGITS[];              // 0-9

// Writes the 26-character text of `date` in `style` into `buffer` (at least
// DATE_TEXT_SIZE bytes) and returns it: qualifier label, then day, month and
// year in the order of the style ("__", "___", "____" for missing parts), then
// the calendar label. A month or qualifier outside its table (only a damaged
// file holds one) shows as a missing month or as Exact, so the text keeps its
// width.
char* format_date(char* buffer, PackedDate date, int style);

} // namespace kinfolio
