// The lines of the text editor: a doubly linked list of cell arrays drawn
// through the memory hook (the desk's memory, which may release cards). A line
// holds capacity + 2 cells; its text ends at its last non-blank cell and every
// cell after that is the blank cell. Reads beyond the cells see blanks, and
// every write first makes its index a cell of the line.
#include "screen/screen.h"

#include <cassert>
#include <cstring>

#include "platform/hooks.h"

namespace kinfolio {

// What the memory hook names when it cannot give a line.
static const char EDIT_MEMORY_WHAT[] = "Building Edit Image";

// A line's cells are counted in 16 bits (capacity + 2 at most 65537).
static const int LINE_CELL_LIMIT = 65535 + 2;

// The blank cell in the text colour.
uint16_t editor_blank_cell() {
    return static_cast<uint16_t>(colours.text_attr * 256 + ' ');
}

// Only the character counts: every cell of the editor has text_attr.
bool editor_cell_blank(uint16_t cell) {
    return (cell & 0xFF) == ' ';
}

// Cells of a line: capacity + 2.
static int cell_count(const EditLine* line) {
    return line->capacity + 2;
}

// count cells from the memory hook, all blank; nullptr on memory trouble.
static uint16_t* cells_new(int count) {
    auto* cells = static_cast<uint16_t*>(
        memory_request(EDIT_MEMORY_WHAT, static_cast<size_t>(count), sizeof(uint16_t)));
    if (!cells) return nullptr;
    uint16_t blank = editor_blank_cell();
    for (int i = 0; i < count; i++) cells[i] = blank;
    return cells;
}

// A new line with room for n characters: max(n, W) + 16 cells.
EditLine* editor_line_new(int n) {
    int count = (n > text_editor.width ? n : text_editor.width) + EDIT_LINE_SLACK;
    if (count > LINE_CELL_LIMIT) return nullptr;
    auto* line = static_cast<EditLine*>(memory_request(EDIT_MEMORY_WHAT, 1, sizeof(EditLine)));
    if (!line) return nullptr;
    line->cells = cells_new(count);
    if (!line->cells) {
        mem_free(line);
        return nullptr;
    }
    line->next = nullptr;
    line->prev = nullptr;
    line->spare = 0;
    line->capacity = static_cast<uint16_t>(count - 2);
    return line;
}

void editor_line_free(EditLine* line) {
    if (!line) return;
    mem_free(line->cells);
    mem_free(line);
}

// Grows the line so that index `at` is one of its cells: to at + 1 + 16 cells.
bool editor_line_reserve(EditLine* line, int at) {
    assert(line && at >= 0);
    if (at < cell_count(line)) return true;
    int count = at + 1 + EDIT_LINE_SLACK;
    if (count > LINE_CELL_LIMIT) return false;
    uint16_t* cells = cells_new(count);
    if (!cells) return false;
    std::memcpy(cells, line->cells, static_cast<size_t>(cell_count(line)) * sizeof(uint16_t));
    mem_free(line->cells);
    line->cells = cells;
    line->capacity = static_cast<uint16_t>(count - 2);
    return true;
}

int editor_line_end(const EditLine* line) {
    int i = cell_count(line) - 1;
    while (i >= 0 && editor_cell_blank(line->cells[i])) i--;
    return i;
}

uint16_t editor_cell_at(const EditLine* line, int at) {
    if (at < 0 || at >= cell_count(line)) return editor_blank_cell();
    return line->cells[at];
}

// True when `line` stands above the cursor's line.
static bool above_cursor(const EditLine* line) {
    const EditLine* l = text_editor.current ? text_editor.current->prev : nullptr;
    while (l && l != line) l = l->prev;
    return l && l == line;
}

// A line put in above the cursor's line raises the line index.
void editor_line_link_after(EditLine* after, EditLine* line) {
    TextEditor& ed = text_editor;
    if (ed.current && (!after || above_cursor(after))) ed.line_index++;
    line->prev = after;
    if (after) {
        line->next = after->next;
        after->next = line;
    } else {
        line->next = ed.first;
        ed.first = line;
    }
    if (line->next) line->next->prev = line;
}

// The cursor leaves a removed line for the one after it (the one before when it
// was the last); a line removed above the cursor lowers the line index.
void editor_line_remove(EditLine* line) {
    TextEditor& ed = text_editor;
    if (ed.reflow_line == line) ed.reflow_line = nullptr;
    if (ed.current == line) {
        if (line->next) {
            ed.current = line->next;
        } else {
            ed.current = line->prev;
            ed.line_index--;
        }
    } else {
        if (above_cursor(line)) ed.line_index--;
    }
    if (line->prev)
        line->prev->next = line->next;
    else
        ed.first = line->next;
    if (line->next) line->next->prev = line->prev;
    editor_line_free(line);
}

EditLine* editor_line_split(EditLine* source, int from, int to, EditLine* after) {
    int n = to >= from ? to - from + 1 : 0;
    EditLine* line = editor_line_new(n);
    if (!line) return nullptr;
    uint16_t blank = editor_blank_cell();
    for (int i = 0; i < n; i++) {
        line->cells[i] = editor_cell_at(source, from + i);
        if (from + i < cell_count(source)) source->cells[from + i] = blank;
    }
    editor_line_link_after(after, line);
    return line;
}

// One line of the text per newline (10) or 138; the zero byte (or the limit)
// ends the text. Every other byte becomes a cell as it stands.
bool editor_load(const char* text, size_t limit) {
    uint8_t attr = colours.text_attr;
    EditLine* last = nullptr;
    size_t at = 0;
    for (;;) {
        size_t end = at;
        while (end < limit && text[end] != 0 && text[end] != '\n' && static_cast<uint8_t>(text[end]) != 138)
            end++;
        if (end - at + 1 > static_cast<size_t>(LINE_CELL_LIMIT)) return false;
        EditLine* line = editor_line_new(static_cast<int>(end - at));
        if (!line) return false;
        for (size_t i = at; i < end; i++)
            line->cells[i - at] = static_cast<uint16_t>(attr * 256 + static_cast<uint8_t>(text[i]));
        editor_line_link_after(last, line);
        last = line;
        if (end >= limit || text[end] == 0) return true;
        at = end + 1;
    }
}

void editor_release() {
    TextEditor& ed = text_editor;
    while (ed.first) {
        EditLine* next = ed.first->next;
        editor_line_free(ed.first);
        ed.first = next;
    }
    ed.current = nullptr;
    ed.reflow_line = nullptr;
}

} // namespace kinfolio
