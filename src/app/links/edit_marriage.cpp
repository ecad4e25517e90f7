// The marriage dialogue: the two SpouseLinks of a marriage edited together.
//
// Both links hold the same marriage date and place, and the same end date and
// reason, except that a death is recorded only on the surviving spouse's card
// (and as the deceased's death date). Each link keeps its own name choice: the
// name of the other spouse it shows.
//
// The questions stand on lines below the cursor's line L - 1:
//   L, L + 1   the names shown ("Spouse", then "Self")
//   L + 2      "Enter marriage Date   "
//   L + 3      "Enter marriage place "
//   L + 4      "Select reason:" and the reasons
//   L + 7      "Death of which spouse?" (a death only)
// Up goes back one question; ESC ends the dialogue, keeping both links alike.
#include <cassert>
#include <cstring>

#include "links/links.h"
#include "screen/screen.h"
#include "form/form.h"

namespace kinfolio {

constexpr int END_REASON_DEATH = 2;
constexpr PackedDate NAME_CHOICE_BITS = 0x78; // bits 3-6 of a link's end

// The display style of marriage dates: the marriage event's type.
static int marriage_style(Session& session) {
    if (session.family.marriage_event < 0) return DAY_FIRST;
    int type = session.family.event_table.defs[session.family.marriage_event].type;
    return type == MONTH_FIRST ? MONTH_FIRST : DAY_FIRST;
}

// A link's end with a new date and reason; its name choice stays.
static PackedDate end_with(PackedDate end, PackedDate date, int reason) {
    return (date & DATE_PART_MASK) | (end & NAME_CHOICE_BITS) | PackedDate(reason);
}

// True when two links hold the same bytes.
static bool same_link(const SpouseLink* a, const SpouseLink* b) {
    return a->spouse == b->spouse && a->marriage_date == b->marriage_date && a->end == b->end &&
           memcmp(a->marriage_place, b->marriage_place, sizeof a->marriage_place) == 0;
}

// Dialogue steps.
enum MarriageStep { STEP_NAMES, STEP_DATE, STEP_PLACE, STEP_REASON, STEP_DONE };

// The end reason question and its date. Returns the next step.
static MarriageStep ask_end(Session& session, int line, SpouseLink* mine, SpouseLink* theirs,
                            DeskEntry* entry, DeskEntry* spouse) {
    move_to(line, 0);
    put_text("Select reason:", colours.text_attr);
    int reason = spouse_end_reason(mine);
    int key = choose_numbered(END_REASON_NAMES, END_REASON_COUNT, &reason);
    if (key == KEY_UP) return STEP_PLACE;
    if (key == KEY_ESC) return STEP_DONE;
    if (reason == 0) {
        spouse_set_end_reason(mine, 0);
        spouse_set_end_reason(theirs, 0);
        return STEP_DONE;
    }
    SpouseLink* survivor = nullptr; // a death: the one link that records it
    DeskEntry* deceased = nullptr;
    PackedDate date = mine->end;
    if (reason == END_REASON_DEATH) {
        move_to(line + 3, 0);
        put_text("Death of which spouse?", colours.text_attr);
        char names[2][NAME_LIMIT + 1] = {};
        const char* first = card_name(&entry->card, 0);
        const char* second = card_name(&spouse->card, 0);
        strncpy(names[0], first ? first : "", NAME_LIMIT);
        strncpy(names[1], second ? second : "", NAME_LIMIT);
        const char* items[2] = {names[0], names[1]};
        int who = 0;
        key = choose_numbered(items, 2, &who);
        if (key == KEY_UP) return STEP_REASON;
        if (key == KEY_ESC) return STEP_DONE;
        survivor = who == 0 ? theirs : mine;
        deceased = who == 0 ? entry : spouse;
        date = survivor->end;
        if ((date & DATE_PART_MASK) == 0) date |= card_death_date(&deceased->card) & DATE_PART_MASK;
    }
    put_formatted(colours.text_attr, "\nEnter %s date   ", END_REASON_NAMES[reason]);
    int at_line, at_col;
    get_position(&at_line, &at_col);
    key = edit_date(session, at_line, at_col - DATE_LABEL_LENGTH, &date, marriage_style(session));
    if (key == KEY_UP) return STEP_REASON;
    if (key == KEY_ESC) return STEP_DONE;
    if (survivor) {
        survivor->end = end_with(survivor->end, date, reason);
        PackedDate death = card_death_date(&deceased->card);
        card_set_death_date(&deceased->card, (date & DATE_PART_MASK) | (death & DATE_OWNER_MASK));
    } else {
        mine->end = end_with(mine->end, date, reason);
        theirs->end = end_with(theirs->end, date, reason);
    }
    return STEP_DONE;
}

void edit_marriage(Session& session, int at, DeskEntry* entry) {
    assert(entry);
    int i = link_spouse_index(&entry->card, at);
    SpouseLink mine;
    if (i < 0 || !spouse_link_read(&entry->card, i, &mine)) return;
    int self = card_number(&entry->card);
    card_pin(entry);
    DeskEntry* spouse =
        mine.spouse != 0 && mine.spouse != self ? desk_take(session.family, mine.spouse) : nullptr;
    int j = spouse ? find_spouse_link(&spouse->card, uint16_t(self)) : -1;
    SpouseLink theirs;
    if (j < 0 || !spouse_link_read(&spouse->card, j, &theirs)) {
        message_box("Error in spouse linkage, can't modify");
        card_unpin(entry);
        return;
    }
    card_pin(spouse);
    const SpouseLink mine_before = mine, theirs_before = theirs;
    const PackedDate deaths_before[2] = {card_death_date(&entry->card), card_death_date(&spouse->card)};

    int line, col;
    get_position(&line, &col);
    int first = line + 1; // L
    int style = marriage_style(session);
    MarriageStep step = STEP_NAMES;
    while (step != STEP_DONE) {
        if (step == STEP_NAMES) {
            move_to(first - 1, col);
            spouse_set_name_choice(&mine, choose_name("Spouse", spouse, spouse_name_choice(&mine)));
            move_to(first - 1, col);
            spouse_set_name_choice(&theirs, choose_name("Self", entry, spouse_name_choice(&theirs)));
            step = STEP_DATE;
        } else if (step == STEP_DATE) {
            move_to(first + 2, 0);
            put_text("Enter marriage Date   ", colours.text_attr);
            int key = edit_date(session, first + 2, 14, &mine.marriage_date, style);
            step = key == KEY_UP ? STEP_NAMES : key == KEY_ESC ? STEP_DONE : STEP_PLACE;
        } else if (step == STEP_PLACE) {
            move_to(first + 3, 0);
            put_text("Enter marriage place ", colours.text_attr);
            char place[sizeof mine.marriage_place];
            memcpy(place, mine.marriage_place, sizeof place);
            place[sizeof place - 1] = '\0';
            int key = edit_field(first + 3, 21, place, int(sizeof place) - 1, colours.entry_attr);
            memcpy(mine.marriage_place, place, sizeof place);
            step = key == KEY_UP ? STEP_DATE : key == KEY_ESC ? STEP_DONE : STEP_REASON;
        } else {
            // The marriage itself is the same on both cards before its end is asked.
            theirs.marriage_date = mine.marriage_date;
            memcpy(theirs.marriage_place, mine.marriage_place, sizeof theirs.marriage_place);
            step = ask_end(session, first + 4, &mine, &theirs, entry, spouse);
        }
    }
    theirs.marriage_date = mine.marriage_date;
    memcpy(theirs.marriage_place, mine.marriage_place, sizeof theirs.marriage_place);
    spouse_link_write(&entry->card, i, &mine);
    spouse_link_write(&spouse->card, j, &theirs);
    // A preset taken as it stood changes a link without any field noticing.
    if (!same_link(&mine, &mine_before) || !same_link(&theirs, &theirs_before) ||
        card_death_date(&entry->card) != deaths_before[0] ||
        card_death_date(&spouse->card) != deaths_before[1])
        text_changed = true;

    if (text_changed) {
        sort_spouses_of_spouses(session.family, entry);
        sort_spouses_of_spouses(session.family, spouse);
        card_mark_changed(spouse);
    }
    card_unpin(spouse);
    card_unpin(entry);
}

} // namespace kinfolio
