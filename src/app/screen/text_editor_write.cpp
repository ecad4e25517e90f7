// Writing the edited text back. Each line gives its characters up to its last
// non-blank one (a blank line gives one blank) and a newline (10); the trailing
// newlines and blanks after the text's last character are left off. Lines are
// written whole, however long they have grown, so that no character is lost
// (the write-back decides how much of the text fits where it goes). The lines
// are released as they are written.
#include "screen/screen.h"

#include <cstring>

namespace kinfolio {

size_t editor_text_length() {
    size_t at = 0;
    size_t end = 0; // one past the last non-blank character so far
    for (const EditLine* line = text_editor.first; line; line = line->next) {
        int L = editor_line_end(line);
        if (L >= 0) {
            at += static_cast<size_t>(L) + 1;
            end = at;
        } else {
            at += 1;
        }
        at += 1;
    }
    return end;
}

// Writes the first n bytes of the text to out and releases the lines.
static void emit_text(char* out, size_t n) {
    TextEditor& ed = text_editor;
    size_t at = 0;
    while (ed.first) {
        EditLine* line = ed.first;
        int L = editor_line_end(line);
        for (int i = 0; i <= L && at < n; i++) out[at++] = static_cast<char>(line->cells[i] & 0xFF);
        if (L < 0 && at < n) out[at++] = ' ';
        if (at < n) out[at++] = '\n';
        ed.first = line->next;
        editor_line_free(line);
    }
    ed.current = nullptr;
    ed.reflow_line = nullptr;
}

char* write_back_caller_buffer(void* context, size_t length, size_t* room) {
    CallerBuffer* buffer = static_cast<CallerBuffer*>(context);
    size_t fits = static_cast<size_t>(buffer->max_length - 1);
    if (length > fits) {
        message_box("Text too long for buffer (%d characters)", buffer->max_length);
        length = fits;
    }
    buffer->text[length] = 0;
    *room = length;
    return buffer->text;
}

void editor_write_back(const TextBuffer& buffer) {
    size_t room = 0;
    char* out = buffer.write_back(buffer.context, editor_text_length(), &room);
    if (out == nullptr) {
        editor_release();
        return;
    }
    emit_text(out, room);
}

} // namespace kinfolio
