// The name form: a name is typed as surname, first name and middle name in
// three fields and stored as «Smith,John Paul» in the card's names block; a
// whole name typed into the surname field is split there. The two index keys
// of a name follow it whenever the user leaves it.
//
// The names block is the start of the variable area: names_length bytes of
// zero-terminated names, the primary name first. Names are addressed here by
// their variable-area offset, because growing the block may move the card's
// buffer.
#include "form/form.h"

#include "cards/cards.h"
#include "screen/screen.h"
#include "storage/storage.h"

#include <cassert>
#include <cstring>

namespace kinfolio {

static const int NAMES_BLOCK_LIMIT = 255; // names_length is one byte
static const int NAMES_ROOM = 68;         // names a card holds besides its primary name
static const int NAME_TEXT_SIZE = FIELD_MAX_WIDTH + 1;

// The parts of the name being edited. The surname is kept without its comma;
// the first name, when there is one, ends with its one blank.
struct NameParts {
    char surname[NAME_TEXT_SIZE];
    char first[NAME_TEXT_SIZE];
    char middle[NAME_TEXT_SIZE];
};

static uint8_t* names_area(DeskEntry* entry) {
    return entry->card.bytes + CARD_HEAD_SIZE;
}

// The offset of name `index` in the names block, or the end of the block when
// the card holds fewer names.
static int name_offset(const CardRecord* card, int index) {
    const char* name = card_name(card, index);
    if (name == nullptr) return card_names_length(card);
    return int(reinterpret_cast<const uint8_t*>(name) - (card->bytes + CARD_HEAD_SIZE));
}

// Copies the name at offset `at` into text (NAME_TEXT_SIZE bytes, cut to fit)
// and returns the bytes it takes in the block with its zero, 0 when no name
// stands there.
static int name_at(DeskEntry* entry, int at, char* text) {
    text[0] = '\0';
    int end = card_names_length(&entry->card);
    if (end > entry->card.capacity) end = entry->card.capacity;
    if (at >= end) return 0;
    const uint8_t* area = names_area(entry);
    int length = 0;
    while (at + length < end && area[at + length] != 0) length++;
    if (at + length >= end) return 0; // no zero inside the block: not a name to edit
    int copied = length < NAME_TEXT_SIZE - 1 ? length : NAME_TEXT_SIZE - 1;
    memcpy(text, area + at, size_t(copied));
    text[copied] = '\0';
    return length + 1;
}

// Removes leading blanks in place.
static void drop_leading_blanks(char* text) {
    size_t skip = strspn(text, " ");
    if (skip > 0) memmove(text, text + skip, strlen(text + skip) + 1);
}

static void drop_trailing_blanks(char* text) {
    size_t n = strlen(text);
    while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
}

// Copies at most n characters of src into dst (NAME_TEXT_SIZE bytes).
static void copy_part(char* dst, const char* src, size_t n) {
    if (n > size_t(NAME_TEXT_SIZE - 1)) n = NAME_TEXT_SIZE - 1;
    n = strnlen(src, n);
    memmove(dst, src, n);
    dst[n] = '\0';
}

// The first name as stored: leading blanks dropped and one blank after the
// last other character (nothing for an empty first name).
static void settle_first_name(char* first) {
    drop_leading_blanks(first);
    drop_trailing_blanks(first);
    size_t n = strlen(first);
    if (n > 0 && n < size_t(NAME_TEXT_SIZE - 1)) {
        first[n] = ' ';
        first[n + 1] = '\0';
    }
}

// Splits a stored name: the surname before the first comma, then the first
// name up to the first blank after it (kept with that blank) and the rest.
static void split_name(const char* name, NameParts* parts) {
    parts->surname[0] = parts->first[0] = parts->middle[0] = '\0';
    const char* comma = strchr(name, ',');
    if (comma == nullptr) {
        copy_part(parts->surname, name, strlen(name));
        return;
    }
    copy_part(parts->surname, name, size_t(comma - name));
    const char* given = comma + 1;
    const char* blank = strchr(given, ' ');
    if (blank == nullptr) {
        copy_part(parts->first, given, strlen(given));
        return;
    }
    copy_part(parts->first, given, size_t(blank - given) + 1);
    copy_part(parts->middle, blank + 1, strlen(blank + 1));
}

// Puts the parts together into out (NAME_TEXT_SIZE bytes), at most w
// characters: the middle name and then the first name give way first.
static void join_name(const NameParts* parts, int w, char* out) {
    size_t limit = size_t(w) < size_t(NAME_TEXT_SIZE - 1) ? size_t(w) : size_t(NAME_TEXT_SIZE - 1);
    size_t n = 0;
    out[0] = '\0';
    for (const char* piece : {parts->surname, ",", parts->first, parts->middle}) {
        size_t take = strlen(piece);
        if (n + take > limit) take = limit - n;
        memcpy(out + n, piece, take);
        n += take;
    }
    out[n] = '\0';
}

// Replaces the name of old_length bytes at `at` (0: none) by name. 1 when the
// block now holds it; 0 when the card has no room, with the block unchanged.
static int store_name(DeskEntry* entry, int at, int old_length, const char* name) {
    int delta = int(strlen(name)) + 1 - old_length;
    int names_length = card_names_length(&entry->card);
    if (names_length + delta > NAMES_BLOCK_LIMIT) return 0;
    if (!card_area_resize(entry, at, delta).is_ok()) return 0;
    memcpy(names_area(entry) + at, name, strlen(name) + 1);
    card_set_names_length(&entry->card, names_length + delta);
    return 1;
}

// Takes the name of old_length bytes at `at` out of the block.
static void remove_name(DeskEntry* entry, int at, int old_length) {
    if (old_length <= 0) return;
    int names_length = card_names_length(&entry->card);
    if (card_area_resize(entry, at, -old_length).is_ok()) {
        card_set_names_length(&entry->card, names_length - old_length);
        text_changed = true;
    }
}

// The longest name the form builds here: at most `width`, within what the
// block has room for, and never shorter than the name being edited.
static int name_room(const CardRecord* card, int width, int old_text_length) {
    const char* primary = card_name(card, 0);
    int primary_length = primary != nullptr ? int(strlen(primary)) : 0;
    int w = NAMES_ROOM + primary_length - card_names_length(card);
    if (w > width) w = width;
    if (w < old_text_length) w = old_text_length;
    // A name already there can always be changed, if only to a short one.
    if (old_text_length > 0 && w < 3) w = 3;
    if (w > FIELD_MAX_WIDTH) w = FIELD_MAX_WIDTH;
    return w;
}

// What became of one name.
struct NameOutcome {
    int key;     // the key that ended its last field
    bool stands; // a name (edited, kept or new) now stands at the offset
};

// Asks for the surname again when it is empty: for the card's only name that
// cannot be; otherwise the name may be removed. True when it was removed.
static bool surname_missing(DeskEntry* entry, int at, int old_length) {
    int names_length = card_names_length(&entry->card);
    if (old_length > 0 && names_length == old_length) {
        message_box("Surname Required");
        return false;
    }
    wait_box(7, "No surname, remove this name? ");
    int answer = 'N';
    ask_yes_no('N', &answer);
    wait_box(0);
    if (answer != 'Y') return false;
    remove_name(entry, at, old_length);
    return true;
}

// Takes in what was typed into the surname field. A comma followed by more
// text means a whole name: the rest becomes the first name and the first and
// middle names held so far become the middle name. True for a whole name.
static bool take_surname(NameParts* parts) {
    drop_leading_blanks(parts->surname);
    char* comma = strchr(parts->surname, ',');
    if (comma == nullptr) return false;
    *comma = '\0';
    char rest[NAME_TEXT_SIZE];
    copy_part(rest, comma + 1, strlen(comma + 1));
    drop_leading_blanks(rest);
    if (rest[0] == '\0') return false;
    char middle[2 * NAME_TEXT_SIZE];
    strcpy(middle, parts->first);
    strcat(middle, parts->middle);
    copy_part(parts->first, rest, strlen(rest));
    settle_first_name(parts->first);
    copy_part(parts->middle, middle, strlen(middle));
    drop_leading_blanks(parts->middle);
    drop_trailing_blanks(parts->middle);
    return true;
}

// Writes the prompt of a step from window line `line` + 1 and clears what an
// earlier step left on the field's line.
static void show_step(int line, int step, const NameParts* parts, const char* comma_surname) {
    move_to(line + 1, 1);
    if (step == 1)
        put_text("\nEnter Surname\n ", colours.text_attr);
    else if (step == 2)
        put_formatted(colours.text_attr, "\nEnter First Name\n %s", comma_surname);
    else
        put_formatted(colours.text_attr, "\nEnter Middle Name    \n %s%s", comma_surname, parts->first);
    clear_to_line_end();
}

// The three steps of one name (steps 1 to 8 of the form).
static NameOutcome edit_one_name(DeskEntry* entry, int width, int line, int index, int at,
                                 const char* old_text, int old_length) {
    NameParts parts;
    split_name(old_text, &parts);
    const int w = name_room(&entry->card, width, int(strlen(old_text)));

    move_to(line, 0);
    if (old_text[0] != '\0') put_formatted(colours.text_attr, "Editing name: %s", old_text);
    if (old_text[0] != '\0' || index >= 0) clear_to_line_end();

    int step = 1;
    int key = KEY_ENTER;
    while (step >= 1 && step <= 3) {
        char comma_surname[NAME_TEXT_SIZE + 1];
        strcpy(comma_surname, parts.surname);
        strcat(comma_surname, ",");
        int s = int(strlen(comma_surname));
        int f = int(strlen(parts.first));
        int field_width = step == 1 ? w - 2 : step == 2 ? w - s - 1 : w - s - f;
        if (field_width < 1) {
            // No room left on the line for this part: it stays empty and the
            // form goes on in the direction it was going.
            if (step == 2)
                parts.first[0] = '\0';
            else if (step == 3)
                parts.middle[0] = '\0';
            step = key == KEY_UP ? step - 1 : step + 1;
            continue;
        }
        show_step(line, step, &parts, comma_surname);
        int col = step == 1 ? 1 : step == 2 ? 1 + s : 1 + s + f;
        char field[NAME_TEXT_SIZE];
        if (step == 1)
            copy_part(field, parts.surname, size_t(field_width));
        else if (step == 2)
            copy_part(field, parts.first, size_t(f > 0 ? f - 1 : 0));
        else
            copy_part(field, parts.middle, size_t(field_width));
        field[field_width < NAME_TEXT_SIZE - 1 ? field_width : NAME_TEXT_SIZE - 1] = '\0';
        key = edit_field(line + 3, col, field, field_width, colours.entry_attr);
        if (key == KEY_ESC) return {key, old_length > 0};

        bool whole_name = false;
        if (step == 1) {
            copy_part(parts.surname, field, strlen(field));
            whole_name = take_surname(&parts);
            drop_leading_blanks(parts.surname);
            if (parts.surname[0] == '\0') {
                if (surname_missing(entry, at, old_length)) return {key, false};
                continue;
            }
        } else if (step == 2) {
            copy_part(parts.first, field, strlen(field));
            settle_first_name(parts.first);
        } else {
            copy_part(parts.middle, field, strlen(field));
            drop_leading_blanks(parts.middle);
            drop_trailing_blanks(parts.middle);
        }
        if (whole_name) step = 2;
        step = key == KEY_DOWN ? step + 1 : next_field_index(key, step);
        if (step == 0 && key != KEY_UP) {
            beep(REFUSAL_TONE);
            step = 1;
        }
    }

    char name[NAME_TEXT_SIZE];
    join_name(&parts, w, name);
    if (old_length > 0 && strcmp(name, old_text) == 0) return {key, true};
    if (store_name(entry, at, old_length, name)) return {key, true};
    return {key, old_length > 0};
}

int edit_name(Session& session, DeskEntry* card, int width, int line, int index) {
    assert(card != nullptr);
    HelpTopicScope help(session, "edit card/NAMES");
    const int number = card_number(&card->card);
    int at = name_offset(&card->card, index < 0 ? 0 : index);
    int key = KEY_ENTER;
    for (;;) {
        char old_text[NAME_TEXT_SIZE];
        int old_length = name_at(card, at, old_text);
        int w = name_room(&card->card, width, int(strlen(old_text)));
        if (old_length == 0 && w < 3) {
            message_box("No room for another name");
            return key;
        }
        NameOutcome outcome = edit_one_name(card, width, line, index, at, old_text, old_length);
        key = outcome.key;

        // The keys of the name left: the old ones go, the ones of whatever
        // now stands there come in.
        if (old_text[0] != '\0') remove_name_keys(session.family.key_index, old_text, number);
        if (outcome.stands) {
            char now[NAME_TEXT_SIZE];
            int length = name_at(card, at, now);
            if (length > 0) {
                for (int failed = add_name_keys(session.family.key_index, now, number); failed > 0; failed--)
                    message_box(" INDEX FULL");
                at += length;
            }
        }
        if (index < 0 || key == KEY_ESC) return key;

        move_to(line + 4, 0);
        clear_to_line_end();
        move_to(line + 3, 1 + w);
        bool more = at < card_names_length(&card->card);
        put_text(more ? "\nEdit next name? " : "\nEnter additional name for this person? ",
                 colours.text_attr);
        int answer = 'N';
        ask_yes_no('N', &answer);
        move_to(line + 4, 0);
        clear_to_line_end();
        if (answer != 'Y') return key;
    }
}

} // namespace kinfolio
