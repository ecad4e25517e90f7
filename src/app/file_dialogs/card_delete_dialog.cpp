// The question before a card is deleted from the Files menu.

#include "file_dialogs/file_dialogs.h"

#include "screen/screen.h"

namespace kinfolio {

// Asks before deleting; a card still linked to others is refused.
int card_delete_confirm(FamilyFile& ff, DeskEntry* entry) {
    const char* name = card_name(&entry->card, 0);
    if (name == nullptr) name = "";
    const CardRecord* card = &entry->card;
    if (card_spouse_count(card) != 0 || card_parent_count(card) != 0 || card_child_count(card) != 0) {
        put_formatted(colours.text_attr,
                      "\n Can't delete %s\n It's still linked to other cards\n PRESS ANY KEY", name);
        beep(ATTENTION_TONE);
        get_key();
        return 0;
    }
    put_formatted(colours.text_attr,
                  "\n Card (%s) will be permanently\n Removed. Do you really want to do this? ", name);
    beep(ATTENTION_TONE);
    int answer = 'N';
    int key = ask_yes_no('N', &answer);
    if (key == KEY_ESC || answer != 'Y') return 0;
    return card_delete(ff, entry).is_ok();
}

} // namespace kinfolio
