// Finding a card: the search menu (by number, by name, the cards on the desk),
// the scrolling pick lists under it, and the "Create a new card" dialogue. Above the card image (form/) and the charts the
// search menu opens; below the links and the card form that choose members here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cards/cards.h"
#include "screen/screen.h"

namespace kinfolio {

// ---------------------------------------------------------------------------
// pick_list.cpp: the scrolling card list over a pair of step functions.
//
// A step moves one item forward (next) or back (prev), fills the summary with
// that item and returns 0. Running off an end it wraps to the other end, fills
// the summary with the item found there and returns a positive value (with the
// summary all zero when the list holds no item at all); a negative value is an
// index error. `key` is the list's own argument (the name index to walk);
// `position` is the place the desk and number lists keep (pick_list's).

using PickStep = int (*)(Session& session, int key, CardSummary* summary, int* position);

constexpr int PICK_ONE = 0;     // choose one card
constexpr int PICK_SEVERAL = 1; // add cards to and remove them from the report list

// `position` is where the list starts and keeps its place: for the desk and
// number lists the desk slot + 1 or the card number, moved as the user moves.
// Shows the list in the current window under `title` and lets the user move
// through it (Up / Shift+Tab, Down / Tab), peek at a card (F9) and, with
// PICK_SEVERAL, add (Right) and remove (Left) the highlighted card in the
// report list. Returns KEY_ENTER with the summary holding the highlighted card,
// KEY_ESC, or 0 after an index error. A list without any item sounds the
// attention tone and returns KEY_ESC with the summary as it was.
int pick_list(Session& session, int mode, PickStep prev, PickStep next, int key, int* position,
              CardSummary* summary, const char* title);

// ---------------------------------------------------------------------------
// pick_list_desk.cpp: the steps over the cards on the desk ("Cards on Desk").
// *position is the desk slot of the item + 1.

int pick_list_desk_next(Session& session, int key, CardSummary* summary, int* position);
int pick_list_desk_prev(Session& session, int key, CardSummary* summary, int* position);

// ---------------------------------------------------------------------------
// pick_list_numbers.cpp: the steps over card numbers ("Cards by Number"),
// skipping numbers that hold no main card. *position is the item's number.

int pick_list_numbers_next(Session& session, int key, CardSummary* summary, int* position);
int pick_list_numbers_prev(Session& session, int key, CardSummary* summary, int* position);

// ---------------------------------------------------------------------------
// pick_list_names.cpp: the steps over a name key of the index (the key's own
// cursor is the position). The summary's name is the key text, so that a
// first-name list shows the given names first; keys whose card is not a
// readable main card are skipped. At the end of the index the step gives the
// index's result (2) with the summary all zero, and the next step in either
// direction starts again from that end.

int pick_list_names_next(Session& session, int key, CardSummary* summary, int* position);
int pick_list_names_prev(Session& session, int key, CardSummary* summary, int* position);

// ---------------------------------------------------------------------------
// pick_list_matches.cpp: the steps over the cards a search found, held in
// the session's match_list in the order found. *position is the item's index
// + 1.

int pick_list_matches_next(Session& session, int key, CardSummary* summary, int* position);
int pick_list_matches_prev(Session& session, int key, CardSummary* summary, int* position);
// The pick list over the session's match_list under `title` from its first card; with no
// card "No cards match" and a key, and KEY_ESC.
int pick_list_over_matches(Session& session, int report_mode, CardSummary* summary, const char* title);

// ---------------------------------------------------------------------------
// search_by_sound.cpp

// Asks for a surname ("Surname that sounds like:") and lists every card with
// a name whose surname shares a Daitch-Mokotoff code with it. Returns the
// list's key; KEY_ESC when the file is empty, the entry is given up or the
// text holds no letter, 0 after an index error.
int search_by_sound(Session& session, int report_mode, CardSummary* summary);

// ---------------------------------------------------------------------------
// search_by_events.cpp

// Asks for a place text, a range of years and an event, reads the card file
// once with a progress line on the bottom line, and lists the cards with a
// matching event. Returns the list's key; KEY_ESC when the file is empty or
// the dialogue is given up.
int search_by_events(Session& session, int report_mode, CardSummary* summary);

// ---------------------------------------------------------------------------
// search_by_number.cpp

// Asks for a card number ("Select card number ") and lists the cards from the
// first main card at that number or above. 0 or nothing typed starts at card 1,
// a negative number or one above highest_number at highest_number. Returns the
// list's key; KEY_ESC when the file is empty or the entry is given up.
int search_by_number(Session& session, int report_mode, CardSummary* summary);

// ---------------------------------------------------------------------------
// search_by_name.cpp

constexpr int SEARCH_TEXT_LIMIT = 30;

// Asks for a name ("Name to look for:") and lists the keys of the full-name
// key (which = NAME_KEY) or the first-name key (FIRST_NAME_KEY) from the first
// one not less than the text. Returns the list's key; KEY_ESC when the file is
// empty or the entry is given up, 0 after an index error.
int search_by_name(Session& session, int report_mode, CardSummary* summary, int which);
// The text searched for: `typed` with the blanks that directly follow its first
// comma removed, cut to SEARCH_TEXT_LIMIT characters. out: SEARCH_TEXT_LIMIT + 1
// bytes.
void search_text_from(const char* typed, char* out);

// ---------------------------------------------------------------------------
// search_menu.cpp

// The search menu in the current window: the card chosen so far (*summary, all
// zero for none), the cards on the desk (F2), a new card or, in report mode,
// emptying the report list (F3), the searches by number (F4), full name (F5)
// and first name (F6), and the two trees (F7, F8). Returns KEY_ENTER when a
// list or the user ended the menu with Return, else KEY_ESC; *summary holds
// the card chosen last.
int search_menu(Session& session, int report_mode, CardSummary* summary);

// ---------------------------------------------------------------------------
// pick_card.cpp

// Lets the user name a card: opens a data file pair if none is open, then the
// search menu in its own window, starting from `current` (may be nullptr). In
// choosing mode (report_mode 0) the chosen card is taken onto the desk and
// returned; nullptr when the user gave up, no pair could be opened, the chosen
// number is no longer valid or the desk is full. In report mode the lists fill
// the report list and the result is nullptr.
DeskEntry* pick_card(Session& session, int report_mode, DeskEntry* current);

// ---------------------------------------------------------------------------
// card_create.cpp: the "Create a new card" dialogue.

// In the current window: a new card with a fresh number, its primary name
// (its keys go into the index at once), sex, birth date and birth place. On
// Return after the place the card goes onto the desk as its last card, the
// summary describes it and the result is KEY_ENTER. ESC on the way (or a name
// form left without a name) deletes the card again, so that its number and
// name keys go back; the summary is cleared and the ending key returned. 0
// when the desk is full or no new card can be had.
int card_create(Session& session, CardSummary* summary);
// Settles a card the dialogue is still making when the program ends from
// inside it: a card with a name goes onto the desk as a new card (to be filed
// whole, with the keys it has), one without is given up. Nothing when no
// card is being made.
void card_create_settle(Session& session);

} // namespace kinfolio
