// The dialogues of the data files: the file picker, the dialogue that names
// and creates a new pair, the opening of a pair with both, and the question
// before a card is deleted. The work itself is the core's (files/files.h).
#pragma once

#include "files/files.h"

namespace kinfolio {

struct Session; // screen/screen.h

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
int pick_file(Session& session, char* dir, char* name, const char* ext, const char* title, bool allow_create);

// ---------------------------------------------------------------------------
// create_file_dialog.cpp

// Asks for a new name in the current window and creates the session's pair in
// the configured directories: 1 / 0; name (44 bytes) receives the new stem.
int create_file_dialog(Session& session, char* name);

// ---------------------------------------------------------------------------
// open_pair_dialog.cpp

// Opens the session's pair named `name` (data_file_name, 44 bytes) from the
// configured directories, offering the picker and the create dialogue; 1 when
// a pair is open on return, 0 when the user gave up. Directories where the
// files were found instead become the configured ones.
int data_file_ensure_open(Session& session, char* name);

// ---------------------------------------------------------------------------
// card_delete_dialog.cpp

// Asks before deleting a card; refuses a card that is still linked. 1 when deleted.
int card_delete_confirm(FamilyFile& ff, DeskEntry* entry);

} // namespace kinfolio
