// The "Create a new card" dialogue: a fresh card number, the person's name
// (entered in the index at once), sex, birth date and birth place. A card
// given up on the way is deleted again, so that its number and its name keys
// go back.
#include "search/search.h"

#include "files/files.h"
#include "form/form.h"
#include "screen/screen.h"

#include <cassert>
#include <cstring>

namespace kinfolio {

// The lines of the dialogue in the current window.
static const int CREATE_NAME_LINE = 0; // the title; the name form below it
static const int CREATE_SEX_LINE = 4;
static const int CREATE_DATE_LINE = 5;
static const int CREATE_PLACE_LINE = 6;
static const int CREATE_SEX_COLUMN = 5;   // after "Sex: "
static const int CREATE_DATE_COLUMN = 11; // the qualifier label covers the prompt's end
static const int CREATE_PLACE_COLUMN = 20;
static const int CREATE_PLACE_WIDTH = 24;

// Gives the new card up: its number goes back to the pool and its name keys
// leave the index. Should the deletion fail (a disk error, already reported),
// the card is kept on the desk as a new card rather than lost half-made.
static void give_up_card(Session& session, DeskEntry* entry) {
    int number = card_number(&entry->card);
    if (card_delete(session.family, entry).is_ok()) return;
    if (desk_find(session.family, number) == nullptr && session.family.desk_count < DESK_LIMIT) {
        entry->status = CARD_NEW;
        session.family.desk[session.family.desk_count++] = entry;
    }
}

// The card the dialogue is making is the session's card_in_creation: the exit
// path may end the program from inside the dialogue (a key read meets a quit
// request and never comes back), so it settles that card before it files the
// desk.
void card_create_settle(Session& session) {
    DeskEntry* entry = session.card_in_creation;
    if (entry == nullptr) return;
    session.card_in_creation = nullptr;
    card_unpin(entry);
    // A card that has a name already has its keys in the index: it is filed
    // whole with them, as a finished card would be. Without a name it is
    // given up, so that its number goes back.
    if (card_name(&entry->card, 0) != nullptr &&
        desk_find(session.family, card_number(&entry->card)) == nullptr &&
        session.family.desk_count < DESK_LIMIT) {
        entry->status = CARD_NEW;
        session.family.desk[session.family.desk_count++] = entry;
        return;
    }
    give_up_card(session, entry);
}

// Writes a prompt at the start of a line of the window.
static void show_prompt(int line, const char* prompt) {
    move_to(line, 0);
    put_text(prompt, colours.text_attr);
    clear_to_line_end();
}

int card_create(Session& session, CardSummary* summary) {
    assert(summary != nullptr);
    HelpTopicScope help(session, "add member"); // a new card: name, sex, birth date and place
    show_top_line("ESC - No Selection", colours.top_line_attr);
    if (refuse_read_only_change(session.family)) return 0;
    if (session.family.desk_count >= DESK_LIMIT) {
        message_box("DESK FULL - %d Cards on Desk. Please put some away.", session.family.desk_count);
        return 0;
    }
    DeskEntry* entry = nullptr;
    if (!card_load(session.family, 0, &entry).is_ok()) return 0;
    card_pin(entry);
    session.card_in_creation = entry;
    CardRecord* card = &entry->card;
    int style = session.family.birth_event >= 0 && session.family.birth_event < EVENT_DEF_LIMIT
                    ? session.family.event_table.defs[session.family.birth_event].type
                    : EVENT_DATE_DAY_FIRST;

    int step = 3;
    int key = KEY_ENTER;
    while (step >= 3 && step <= 7) {
        if (step == 3) {
            show_prompt(CREATE_NAME_LINE, "Select subject individual for card");
            key = edit_name(session, entry, NAME_WIDTH, CREATE_NAME_LINE, -1);
            // A card must have a name: without one it is given up as on ESC.
            if (key != KEY_ESC && card_name(card, 0) == nullptr) key = KEY_ESC;
            if (key != KEY_ENTER && key != KEY_UP && key != KEY_DOWN) break;
            card_summary_fill(card, entry->status, summary);
            step = 5;
        } else if (step == 5) {
            show_prompt(CREATE_SEX_LINE, "Sex: ");
            uint8_t flags = card_flags(card);
            key = edit_sex(CREATE_SEX_LINE, CREATE_SEX_COLUMN, &flags, colours.entry_attr);
            card_set_flags(card, flags);
            step = key == KEY_ESC ? 8 : key == KEY_UP ? 3 : 6;
        } else if (step == 6) {
            show_prompt(CREATE_DATE_LINE, "Enter birth date   ");
            PackedDate date = card_birth_date(card);
            key = edit_date(session, CREATE_DATE_LINE, CREATE_DATE_COLUMN, &date, style);
            card_set_birth_date(card, date);
            step = key == KEY_ESC ? 8 : key == KEY_UP ? 5 : 7;
        } else {
            show_prompt(CREATE_PLACE_LINE, "Enter birth place ");
            char place[FIELD_MAX_WIDTH + 1];
            card_text(card, CARD_BIRTH_PLACE, place, sizeof place);
            key = edit_field(CREATE_PLACE_LINE, CREATE_PLACE_COLUMN, place, CREATE_PLACE_WIDTH,
                             colours.entry_attr);
            card_set_text(card, CARD_BIRTH_PLACE, place);
            step = key == KEY_ESC ? 8 : key == KEY_UP ? 6 : 9;
        }
    }
    card_unpin(entry);
    session.card_in_creation = nullptr;

    if (step == 9) {
        card_summary_fill(card, entry->status, summary);
        session.family.desk[session.family.desk_count++] = entry;
        put_text("\n  \xc4\xc4 Card Created \xc4\xc4", colours.text_attr);
        return KEY_ENTER;
    }
    give_up_card(session, entry);
    memset(summary, 0, sizeof *summary);
    return key;
}

} // namespace kinfolio
