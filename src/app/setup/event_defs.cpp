// Changing the event table in memory: opening a new entry, taking one out, and
// the group bookkeeping that keeps the roles of each group dense.
//
// Invariants kept (those of check_event_table):
//   1. Entry 0 is the marriage event (a date event of role 0).
//   2. The date events (group 0) use the roles 0 .. counts[0] - 1 once each;
//      roles 0, 1 and 2 are the marriage, birth and death events.
//   3. The text events (group 1) use the roles 0 .. counts[1] - 1 once each.
//   4. At most EVENT_LIMIT entries are in use; the entries behind them are zero.
// A role is the slot of an event's data in every card of a file, so a role
// that leaves a group pulls every higher role of that group down by one.

#include "setup/setup.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "cards/cards.h"
#include "form/form.h"

namespace kinfolio {

const char EVENT_TYPE_TEXTS[EVENT_TYPE_COUNT][44] = {
    "Date: 31 Jan 1987  Place:__________________",
    "Date: Jan 31 1987  Place:__________________",
    ":_________________________",
};

// The group an entry belongs to: 1 for a text event, 0 for a date event.
static int event_group(const EventDef& def) {
    return def.type == EVENT_TEXT ? 1 : 0;
}

void event_group_remove(Session& session, int at) {
    int n = event_count(&session.family.event_table);
    assert(at >= 0 && at < n);
    const EventDef& leaving = session.family.event_table.defs[at];
    int group = event_group(leaving);
    assert(session.family.event_table.counts[group] > 0);
    if (leaving.role + 1 < session.family.event_table.counts[group]) {
        for (int i = 0; i < n; i++) {
            EventDef& def = session.family.event_table.defs[i];
            if (i != at && event_group(def) == group && def.role > leaving.role) def.role--;
        }
    }
    session.family.event_table.counts[group]--;
}

void insert_event_def(Session& session, int at) {
    int n = event_count(&session.family.event_table);
    assert(at > 0 && at <= n);
    assert(n < EVENT_LIMIT);
    memmove(&session.family.event_table.defs[at + 1], &session.family.event_table.defs[at],
            sizeof(EventDef) * size_t(n - at));
    EventDef& def = session.family.event_table.defs[at];
    memset(&def, 0, sizeof def);
    def.type = EVENT_DATE_DAY_FIRST;
    def.role = session.family.event_table.counts[0];
    session.family.event_table.counts[0]++;
}

bool event_def_deletable(Session& session, int at) {
    const EventDef& def = session.family.event_table.defs[at];
    return def.type == EVENT_TEXT || def.role >= ROLE_FIRST_SLOT;
}

void delete_event_def(Session& session, int at) {
    int n = event_count(&session.family.event_table);
    assert(at > 0 && at < n);
    assert(event_def_deletable(session, at));
    event_group_remove(session, at);
    memmove(&session.family.event_table.defs[at], &session.family.event_table.defs[at + 1],
            sizeof(EventDef) * size_t(n - 1 - at));
    memset(&session.family.event_table.defs[n - 1], 0, sizeof(EventDef));
}

void event_def_text(Session& session, int i, char* out, size_t n) {
    assert(i >= 0 && i < EVENT_DEF_LIMIT);
    const EventDef& def = session.family.event_table.defs[i];
    const char* type = def.type < EVENT_TYPE_COUNT ? EVENT_TYPE_TEXTS[def.type] : "";
    snprintf(out, n, "%.*s %s", EVENT_LABEL_SIZE - 1, def.label, type);
}

} // namespace kinfolio
