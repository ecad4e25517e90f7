// The card form: editing current_card line by line over its image, with the rows
// of its spouses, parents and children and the birth of a child. Above the
// links it calls to add, change and remove members; below the shell.
#pragma once

#include <cstdint>

#include "cards/cards.h"
#include "form/form.h"

namespace kinfolio {

struct Session; // the program's session (screen/screen.h)

// ---------------------------------------------------------------------------
// card_edit.cpp: editing current_card line by line over its image.

// Edits current_card, whose image is shown in the current (card tab) window:
// first the name on the tab, then line after line from line 0. Every line
// whose fields changed something marks the card changed and edited. Returns
// the key that ended editing (KEY_ESC, or KEY_UP above line 0).
int edit_card(Session& session);
// The line of the card that `code` leads to from line `line` (below 0: the
// editing ends).
int card_move(int line, int code);
// Makes line n of the window visible and draws whatever the scrolling
// uncovered; the cursor is left at the start of line n.
void card_show_line(Session& session, int n);

// ---------------------------------------------------------------------------
// card_edit_line.cpp: editing one line of the card image.

// Edits image line n of current_card and returns a move code.
int edit_card_line(Session& session, int n);

// ---------------------------------------------------------------------------
// card_edit_links.cpp: the rows of the spouses, parents and children, and the
// offers to add one more of each after the last of its group.

int edit_spouse_row(Session& session, int n);
int edit_parent_row(Session& session, int n);
int edit_child_row(Session& session, int n);
// The offers on the line after each group: `first_parent_line` (a spouse),
// `first_child_line` (a parent) and `comments_line` (a child). They return the
// move code, or -1 when no member was added and the line is to be edited as
// the row it also is.
int offer_new_spouse(Session& session);
int offer_new_parent(Session& session);
int offer_new_child(Session& session);

// ---------------------------------------------------------------------------
// comments_edit.cpp

// Edits current_card's comments with the text editor from window line `line`,
// column `col`, the card pinned meanwhile; a changed text goes back into the
// card, its comment area grown or shrunk to fit. KEY_ESC without a card, else
// the key that ended the editing.
int edit_card_comments(Session& session, int line, int col);

// ---------------------------------------------------------------------------
// child_birth.cpp

// Edits the birth date and place of the child a child link names, on its card,
// from window line `line`. 0 when the child's card cannot be had, else the key
// that ended the last field.
int edit_child_birth(Session& session, const KinLink* link, int line);

} // namespace kinfolio

namespace kinfolio {

// ---------------------------------------------------------------------------
// relationship_screen.cpp: how two people are related.

// Lets the user name a second person with the search menu and shows every way
// that person is related to card `from`, closest first, in a window of its
// own; the way shown can be printed. The prompt lines and the help topic are
// put back afterwards.
void show_relationships(Session& session, int from);
// F6 on the card form: active while a line of the card is being edited.
bool relationship_key_active(Session& session);
void run_relationship_key(Session& session);

} // namespace kinfolio
