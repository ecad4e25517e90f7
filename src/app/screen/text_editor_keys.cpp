// Typing and the command keys of the text editor. Every key asks for the
// cursor to be placed again; a change sets text_changed and asks for the
// screen it touched to be redrawn.
#include "screen/screen.h"

namespace kinfolio {

// Ctrl+Backspace arrives as this character: it deletes the whole line.
static const int KEY_DELETE_LINE = 127;

// A change to the current line only.
static void line_changed() {
    text_changed = true;
    text_editor.redraw_line = true;
}

// A change to the list of lines.
static void lines_changed() {
    text_changed = true;
    text_editor.full_redraw = true;
}

// The cursor to column `column` of another line, one below (+1) or above (-1).
static void go_to_line(EditLine* line, int step, int column) {
    text_editor.current = line;
    text_editor.line_index += step;
    text_editor.column = column;
}

// Insert mode: the cells from the cursor to the end of the text move one place
// right and ch goes in at the cursor; a text now passing W is re-wrapped.
// Overwrite mode: ch replaces the cell at the cursor. Past W the word wraps.
void editor_type(int ch) {
    TextEditor& ed = text_editor;
    EditLine* line = ed.current;
    uint16_t cell = static_cast<uint16_t>(colours.text_attr * 256 + ch);
    if (editor_insert) {
        int L = editor_line_end(line);
        int last = L + 1 > ed.column ? L + 1 : ed.column;
        if (!editor_line_reserve(line, last)) return;
        for (int i = last; i > ed.column; i--) line->cells[i] = line->cells[i - 1];
        line->cells[ed.column] = cell;
        if (editor_line_end(line) > ed.width) editor_request_reflow();
    } else {
        if (!editor_line_reserve(line, ed.column)) return;
        line->cells[ed.column] = cell;
    }
    ed.column++;
    line_changed();
    if (ed.column > ed.width) editor_word_wrap();
}

bool editor_join(EditLine* upper, int at) {
    EditLine* lower = upper->next;
    if (!lower) return false;
    int n = editor_line_end(lower) + 1;
    if (n > 0 && !editor_line_reserve(upper, at + n - 1)) return false;
    for (int i = 0; i < n; i++) upper->cells[at + i] = lower->cells[i];
    if (text_editor.current == lower) go_to_line(upper, -1, at);
    editor_line_remove(lower);
    editor_request_reflow();
    lines_changed();
    return true;
}

void editor_delete_char() {
    TextEditor& ed = text_editor;
    EditLine* line = ed.current;
    int L = editor_line_end(line);
    if (ed.column <= L) {
        for (int i = ed.column; i < L; i++) line->cells[i] = line->cells[i + 1];
        line->cells[L] = editor_blank_cell();
        editor_request_reflow();
        line_changed();
    }
    if (ed.column > L || L == 0) editor_join(line, ed.column);
}

// The end of the previous line's text (column 1 when that line is blank).
static void left_to_previous_line() {
    EditLine* prev = text_editor.current->prev;
    if (!prev) {
        text_editor.column = 0;
        return;
    }
    int L = editor_line_end(prev);
    go_to_line(prev, -1, L < 0 ? 1 : L + 1);
}

static void key_enter() {
    TextEditor& ed = text_editor;
    EditLine* line = ed.current;
    if (editor_insert) {
        EditLine* next = editor_line_split(line, ed.column, editor_line_end(line), line);
        if (!next) return;
        go_to_line(next, 1, 0);
        lines_changed();
        return;
    }
    if (!line->next) {
        EditLine* next = editor_line_new(0);
        if (!next) return;
        editor_line_link_after(line, next);
        ed.full_redraw = true;
    }
    go_to_line(line->next, 1, 0);
}

static void key_tab() {
    TextEditor& ed = text_editor;
    EditLine* line = ed.current;
    int stop = ed.column / 8 * 8 + 8;
    int L = editor_line_end(line);
    if (editor_insert && ed.column <= L) {
        int n = stop - ed.column;
        if (!editor_line_reserve(line, L + n)) return;
        for (int i = L; i >= ed.column; i--) line->cells[i + n] = line->cells[i];
        for (int i = ed.column; i < stop; i++) line->cells[i] = editor_blank_cell();
        if (L + n > ed.width) editor_request_reflow();
        line_changed();
    }
    ed.column = stop;
    if (ed.column > ed.width) {
        if (line->next)
            go_to_line(line->next, 1, 0);
        else
            ed.column = 0;
    }
}

static void key_shift_tab() {
    TextEditor& ed = text_editor;
    if (ed.column == 0)
        left_to_previous_line();
    else if (ed.column % 8 == 0)
        ed.column -= 8;
    else
        ed.column = ed.column / 8 * 8;
}

// Column > 0: the character before the cursor goes as Del takes it (beyond the
// line's cells only the cursor moves). Column 0: this line joins the end of the
// previous line's text.
static void key_backspace() {
    TextEditor& ed = text_editor;
    if (ed.column > 0) {
        ed.column--;
        if (ed.column < ed.current->capacity + 2) editor_delete_char();
        return;
    }
    EditLine* prev = ed.current->prev;
    if (!prev) return;
    editor_join(prev, editor_line_end(prev) + 1);
}

// The only line is blanked instead of removed.
static void key_delete_line() {
    TextEditor& ed = text_editor;
    EditLine* line = ed.current;
    if (!line->next && !line->prev) {
        for (int i = 0; i < line->capacity + 2; i++) line->cells[i] = editor_blank_cell();
    } else {
        editor_line_remove(line);
    }
    ed.column = 0;
    lines_changed();
}

static void key_home() {
    text_editor.column = 0;
}

static void key_end() {
    text_editor.column = editor_line_end(text_editor.current) + 1;
}

static void key_left() {
    if (text_editor.column > 0)
        text_editor.column--;
    else
        left_to_previous_line();
}

static void key_right() {
    TextEditor& ed = text_editor;
    ed.column++;
    if (ed.column > ed.width) {
        if (ed.current->next)
            go_to_line(ed.current->next, 1, 0);
        else
            ed.column = 0;
    }
}

static void key_up() {
    TextEditor& ed = text_editor;
    if (ed.current->prev)
        go_to_line(ed.current->prev, -1, ed.column);
    else
        ed.exit_key = KEY_UP;
}

static void key_down() {
    TextEditor& ed = text_editor;
    if (ed.current->next) go_to_line(ed.current->next, 1, ed.column);
}

static void key_ins() {
    editor_insert = !editor_insert;
    set_cursor_shape(editor_insert ? CURSOR_BLOCK : CURSOR_UNDERLINE);
}

static void key_esc() {
    text_editor.exit_key = KEY_ESC;
}

struct EditorCommand {
    int key;
    void (*run)();
};

static const EditorCommand EDITOR_COMMANDS[] = {
    {KEY_ENTER, key_enter},
    {KEY_TAB, key_tab},
    {KEY_SHIFT_TAB, key_shift_tab},
    {KEY_BACKSPACE, key_backspace},
    {KEY_DEL, editor_delete_char},
    {KEY_DELETE_LINE, key_delete_line},
    {KEY_HOME, key_home},
    {KEY_END, key_end},
    {KEY_LEFT, key_left},
    {KEY_RIGHT, key_right},
    {KEY_UP, key_up},
    {KEY_DOWN, key_down},
    {KEY_INS, key_ins},
    {KEY_ESC, key_esc},
};

// A stored text takes the byte 138 as a line end (a newline with its top bit
// set, kept for the texts already on file), so the letter it stands for (è)
// cannot be typed into one.
static const int TEXT_LINE_END_BYTE = 138;

void editor_command(int key) {
    for (const EditorCommand& command : EDITOR_COMMANDS) {
        if (command.key == key) {
            command.run();
            text_editor.cursor_moved = true;
            return;
        }
    }
    // The code page's letters and signs beyond ASCII are typed like the others;
    // a character it lacks (and 138) is refused.
    if (key >= 128 && key <= 254 && key != TEXT_LINE_END_BYTE) {
        editor_type(key);
        return;
    }
    if (key == TEXT_LINE_END_BYTE || key == CONSOLE_KEY_NO_CHARACTER) beep(REFUSAL_TONE);
}

} // namespace kinfolio
