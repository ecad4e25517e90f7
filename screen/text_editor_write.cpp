// Writing the edited text back. Each line gives its characters up to its last
// non-blank one (a blank line gives one blank) and a newline (10); the trailing
// newlines and blanks after the text's last character are left off. Lines are
// written whole, however long they have grown, so that no character is lost.
// The lines are released as they are written.
#include "screen/screen.h"

#include <cstring>

#include "cards/cards.h"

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

void editor_write_buffer(char* buf, int max_length) {
    size_t length = editor_text_length();
    size_t room = static_cast<size_t>(max_length - 1);
    if (length > room) {
        message_box("Text too long for buffer (%d characters)", max_length);
        length = room;
    }
    emit_text(buf, length);
    buf[length] = 0;
}

// The comment area is sized to the new text first (growing the card by as many
// expansion records as it needs). When the card cannot grow that far, the text
// is cut to the room the card has, and the user is told so.
void editor_write_comments() {
    DeskEntry* entry = current_card;
    CardRecord* card = &entry->card;
    int at = comments_offset(card);
    int old_length = card_area_used(card) - at;
    if (at < 0 || old_length < 0) {
        editor_release();
        return;
    }
    size_t total = editor_text_length();
    int length =
        total > static_cast<size_t>(CARD_CAPACITY_LIMIT) ? CARD_CAPACITY_LIMIT : static_cast<int>(total);
    bool cut = length < static_cast<int>(total);
    if (!card_area_resize(entry, at, length - old_length)) {
        // The expansion records already added stay; fit the text into them.
        int room = card->capacity - at - 1;
        length = room > 0 ? room : 0;
        cut = true;
        if (!card_area_resize(entry, at, length - old_length)) {
            editor_release();
            return;
        }
    }
    if (cut) message_box("Text too long for buffer (%d characters)", length);
    emit_text(reinterpret_cast<char*>(card->bytes + CARD_HEAD_SIZE + at), static_cast<size_t>(length));
}

} // namespace kinfolio
