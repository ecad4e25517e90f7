// Editing the comments of current_card: the text editor over the comment text,
// written back into the card, whose comment area grows or shrinks to fit.

#include "cardform/cardform.h"

#include <cstring>

#include "screen/screen.h"
#include "form/form.h"

namespace kinfolio {

// The write-back into the card (context): the comment area is sized to the new
// text first (growing the card by as many expansion records as it needs). When
// the card cannot grow that far, the text is cut to the room the card has, and
// the user is told so.
static char* write_back_comments(void* context, size_t total, size_t* room) {
    DeskEntry* entry = static_cast<DeskEntry*>(context);
    CardRecord* card = &entry->card;
    int at = comments_offset(card);
    int old_length = card_area_used(card) - at;
    if (at < 0 || old_length < 0) return nullptr;
    int length =
        total > static_cast<size_t>(CARD_CAPACITY_LIMIT) ? CARD_CAPACITY_LIMIT : static_cast<int>(total);
    bool cut = length < static_cast<int>(total);
    if (!card_area_resize(entry, at, length - old_length).is_ok()) {
        // The expansion records already added stay; fit the text into them.
        int left = card->capacity - at - 1;
        length = left > 0 ? left : 0;
        cut = true;
        if (!card_area_resize(entry, at, length - old_length).is_ok()) return nullptr;
    }
    if (cut) message_box("Text too long for buffer (%d characters)", length);
    *room = static_cast<size_t>(length);
    return reinterpret_cast<char*>(card->bytes + CARD_HEAD_SIZE + at);
}

int edit_card_comments(Session& session, int line, int col) {
    DeskEntry* card = session.family.current_card;
    if (card == nullptr) return KEY_ESC;
    static char no_text[1];
    no_text[0] = '\0';
    const char* text = card_comments(&card->card);
    TextBuffer buffer = {no_text, 1, write_back_comments, card};
    if (text != nullptr) {
        // The text is read no further than the card's buffer goes.
        const char* end =
            reinterpret_cast<const char*>(card->card.bytes) + CARD_HEAD_SIZE + card->card.capacity;
        buffer.text = text;
        buffer.limit = text < end ? static_cast<size_t>(end - text) : std::strlen(text);
    }
    // The card stays in memory while its comments are edited: the lines are
    // drawn from the same memory, whose policy may release unpinned cards.
    card_pin(card);
    HelpTopicScope help(session, "edit card/COMMENTS");
    int key = edit_text_buffer(line, col, buffer);
    card_unpin(card);
    return key;
}

} // namespace kinfolio
