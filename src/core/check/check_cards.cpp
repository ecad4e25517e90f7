// The records of the card file: what each one is, every main card's expansion
// chain (records 1..count, each at most once, each an expansion record that no
// other card claims), the layout of every card that loads (check_card_layout)
// and the free list (check_free_chain).
//
// Records are read whole into buffers of the check's own, never through the
// desk, so that a damaged card is described here rather than shown to a user.
#include <cstring>

#include "check/check.h"
#include "files/files.h"

namespace kinfolio {

static constexpr char KIND_WORDS[][27] = {"beyond the end of the file", "a blank record", "a main card",
                                          "an expansion record", "a deleted record"};

// Reads record `number` into record; false when it cannot be read whole.
static bool read_record(FamilyFile& ff, int number, uint8_t* record) {
    return card_record_read(ff, number, record) != nullptr;
}

static CheckedKind kind_of(const uint8_t* record) {
    bool blank = true;
    for (int i = 0; i < CARD_RECORD_SIZE && blank; i++) blank = record[i] == 0;
    if (blank) return CHECKED_BLANK;
    switch (record_kind(record)) {
        case RECORD_MAIN: return CHECKED_MAIN;
        case RECORD_EXPANSION: return CHECKED_EXPANSION;
        default: return CHECKED_DELETED;
    }
}

// Reads the chain of main card `number` into its buffer. Faults are reported;
// the card then does not load.
static void load_card(FamilyFile& ff, PairCheck* check, int number, const uint8_t* main_record) {
    CheckedCard* card = &check->cards[number];
    card->bytes.assign(main_record, main_record + CARD_RECORD_SIZE);
    int next = card_le16(main_record + CARD_NEXT_EXPANSION_AT);
    std::vector<uint8_t> seen(size_t(check->count) + 1, 0);
    seen[number] = 1;
    uint8_t record[CARD_RECORD_SIZE];
    while (next != 0) {
        const char* fault = nullptr;
        int holder = 0; // the card whose chain holds the record already
        if (next > check->count)
            fault = "a record beyond the card count";
        else if (seen[next])
            fault = "a record met before: the chain loops";
        else if (int(card->chain.size()) >= EXPANSION_LIMIT)
            fault = "more expansion records than a card can hold";
        else if (check->kinds[next] != CHECKED_EXPANSION)
            fault = KIND_WORDS[check->kinds[next]];
        else if (check->owner[next] != 0)
            holder = check->owner[next];
        else if (!read_record(ff, next, record))
            fault = "a record that cannot be read";
        if (holder != 0)
            check_problem(&check->report,
                          "card %d: the expansion chain leads to record %d, which card %d holds", number,
                          next, holder);
        else if (fault != nullptr)
            check_problem(&check->report, "card %d: the expansion chain leads to record %d, %s", number, next,
                          fault);
        if (holder != 0 || fault != nullptr) {
            card->bytes.clear();
            card->chain.clear();
            return;
        }
        seen[next] = 1;
        // A record holding another number is reported with the records; the
        // program would renumber it with a message when it loads the card.
        if (card_le16(record + CARD_NUMBER_AT) != next) card->renumbered = true;
        card->chain.push_back(uint16_t(next));
        card->bytes.insert(card->bytes.end(), record + EXPANSION_HEAD_SIZE, record + CARD_RECORD_SIZE);
        next = card_le16(record + CARD_NEXT_EXPANSION_AT);
    }
    for (uint16_t expansion : card->chain) check->owner[expansion] = uint16_t(number);
    card->view.bytes = card->bytes.data();
    card->view.capacity = uint16_t(card->bytes.size() - CARD_HEAD_SIZE);
    card->view.file = &ff;
    card->loads = true;
}

void check_records(FamilyFile& ff, PairCheck* check) {
    int count = check->count;
    check->kinds.assign(size_t(count) + 1, CHECKED_UNREAD);
    check->owner.assign(size_t(count) + 1, 0);
    check->cards.assign(size_t(count) + 1, CheckedCard());
    uint8_t record[CARD_RECORD_SIZE];
    std::vector<uint16_t> own_number(size_t(count) + 1, 0);
    for (int number = 1; number <= count; number++) {
        if (!read_record(ff, number, record)) {
            check_problem(&check->report, "record %d cannot be read", number);
            continue;
        }
        check->kinds[number] = kind_of(record);
        own_number[number] = card_le16(record + CARD_NUMBER_AT);
        if (check->kinds[number] != CHECKED_BLANK && own_number[number] != number)
            check_problem(&check->report, "record %d holds the number %d", number, own_number[number]);
    }

    // The free list first: it is walked with the desk and cache still empty.
    Status chain = check_free_chain(ff);
    if (!chain.is_ok()) {
        check_problem(&check->report, "free list damaged: %s", chain.message().c_str());
        check->free_list_damaged = true;
    }

    for (int number = 1; number <= count; number++) {
        if (check->kinds[number] != CHECKED_MAIN || !read_record(ff, number, record)) continue;
        load_card(ff, check, number, record);
        CheckedCard* card = &check->cards[number];
        if (!card->loads) continue;
        card->sound = own_number[number] == number && !card->renumbered;
        Status layout = check_card_layout(&card->view);
        if (!layout.is_ok()) {
            check_problem(&check->report, "card %d is damaged: %s", number, layout.message().c_str());
            card->sound = false;
        }
    }
}

} // namespace kinfolio
