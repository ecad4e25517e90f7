// The pool of card numbers: the free chain of deleted records first, then the
// number after the highest in use, up to the open file's card_limit.
//
// The free chain starts at the header's free_chain word (offset 21, 0 = empty);
// each free record (flags 0x18) holds the next free number in its
// next_expansion field (offset 2); 0 ends the chain. A number leaves the chain
// as soon as it is handed out; its record is overwritten when the new card is
// written.
//
// A damaged file may hold a chain that loops or leads to a record in use.
// Handing out such a number would put two cards on one record, so the whole
// chain is checked (with a bound: every number at most once) before a number
// is taken from it.

#include "file_guard/file_guard.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "cards/cards.h"
#include "platform/asker.h"

namespace kinfolio {

// Walks the free chain and checks every number on it.
Status check_free_chain(FamilyFile& ff, int* length) {
    if (length != nullptr) *length = 0;
    int number = 0;
    if (!card_file_read_word(ff, CRD_FREE_CHAIN_AT, &number).is_ok()) return check_fault("the header cannot be read");
    if (ff.highest_number < 0) return Status(FAULT_FOUND);
    std::vector<uint8_t> seen(size_t(ff.highest_number) + 1, 0);
    uint8_t record[CARD_RECORD_SIZE];
    int walked = 0;
    while (number != 0) {
        const char* fault = nullptr;
        if (number < 1 || number > ff.highest_number || number > ff.card_limit)
            fault = "is outside the file";
        else if (seen[number])
            fault = "comes twice: the list loops";
        else if (card_record_read(ff, number, record) == nullptr)
            fault = "cannot be read";
        else if (record_kind(record) != RECORD_DELETED)
            fault = "is not a deleted record";
        else if (desk_find(ff, number) != nullptr || cache_find(ff, number) != nullptr)
            fault = "is a card in use";
        if (fault != nullptr) return check_fault("card # %d %s", number, fault);
        seen[number] = 1;
        walked++;
        if (length != nullptr) *length = walked;
        number = card_le16(record + CARD_NEXT_EXPANSION_AT);
    }
    return Status();
}

// Drops the free chain after telling the user why. The deleted records stay
// as they are; only the list of them goes, so that new cards take fresh
// numbers from now on.
static int refuse_damaged_chain(FamilyFile& ff, const char* why) {
    tell(ff.asker(), "Free card list damaged (%s) - it is cleared", why);
    // A failed write was told of by the file layer; the chain then stays on
    // disk and is refused again when it is next walked.
    (void)card_file_write_word(ff, CRD_FREE_CHAIN_AT, 0);
    ff.free_chain_sound_head = 0;
    return 0;
}

// A fresh card number, or 0 when none can be had.
int card_number_new(FamilyFile& ff) {
    int head = 0;
    if (!card_file_read_word(ff, CRD_FREE_CHAIN_AT, &head).is_ok()) return 0;
    if (head != 0) {
        // The rest of a chain found sound stays sound as numbers leave it and
        // deleted cards join it; any other chain is walked whole first.
        if (head != ff.free_chain_sound_head) {
            Status chain = check_free_chain(ff);
            if (!chain.is_ok()) return refuse_damaged_chain(ff, chain.message().c_str());
        }
        uint8_t record[CARD_RECORD_SIZE];
        if (card_record_read(ff, head, record) == nullptr) return 0;
        int next = card_le16(record + CARD_NEXT_EXPANSION_AT);
        if (record_kind(record) != RECORD_DELETED || next == head || next > ff.highest_number ||
            desk_find(ff, head) != nullptr || cache_find(ff, head) != nullptr) {
            char why[80];
            snprintf(why, sizeof why, "card # %d is not free", head);
            return refuse_damaged_chain(ff, why);
        }
        if (!card_file_write_word(ff, CRD_FREE_CHAIN_AT, next).is_ok()) return 0;
        ff.free_chain_sound_head = next;
        return head;
    }
    if (ff.highest_number < ff.card_limit) {
        if (ff.highest_number > card_warning_level(ff))
            tell(ff.asker(), "Warning! only room for %d cards in file", ff.card_limit - ff.highest_number);
        ff.highest_number++;
        return ff.highest_number;
    }
    tell(ff.asker(), "FILE IS FULL");
    // A full 1.1 file may become a 1.2 file, if its user wants that.
    if (offer_enlargement(ff)) return card_number_new(ff);
    return 0;
}

} // namespace kinfolio
