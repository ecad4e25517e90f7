// Setup utilities: screen colours, the system setup with the printer and the file
// locations, and the per-file event setup.
#pragma once

// ---------------------------------------------------------------------------
// directory_names.cpp

// Ends a directory typed by the user with a separator: appends "/" unless the
// text is empty (after leading blanks) or already ends in "/", "\" or ":".
// `text` must have room for one more character (a DIRECTORY_SIZE buffer holding
// at most 63 characters, or any buffer with a byte to spare); when it has none
// the text is left as it is and false is returned.
bool normalize_directory(char* text, int size);
