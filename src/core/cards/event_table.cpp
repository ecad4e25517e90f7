// The event table: which events a data file records, with their labels and
// kinds, and the event layout that places their data inside every card.
//
// Stored in the card file's header as 206 bytes:
//
//   offset width      field   meaning
//   0      u8 x 6     counts  group 0 date events (marriage, birth and death
//                             included), group 1 text events, groups 2-5 zero
//   6      10 x 20    defs    entries 0..n-1 in use, n = the sum of the counts
//
// One entry (EventDef), 10 bytes:
//
//   0      u8         type    0 date day first, 1 date month first, 2 text
//   1      u8         role    date: 0 marriage, 1 birth, 2 death, 3+ slot
//                             text: slot from 0
//   2      char[8]    label   7 characters padded with blanks, and a zero
//
// Where the data lie (compute_event_layout): birth and death in the head
// (offsets -63 and -34 from the variable area), the marriage in each SpouseLink,
// a date event of role r >= 3 at (r - 3) x 29 of the event block, and a text
// event of role r at (D - 3) x 29 + r x 26, D being the date events.
#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cards/cards.h"

namespace kinfolio {

// The default table, as the program ships it.
static const EventDef DEFAULT_DEFS[] = {
    {EVENT_DATE_DAY_FIRST, ROLE_MARRIAGE, "Married"},
    {EVENT_DATE_DAY_FIRST, ROLE_BIRTH, "Birth  "},
    {EVENT_DATE_DAY_FIRST, 3, "Chrstn "},
    {EVENT_DATE_DAY_FIRST, ROLE_DEATH, "Death  "},
    {EVENT_DATE_DAY_FIRST, 4, "Burial "},
    {EVENT_TEXT, 0, "Source "},
};
static const uint8_t DEFAULT_COUNTS[EVENT_GROUP_COUNT] = {5, 1, 0, 0, 0, 0};

void event_table_default(EventTable* table) {
    memset(table, 0, sizeof *table);
    memcpy(table->counts, DEFAULT_COUNTS, sizeof DEFAULT_COUNTS);
    for (size_t i = 0; i < sizeof DEFAULT_DEFS / sizeof DEFAULT_DEFS[0]; i++)
        table->defs[i] = DEFAULT_DEFS[i];
}

int event_count(const EventTable* table) {
    int n = 0;
    for (int g = 0; g < EVENT_GROUP_COUNT; g++) n += table->counts[g];
    return n;
}

void event_table_decode(const uint8_t* bytes, EventTable* table) {
    memset(table, 0, sizeof *table);
    memcpy(table->counts, bytes, EVENT_GROUP_COUNT);
    for (int i = 0; i < EVENT_DEF_LIMIT; i++) {
        const uint8_t* def = bytes + EVENT_GROUP_COUNT + EVENT_DEF_SIZE * i;
        table->defs[i].type = def[0];
        table->defs[i].role = def[1];
        memcpy(table->defs[i].label, def + 2, EVENT_LABEL_SIZE);
        table->defs[i].label[EVENT_LABEL_SIZE] = 0;
    }
}

void event_table_encode(const EventTable* table, uint8_t* bytes) {
    memcpy(bytes, table->counts, EVENT_GROUP_COUNT);
    for (int i = 0; i < EVENT_DEF_LIMIT; i++) {
        uint8_t* def = bytes + EVENT_GROUP_COUNT + EVENT_DEF_SIZE * i;
        def[0] = table->defs[i].type;
        def[1] = table->defs[i].role;
        memcpy(def + 2, table->defs[i].label, EVENT_LABEL_SIZE);
    }
}

Status check_event_table(const EventTable* table) {
    for (int g = 2; g < EVENT_GROUP_COUNT; g++)
        if (table->counts[g] != 0) return check_fault("group %d counts %d events", g, table->counts[g]);
    int count = event_count(table);
    if (count > EVENT_LIMIT) return check_fault("%d events, at most %d", count, EVENT_LIMIT);
    int dates = table->counts[0];
    int texts = table->counts[1];
    if (dates < ROLE_FIRST_SLOT) return check_fault("%d date events, at least 3", dates);

    // Each role of each group used exactly once.
    int date_uses[256] = {0};
    int text_uses[256] = {0};
    int date_seen = 0;
    for (int i = 0; i < count; i++) {
        const EventDef& def = table->defs[i];
        if (memchr(def.label, 0, EVENT_LABEL_SIZE) == nullptr)
            return check_fault("event %d: label without its zero", i);
        if (def.type == EVENT_DATE_DAY_FIRST || def.type == EVENT_DATE_MONTH_FIRST) {
            date_seen++;
            date_uses[def.role]++;
        } else if (def.type == EVENT_TEXT) {
            text_uses[def.role]++;
        } else {
            return check_fault("event %d: type %d", i, def.type);
        }
    }
    if (date_seen != dates) return check_fault("%d date events, group 0 counts %d", date_seen, dates);
    if (table->defs[0].type == EVENT_TEXT || table->defs[0].role != ROLE_MARRIAGE)
        return check_fault("event 0 is not the marriage event");
    for (int r = 0; r < 256; r++) {
        int want = r < dates ? 1 : 0;
        if (date_uses[r] != want) return check_fault("date role %d used %d times", r, date_uses[r]);
        want = r < texts ? 1 : 0;
        if (text_uses[r] != want) return check_fault("text role %d used %d times", r, text_uses[r]);
    }
    return Status();
}

void compute_event_layout(FamilyFile& ff) {
    int count = event_count(&ff.event_table);
    if (count > EVENT_DEF_LIMIT) count = EVENT_DEF_LIMIT;
    int dates = ff.event_table.counts[0];
    int texts = ff.event_table.counts[1];

    ff.marriage_event = -1;
    ff.birth_event = -1;
    ff.death_event = -1;
    ff.event_block_size = 0;
    for (int i = 0; i < EVENT_DEF_LIMIT; i++) ff.event_offset[i] = EVENT_NOT_STORED;

    for (int i = 0; i < count; i++) {
        const EventDef& def = ff.event_table.defs[i];
        int size = 0;
        int offset = EVENT_NOT_STORED;
        if (def.type == EVENT_DATE_DAY_FIRST || def.type == EVENT_DATE_MONTH_FIRST) {
            if (def.role == ROLE_MARRIAGE) {
                if (ff.marriage_event < 0) ff.marriage_event = i;
            } else if (def.role == ROLE_BIRTH) {
                if (ff.birth_event < 0) ff.birth_event = i;
                ff.event_offset[i] = BIRTH_EVENT_OFFSET;
            } else if (def.role == ROLE_DEATH) {
                if (ff.death_event < 0) ff.death_event = i;
                ff.event_offset[i] = DEATH_EVENT_OFFSET;
            } else if (def.role < dates) {
                // A slot beyond the group's count (a broken table) stays
                // unstored, so that the block keeps the size the counts give.
                offset = (def.role - ROLE_FIRST_SLOT) * DATE_EVENT_SIZE;
                size = DATE_EVENT_SIZE;
            }
        } else if (def.type == EVENT_TEXT && def.role < texts) {
            // A table with fewer than three date events would put text events
            // in front of the block: such entries stay unstored.
            offset = (dates - ROLE_FIRST_SLOT) * DATE_EVENT_SIZE + def.role * TEXT_EVENT_SIZE;
            size = TEXT_EVENT_SIZE;
            if (offset < 0) size = 0;
        }
        if (size > 0) {
            ff.event_offset[i] = int16_t(offset);
            if (offset + size > ff.event_block_size) ff.event_block_size = offset + size;
        }
    }
}

} // namespace kinfolio
