// The dialogues of the data files: the file picker, the dialogue that names
// and creates a new pair, the opening of a pair with both, and the question
// before a card is deleted. The work itself is the core's (files/files.h).
#pragma once

#include "files/files.h"

namespace kinfolio {

// ---------------------------------------------------------------------------
// pick_file.cpp

constexpr int PICK_LIMIT = 40;      // names listed at most
constexpr int PICK_NAME_SIZE = 44;  // a chosen name holds at most 43 characters
constexpr int PICK_SHOWN_CHARS = 8; // characters of a name shown in the list

// Lets the user choose a file dir + "*" + ext in the current window: Up and Down
// move, Return chooses, F3 edits the directory (`dir`, DIRECTORY_SIZE bytes),
// F2 (only with allow_create) asks for a new file, ESC gives up. `name`
// (PICK_NAME_SIZE bytes) receives the chosen name without directory and
// extension ("" when none was listed). Returns KEY_ENTER, KEY_ESC or KEY_F2.
int pick_file(char* dir, char* name, const char* ext, const char* title, bool allow_create);

// ---------------------------------------------------------------------------
// create_file_dialog.cpp

// Asks for a new name in the current window and creates the pair: 1 / 0; name
// (44 bytes) receives the new stem.
int create_file_dialog(FamilyFile& ff, char* name);

// ---------------------------------------------------------------------------
// open_pair_dialog.cpp

// Opens the pair named `name` (data_file_name, 44 bytes), offering the picker and
// the create dialogue; 1 when a pair is open on return, 0 when the user gave up.
int data_file_ensure_open(char* name);

// ---------------------------------------------------------------------------
// card_delete_dialog.cpp

// Asks before deleting a card; refuses a card that is still linked. 1 when deleted.
int card_delete_confirm(DeskEntry* entry);

} // namespace kinfolio
