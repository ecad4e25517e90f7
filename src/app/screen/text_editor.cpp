// The text editor: free text edited in place inside the current window, with
// word wrap, insert and overwrite typing, tabs, joining and splitting of lines,
// scrolling with the window. It loads a zero-terminated text into lines of
// screen cells, reads keys until ESC (or Up on the first line), and writes the
// text back when anything changed, through the write-back the caller gave with
// the text.
//
// Invariants while edit_text runs:
//   1. first is the head of the list and current one of its lines; line_index
//      is current's position counted from first.
//   2. reflow_line, when set, is a line of the list.
//   3. Every line holds at least W + 16 cells.
//   4. waiting_key is a key already read from the keyboard and not yet handled.
#include "screen/screen.h"

#include <cassert>
#include <cstring>

namespace kinfolio {

bool editor_insert = false;
TextEditor text_editor;

bool editor_key_waiting() {
    TextEditor& ed = text_editor;
    if (ed.waiting_key == 0) {
        // A request to end the program ends the editing as ESC does, so that
        // the text is written back before the orderly exit files the cards.
        if (platform_quit_requested())
            ed.waiting_key = KEY_ESC;
        else
            ed.waiting_key = poll_key();
    }
    return ed.waiting_key != 0;
}

int editor_get_key() {
    TextEditor& ed = text_editor;
    for (;;) {
        if (editor_key_waiting()) {
            int key = ed.waiting_key;
            ed.waiting_key = 0;
            return key;
        }
        if (!editor_refresh() && !editor_key_waiting()) console_wait_key();
    }
}

// Fills why with the fault and answers 0.
static int editor_fault(char* why, size_t n, const char* text) {
    if (why && n > 0) {
        std::strncpy(why, text, n - 1);
        why[n - 1] = 0;
    }
    return 0;
}

int check_text_editor(char* why, size_t n) {
    const TextEditor& ed = text_editor;
    if (!ed.first || ed.first->prev)
        return editor_fault(why, n, "no first line, or one with a line before it");
    int index = 0;
    bool current_found = false;
    bool reflow_found = ed.reflow_line == nullptr;
    for (const EditLine* line = ed.first; line; line = line->next, index++) {
        if (line->next && line->next->prev != line)
            return editor_fault(why, n, "a line's next does not point back");
        if (line->spare != 0) return editor_fault(why, n, "spare is not zero");
        if (line->capacity + 2 < ed.width + EDIT_LINE_SLACK)
            return editor_fault(why, n, "a line holds fewer than W + 16 cells");
        for (int i = 0; i < line->capacity + 2; i++)
            if ((line->cells[i] >> 8) != colours.text_attr)
                return editor_fault(why, n, "a cell not in the text colour");
        if (line == ed.current) {
            current_found = true;
            if (index != ed.line_index)
                return editor_fault(why, n, "line index is not the current line's number");
        }
        if (line == ed.reflow_line) reflow_found = true;
    }
    if (!current_found) return editor_fault(why, n, "the current line is not in the list");
    if (!reflow_found) return editor_fault(why, n, "the reflow's line is not in the list");
    if (ed.column < 0) return editor_fault(why, n, "negative column");
    return 1;
}

// Works out the text area in the current window and clears the editor's state.
static void editor_start(int line, int col) {
    TextEditor& ed = text_editor;
    const Window* w = current_window;
    ed.width = w->inner.right - w->inner.left - 2;
    if (ed.width < 1) ed.width = 1; // a window too narrow for text still gets a line to break at
    ed.margin = 0;
    ed.line = line;
    ed.col = col;
    ed.text_col = w->inner.left + col;
    ed.first_row = w->inner.top - w->scroll + line;
    ed.last_row = w->inner.bottom;
    ed.first = nullptr;
    ed.current = nullptr;
    ed.line_index = 0;
    ed.column = 0;
    ed.reflow_line = nullptr;
    ed.reflow_pending = false;
    ed.redraw_line = false;
    ed.full_redraw = true;
    ed.cursor_moved = true;
    ed.exit_key = 0;
    ed.waiting_key = 0;
}

int edit_text_buffer(int line, int col, const TextBuffer& buffer) {
    assert(buffer.text != nullptr && buffer.write_back != nullptr);
    // Lines left by an editing that was ended from outside (the exit path).
    editor_release();
    editor_start(line, col);
    // A text only partly loaded must not be written back over the whole one.
    if (!editor_load(buffer.text, buffer.limit)) {
        editor_release();
        text_changed = false;
        return KEY_ESC;
    }
    TextEditor& ed = text_editor;
    ed.current = ed.first;
    set_cursor_shape(editor_insert ? CURSOR_BLOCK : CURSOR_UNDERLINE);
    text_changed = false;

    while (ed.exit_key == 0) {
        int key = editor_get_key();
        if (key >= 32 && key <= 126)
            editor_type(key);
        else
            editor_command(key);
        ed.cursor_moved = true;
    }

    editor_reflow(false);
    editor_show_all();
    if (text_changed) editor_write_back(buffer);
    editor_release();
    set_cursor_shape(CURSOR_HIDDEN);
    return ed.exit_key;
}

int edit_text(int line, int col, char* text, int max_length) {
    assert(max_length > 0);
    if (text == nullptr) return KEY_ESC;
    CallerBuffer caller = {text, max_length};
    TextBuffer buffer = {text, static_cast<size_t>(max_length), write_back_caller_buffer, &caller};
    return edit_text_buffer(line, col, buffer);
}

} // namespace kinfolio
