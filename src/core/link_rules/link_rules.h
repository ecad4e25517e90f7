// The rules of relationships, on both cards: every relationship is held twice,
// once on each card (a SpouseLink on both spouses' cards, a parent KinLink on
// the child's card and a child KinLink on the parent's card). What is here makes
// room for both halves or neither, removes both halves, repairs a link whose
// other half is missing, keeps the lists in their fixed order, and checks a new
// member against a card; it asks nothing, and what the user must be told comes
// back as values or goes to the asker (platform/asker.h).
//
// Offsets named `at` are variable-area offsets (card offset - 185), as
// spouse_link_offset and the other layout functions give them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cards/cards.h"

namespace kinfolio {

// ---------------------------------------------------------------------------
// member_check.cpp: a new family member checked against a card.

// Kinds of member, in code order; their words are used in the questions.
constexpr int MEMBER_SPOUSE = 0;
constexpr int MEMBER_PARENT = 1;
constexpr int MEMBER_CHILD = 2;
extern const char MEMBER_WORDS[3][7]; // "spouse", "parent", "child"

// Plausibility limits, in years of birth (ages are year differences).
constexpr int SPOUSE_AGE_GAP_LIMIT = 80; // a greater difference is questioned
constexpr int PARENT_AGE_MIN = 12;       // a parent younger than this at the birth is questioned
constexpr int PARENT_AGE_MAX = 60;       // ... and one older than this

// The year of birth of a card (0 = none).
int card_birth_year(const CardRecord* card);

// What the checks found about a member, in their order: the card itself, a card
// already linked, or a warning that the two do not look like spouses, parent
// and child (same sex, ages). `question` is the text the user is asked.
enum MemberFinding { MEMBER_SOUND, MEMBER_IS_SELF, MEMBER_ALREADY_LINKED, MEMBER_IMPLAUSIBLE };
struct MemberCheck {
    MemberFinding finding = MEMBER_SOUND;
    std::string question; // "" when sound
};

// Checks card `theirs` as a new member of `kind` of card `mine`.
MemberCheck check_member(const CardRecord* mine, const CardRecord* theirs, int kind);

// ---------------------------------------------------------------------------
// link_halves.cpp: room for both halves, and taking them out again.

// A card counts its spouses, parents and children in one byte each: a link
// list already holding LINK_COUNT_LIMIT links takes no more.
constexpr int LINK_COUNT_LIMIT = 255;
// Ok when both counts can be raised by one; otherwise tells "No room for more
// relationships on this card" and returns it as FAILED_TOLD (nothing changes).
Status link_counts_have_room(int count_a, int count_b);

// Makes `size` bytes of room at first_at in `first`, then at second_at in
// `second`; ok, or FAILED_TOLD (the lack of room told) with neither card
// holding new bytes. *grew tells whether the first card gained an expansion
// record all the same.
Status make_link_room(DeskEntry* first, int first_at, DeskEntry* second, int second_at, int size, bool* grew);

// Both halves of a marriage: the caller has raised both spouse counts. Makes
// room for a SpouseLink at at_current in `current` and at at_other in `other`
// and writes each other's number; both cards are marked changed and pinned.
// Returns ok, or FAILED_TOLD when either card had no room ("FILE IS FULL" or
// out of memory was told): then both counts are lowered again and the bytes made on
// the first card are taken out, so that neither card holds half a marriage (an
// expansion record the first card had to take stays with it, and that card is
// marked changed so that the record is filed). After the marriage's fields are
// filled in, settle_spouses puts it in its place in both spouse lists, marks
// both cards changed and unpins them.
Status join_spouses(int at_current, DeskEntry* current, int at_other, DeskEntry* other);
void settle_spouses(FamilyFile& ff, DeskEntry* current, DeskEntry* other);

// Both halves of a parent-child link: the caller has raised the child's parent
// count and the parent's child count. Makes room for the parent link at
// at_in_child and the child link at at_in_parent (parent first) and writes the
// numbers (first names, relation 0); both cards are marked changed and pinned.
// Returns ok, or FAILED_TOLD with both cards as they were (as join_spouses). After the
// names and the relation are chosen, settle_parent_child sorts the lists
// concerned, marks both cards changed and unpins them.
Status join_parent_child(int at_in_child, DeskEntry* child, int at_in_parent, DeskEntry* parent);
void settle_parent_child(FamilyFile& ff, DeskEntry* child, DeskEntry* parent);

// Takes link i of a list out of the card's bytes and lowers its count.
void drop_spouse_link(DeskEntry* entry, int i);
void drop_parent_link(DeskEntry* entry, int i);
void drop_child_link(DeskEntry* entry, int i);

// The index of the first kin link of the list that names `number`, or -1.
int find_parent_link(const CardRecord* card, int number);
int find_child_link(const CardRecord* card, int number);

// The other card of a link, on the desk and pinned, in *other: ok, or
// FAILED_TOLD with *other nullptr when it cannot be had ("No match found ...",
// a full desk, or what the loading told). *no_card tells whether the number
// certainly names no card (beyond the file's cards, or a record that is no
// main card).
Status take_linked_card(FamilyFile& ff, int number, DeskEntry** other, bool* no_card);

// Removes the i-th spouse link of the entry's card and its other half (the
// caller has confirmed). A link to card 0, to a number that names no card, or
// without its other half is removed from this card only, with a notice; a
// spouse whose card cannot be read changes nothing.
void remove_spouse_link(FamilyFile& ff, DeskEntry* entry, int i);

// What is done with a parent-child link whose two halves were found: given the
// parent link at at_child in the child's card and the child link at at_parent
// in the parent's card (both pinned), it deletes or alters them and returns
// 'Y' deleted, 'M' altered, or the key that ended its question. `ff` is the
// file the two cards are in.
using KinLinkDecision = int (*)(FamilyFile& ff, int at_child, DeskEntry* child, int at_parent,
                                DeskEntry* parent);

// The entry's link i of its child list (entry_is_parent) or of its parent
// list, matched on the other card and handed to `decide`. A link to card 0, to
// the card itself or to a number that names no card, or one without its other
// half, is removed from this card only with a notice ('Y'); 'N' when the other
// card could not be read or the link not read; else what `decide` returned.
int remove_kin_link(FamilyFile& ff, DeskEntry* entry, int i, bool entry_is_parent, KinLinkDecision decide);

// ---------------------------------------------------------------------------
// sort_links.cpp: the fixed order of the link lists.
//
// Children in order of birth, parents by qualifier then sex, spouses by
// marriage date; selection sort, a list written back (and its card marked
// changed) only when its order changes.

// Sorts the child list of every parent of the entry's card.
void sort_children_of_parents(FamilyFile& ff, DeskEntry* entry);
// Sorts the parent list of every child of the entry's card.
void sort_parents_of_children(FamilyFile& ff, DeskEntry* entry);
// Sorts the spouse list of every spouse of the entry's card.
void sort_spouses_of_spouses(FamilyFile& ff, DeskEntry* entry);

// ---------------------------------------------------------------------------
// date_sort_key.cpp

// A key by which dates compare in calendar order and, on the same day, Before <
// Exact < Approx < After; a date with no year before every dated one; a
// Julian date converted to the Gregorian calendar first.
int32_t date_sort_key(PackedDate date);

// ---------------------------------------------------------------------------
// link_check.cpp: the debug checker of the two halves.

// Ok when every link of card `number` has its other half on the other card,
// with the same data (marriage date and place, end date and reason unless the
// end is a death, relation), else FAULT_FOUND with the first fault. Reads cards with card_get and shows no message for a card that is
// there; a link to a card that cannot be fetched is a fault.
Status check_link_halves(FamilyFile& ff, int number);

// ---------------------------------------------------------------------------
// link_index.cpp: from a link's offset to its index in its list.

// The index of the spouse / parent / child link that starts at variable-area
// offset `at` of the card, or -1 when no link of that list starts there.
int link_spouse_index(const CardRecord* card, int at);
int link_parent_index(const CardRecord* card, int at);
int link_child_index(const CardRecord* card, int at);

} // namespace kinfolio
