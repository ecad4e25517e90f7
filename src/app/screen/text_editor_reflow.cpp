// Re-wrapping a paragraph after a change, and the wrap while typing.
//
// A paragraph is a run of lines that ends at the last line, before an empty
// line or before a line that begins with a blank. The reflow goes down the
// paragraph one line at a time from the current line: a line whose text passes
// W gives its last words to the next line, a line with room takes the first
// words of the next line while they fit. It stops at the paragraph's end, on
// memory trouble, or (while editing) as soon as a key waits, to go on from the
// same line at the next refresh.
#include "screen/screen.h"

namespace kinfolio {

// Copies n cells of `from` starting at index a onto `to` starting at index b
// (both lines already hold the cells written).
static void copy_cells(const EditLine* from, int a, EditLine* to, int b, int n) {
    for (int i = 0; i < n; i++) to->cells[b + i] = editor_cell_at(from, a + i);
}

// True when the line ends the paragraph above it: empty or beginning with a
// blank.
static bool starts_paragraph(const EditLine* line) {
    return editor_cell_blank(editor_cell_at(line, 0));
}

// Where a line whose text ends at L > W is broken: after the blanks at W, or
// at the start of the word that crosses W; a line of one word breaks at W.
static int break_point(const EditLine* line, int L) {
    int W = text_editor.width;
    int b = W;
    if (editor_cell_blank(editor_cell_at(line, W))) {
        while (b <= L && editor_cell_blank(editor_cell_at(line, b))) b++;
        return b;
    }
    while (b > 0 && !editor_cell_blank(editor_cell_at(line, b - 1))) b--;
    return b == 0 ? W : b;
}

// A line too long: cells b..L go to the front of the next line, followed by one
// blank and that line's old text, or onto a new line when the next line starts
// a paragraph (or there is none). False on memory trouble, nothing changed.
static bool push_down(EditLine* line, int L) {
    TextEditor& ed = text_editor;
    int b = break_point(line, L);
    int n = L - b + 1;
    EditLine* next = line->next;
    if (!next || starts_paragraph(next)) {
        next = editor_line_split(line, b, L, line);
        if (!next) return false;
    } else {
        int next_end = editor_line_end(next);
        if (!editor_line_reserve(next, n + 1 + next_end)) return false;
        for (int i = next_end; i >= 0; i--) next->cells[i + n + 1] = next->cells[i];
        copy_cells(line, b, next, 0, n);
        next->cells[n] = editor_blank_cell();
        uint16_t blank = editor_blank_cell();
        for (int i = b; i <= L; i++) line->cells[i] = blank;
        if (ed.current == next) {
            ed.column += n + 1;
            ed.cursor_moved = true;
        }
    }
    if (ed.current == line && ed.column >= b) {
        ed.current = next;
        ed.line_index++;
        ed.column -= b;
        ed.cursor_moved = true;
    }
    return true;
}

// A line with room (its text ends at L < W): the next line's first words come
// up, each after one blank, while they end at or before W; the blanks after a
// word go with it and a next line left empty is removed.
static void pull_up(EditLine* line, int L) {
    TextEditor& ed = text_editor;
    int W = text_editor.width;
    for (;;) {
        EditLine* next = line->next;
        if (!next || starts_paragraph(next)) return;
        int e = 0;
        while (!editor_cell_blank(editor_cell_at(next, e))) e++;
        if (L + 1 + e > W) return;
        // The line holds at least W + 14 cells, so the word fits in place.
        line->cells[L + 1] = editor_blank_cell();
        copy_cells(next, 0, line, L + 2, e);
        int next_end = editor_line_end(next);
        int d = e;
        while (d <= next_end && editor_cell_blank(next->cells[d])) d++;
        int keep = next_end - d + 1;
        for (int i = 0; i < keep; i++) next->cells[i] = next->cells[i + d];
        uint16_t blank = editor_blank_cell();
        for (int i = keep > 0 ? keep : 0; i <= next_end; i++) next->cells[i] = blank;
        if (ed.current == next) {
            if (ed.column < d || keep <= 0) {
                int c = ed.column < e ? ed.column : e;
                ed.current = line;
                ed.line_index--;
                ed.column = L + 2 + c;
            } else {
                ed.column -= d;
            }
            ed.cursor_moved = true;
        }
        if (keep <= 0) editor_line_remove(next);
        L += 1 + e;
    }
}

void editor_request_reflow() {
    text_editor.reflow_pending = true;
    text_editor.reflow_line = nullptr;
}

void editor_reflow(bool may_break) {
    TextEditor& ed = text_editor;
    if (!ed.reflow_pending) return;
    int W = ed.width;
    EditLine* line = ed.reflow_line ? ed.reflow_line : ed.current;
    // An empty line is a paragraph break of its own: nothing comes up onto it.
    bool done = !line || editor_line_end(line) < 0;
    while (!done) {
        int L = editor_line_end(line);
        if (L > W) {
            if (!push_down(line, L)) break;
        } else if (L < W) {
            pull_up(line, L);
        }
        EditLine* next = line->next;
        if (!next || starts_paragraph(next)) break;
        line = next;
        if (may_break && editor_key_waiting()) {
            ed.reflow_line = line;
            ed.full_redraw = true;
            return;
        }
    }
    ed.reflow_pending = false;
    ed.reflow_line = nullptr;
    ed.full_redraw = true;
}

int editor_word_start(const EditLine* line, int column) {
    int start = column;
    while (start > 0 && !editor_cell_blank(editor_cell_at(line, start - 1))) start--;
    return start;
}

// Where the text that wraps begins: the word just typed, from the blank before
// it. A blank typed past W takes the word before it along, so that the line
// keeps only what ends before the blank; the column itself when nothing moves
// (a second blank, or a blank after a line of one word). A line of one word
// breaks after W characters, as the reflow breaks it.
static int wrap_start(const EditLine* line, int column) {
    int typed = column - 1;
    if (!editor_cell_blank(editor_cell_at(line, typed))) {
        int start = editor_word_start(line, column);
        return start == 0 ? text_editor.width : start;
    }
    if (typed == 0 || editor_cell_blank(editor_cell_at(line, typed - 1))) return column;
    int start = editor_word_start(line, typed);
    return start == 0 ? column : start;
}

// The cursor has passed W. The word it is in moves to the next line and the
// cursor follows it. Insert mode: onto a new line after the current one,
// taking the rest of the line with it, and the paragraph is re-wrapped from
// there. Overwrite mode: written over the start of the following line (a new
// line only at the end of the text).
void editor_word_wrap() {
    TextEditor& ed = text_editor;
    EditLine* line = ed.current;
    int start = wrap_start(line, ed.column);
    uint16_t blank = editor_blank_cell();
    if (editor_insert) {
        int L = editor_line_end(line);
        EditLine* next = editor_line_split(line, start, L, line);
        if (!next) return;
        ed.current = next;
        ed.line_index++;
        ed.column -= start;
        ed.cursor_moved = true;
        ed.full_redraw = true;
        editor_request_reflow();
        return;
    }
    int n = ed.column - start;
    EditLine* next = line->next;
    if (!next) {
        next = editor_line_new(n);
        if (!next) return;
        editor_line_link_after(line, next);
    }
    if (n > 0 && !editor_line_reserve(next, n - 1)) return;
    for (int i = 0; i < n; i++) {
        next->cells[i] = editor_cell_at(line, start + i);
        line->cells[start + i] = blank;
    }
    ed.current = next;
    ed.line_index++;
    ed.column = n;
    ed.cursor_moved = true;
    ed.full_redraw = true;
}

} // namespace kinfolio
