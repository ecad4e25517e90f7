// Deleting a card: its main record and its expansion records join the free
// chain together (main record first, then the expansions in chain order, then
// the chain as it was), its name keys leave the index and it leaves the desk.
//
// The freed records are written before the header's free_chain names them, so
// that a failed write leaves the chain as it was and the card whole in memory
// (marked changed, so that the next filing rewrites its records).

#include "files/files.h"

#include "cards/cards.h"
#include "platform/asker.h"
#include "storage/storage.h"

namespace kinfolio {

// Frees the card's records, removes its keys and releases it.
Status card_delete(FamilyFile& ff, DeskEntry* entry) {
    if (refuse_read_only_change(ff)) return Status(FAILED_TOLD);
    int old_head = 0;
    if (!card_file_read_word(ff, CRD_FREE_CHAIN_AT, &old_head).is_ok()) return Status(FAILED_TOLD);
    CardRecord* card = &entry->card;
    const int number = card_number(card);
    const uint8_t main_flags = card_flags(card);

    // Mark every record free and hang the old chain behind the last one.
    card_set_flags(card, uint8_t(main_flags | FLAG_NOT_MAIN | FLAG_DELETED));
    uint8_t* last_next = card->bytes + CARD_NEXT_EXPANSION_AT;
    for (ExpansionNode* node = entry->expansions; node != nullptr; node = node->next) {
        node->head[CARD_FLAGS_AT] |= FLAG_NOT_MAIN | FLAG_DELETED;
        last_next = node->head + CARD_NEXT_EXPANSION_AT;
    }
    const uint16_t kept_next = card_le16(last_next);
    card_put_le16(last_next, uint16_t(old_head));

    if (!card_write(ff, entry).is_ok()) {
        card_put_le16(last_next, kept_next);
        card_set_flags(card, main_flags);
        for (ExpansionNode* node = entry->expansions; node != nullptr; node = node->next)
            node->head[CARD_FLAGS_AT] &= uint8_t(~FLAG_DELETED);
        // Part of a record may have reached the disk: the card is filed again
        // with the next changes, which puts its records right.
        card_mark_changed(entry);
        return told(ff.asker(), "Card # %d could not be deleted", number);
    }
    if (card_file_write_word(ff, CRD_FREE_CHAIN_AT, number).is_ok() &&
        (old_head == 0 || old_head == ff.free_chain_sound_head))
        ff.free_chain_sound_head = number;

    int names = card_name_count(card);
    for (int i = 0; i < names; i++) {
        const char* name = card_name(card, i);
        if (name != nullptr) remove_name_keys(ff.key_index, name, number);
    }
    // A deleted card is no one to report on, and its number will be handed out again.
    report_list_remove(ff.report_list, number);
    desk_release(entry);
    return Status();
}

} // namespace kinfolio
