// The relationship dialogues: adding spouses, parents and children to a card
// (the member's card, the questions of the plausibility checks), the marriage
// dialogue, the names and relation a link shows, and deleting or altering a
// link. The rules they apply to both cards are in link_rules/link_rules.h.
//
// Every relationship is held twice, once on each card: a SpouseLink on both
// spouses' cards, a parent KinLink on the child's card and a child KinLink on the
// parent's card. Everything here changes both halves together and marks both
// cards changed; a card's counts never describe links without bytes.
//
// Offsets named `at` are variable-area offsets (card offset - 185), as
// spouse_link_offset and the other layout functions give them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cards/cards.h"
#include "form/form.h"
#include "link_rules/link_rules.h"
#include "screen/screen.h"

namespace kinfolio {

// ---------------------------------------------------------------------------
// add_member.cpp: choosing or creating the card of a new family member.

constexpr int NO_CARD_CHOSEN = 4; // add_member's result when the user chose no card

// The question window the card form's add rows open (columns 20-72, rows 6-15).
constexpr ScreenRect MEMBER_WINDOW = {20, 6, 72, 15};

// The dialogue that finds the card of a new member of `kind` for current_card:
// opens MEMBER_WINDOW (the caller closes it), asks whether to enter one
// ("additional" only changes the wording), then picks an existing card or
// creates one and runs the checks (self, already linked, sexes, ages), asking
// again or warning as each one says. Returns the member (on the desk) or
// nullptr; *result receives the key that ended the dialogue, or NO_CARD_CHOSEN.
DeskEntry* add_member(Session& session, bool additional, int kind, int* result);

// ---------------------------------------------------------------------------
// link_new_member.cpp: making the links of a member add_member returned.

// Links `member` to current_card as its spouse, parent or child: raises the
// counts on both cards, makes the two links (link_spouses, link_parent_child)
// and offers the cross links to the children and spouses already recorded.
// Returns 1 when the new links were made, 0 when one card had no room for its
// half (both cards are then as they were).
int link_new_member(Session& session, int kind, DeskEntry* member);

// ---------------------------------------------------------------------------
// link_cards.cpp: making the two halves of one relationship.

// The caller has raised both spouse counts. Makes room for a SpouseLink at
// at_current in `current` and at at_other in `other`, writes each other's
// number, runs the marriage dialogue on the current card's link and sorts both
// spouse lists; both cards are marked changed. Returns 1, or 0 when either card
// had no room ("FILE IS FULL" or out of memory was shown): then both counts
// are lowered again and the bytes made on the first card are taken out, so
// that neither card holds half a marriage (an expansion record the first card
// had to take stays with it, and that card is marked changed so that the
// record is filed).
int link_spouses(Session& session, int at_current, DeskEntry* current, int at_other, DeskEntry* other);

// The caller has raised the child's parent count and the parent's child count.
// Makes room for the parent link at at_in_child and the child link at
// at_in_parent (parent first), writes the numbers, asks the names shown on each
// side and the relation, sorts the lists concerned and marks both cards
// changed. Returns 1, or 0 with both cards as they were (as link_spouses).
int link_parent_child(Session& session, int at_in_child, DeskEntry* child, int at_in_parent,
                      DeskEntry* parent);

// ---------------------------------------------------------------------------
// cross_link.cpp

// Offers to link card child_number as a child of `parent` too (without the
// plausibility checks): nothing when the parent already lists it, when it is
// the parent itself or when it cannot be fetched ("NO DATA -PRESS ANY KEY").
void cross_link(Session& session, int child_number, DeskEntry* parent);

// ---------------------------------------------------------------------------
// choose_link.cpp: which name a link shows, and its relation.

// "Use which name for %s:" with label, over the names of the entry's card (the
// first 16); returns the chosen index. A card with fewer than two names gives
// 0 without a question; an index beyond the names starts on the first.
int choose_name(const char* label, const DeskEntry* entry, int index);

// "Relationship:" over "Biological", "Adopted", "Step", "Other", preset to
// link_a's relation; the choice goes into the low nibble of both qualifiers.
// Returns the key that ended the choice.
int choose_relation(KinLink* link_a, KinLink* link_b);

// ---------------------------------------------------------------------------
// edit_marriage.cpp: the marriage dialogue.

// Edits the SpouseLink at offset `at` of the entry's card and its other half on
// the spouse's card, from the line after the window's cursor: the names shown,
// the marriage date and place (the same on both), and the end reason with its
// date (a "Death" only on the surviving spouse's link, and as the deceased's
// death date). When anything changed the spouse lists are sorted and the
// spouse's card is marked changed; the caller marks the entry's card.
void edit_marriage(Session& session, int at, DeskEntry* entry);

// ---------------------------------------------------------------------------
// remove_link.cpp: deleting or altering a link on both cards.

// "Changes will affect both cards" and "Do you wish to delete this
// relationship? " in a window over columns 20-72, rows 6-12, which stays open
// for the caller to close. Returns 'Y', 'N', or KEY_ESC when the question
// ended with ESC.
int confirm_delete_link();
constexpr ScreenRect CONFIRM_WINDOW = {20, 6, 72, 12};

// Removes (after confirm and possibly alter, see delete_or_alter) the i-th
// child link of the entry's card, or the i-th parent link. Returns 'Y' when the
// link is gone, 'M' when it was altered, 'N' when the other card could not be
// read, else the key that ended the last question. Damaged links are repaired
// as for spouses.
int remove_child_link(Session& session, DeskEntry* entry, int i);
int remove_parent_link(Session& session, DeskEntry* entry, int i);

// Asks to delete the parent-child relationship between the parent link at
// at_child in the child's card and the child link at at_parent in the parent's
// card, or else to alter its names and relation. 'Y' deleted (both links and
// both counts), 'M' altered, KEY_ESC, or the key that ended the alter question.
// Both cards are marked changed after 'Y' and 'M' only.
int delete_or_alter(FamilyFile& ff, int at_child, DeskEntry* child, int at_parent, DeskEntry* parent);

} // namespace kinfolio
