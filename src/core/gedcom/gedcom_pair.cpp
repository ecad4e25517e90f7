// Writing planned cards into a new family file pair with the program's own
// functions: the pair is created as the Files menu creates it, every card is
// a new card from the number pool, its names, events, links and comments are
// put in with card_area_resize as the card form puts them in (one link at a
// time, so the expansion records come exactly where the program puts them),
// its names go into the index, and the cards are filed and the pair closed as
// the program files and closes them.
#include "gedcom/gedcom.h"

#include <cstring>

#include "cards/cards.h"
#include "files/files.h"
#include "platform/platform.h"
#include "storage/storage.h"

namespace kinfolio {

constexpr int DESK_BATCH = 90; // new cards filed and put away together

void plan_number_cards(FamilyFile& ff, ImportPlan* plan) {
    int next = 1;
    for (CardPlan& card : plan->cards) {
        card.records = plan_record_count(ff, &card);
        card.number = next;
        next += card.records;
    }
    plan->records = next - 1;
}

Status pair_event_table(const char* stem, EventTable* table) {
    std::string path = std::string(stem) + ".CRD";
    int handle = fs_open(path.c_str(), FS_READ_ONLY);
    if (handle < 0) return Status(NOT_DONE, path + ": " + fs_error_text(fs_last_error()));
    uint8_t header[CRD_EVENT_TABLE_AT + EVENT_TABLE_SIZE];
    long got = fs_read(handle, header, sizeof header);
    fs_close(handle);
    if (got != long(sizeof header) || memcmp(header + CRD_MAGIC_AT, "CRD", 3) != 0 ||
        card_limit_of_version(card_le16(header + CRD_VERSION_AT), card_le16(header + CRD_VERSION_AT + 2)) ==
            0)
        return Status(NOT_DONE, path + " is not a card file of this program");
    event_table_decode(header + CRD_EVENT_TABLE_AT, table);
    Status sound = check_event_table(table);
    if (!sound.is_ok()) return Status(NOT_DONE, path + " has a damaged event table: " + sound.message());
    return Status();
}

// Files the desk quietly and puts every card away.
static Status file_desk(FamilyFile& ff) {
    if (!file_cards(ff).is_ok()) return Status(NOT_DONE, "the cards could not be written (disk full?)");
    desk_clear(ff);
    return Status();
}

// Inserts `bytes` at variable-area offset `at`, in pieces one expansion record
// can take, writing each piece at once (the card counts its comments up to
// their first zero). 1, or 0 when the card has no room.
static int insert_text(DeskEntry* entry, int at, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        size_t piece = bytes.size() - done;
        if (piece > size_t(EXPANSION_AREA_SIZE)) piece = EXPANSION_AREA_SIZE;
        if (!card_area_resize(entry, at + int(done), int(piece)).is_ok()) return 0;
        memcpy(entry->card.bytes + CARD_HEAD_SIZE + at + int(done), bytes.data() + done, piece);
        done += piece;
    }
    return 1;
}

Status gedcom_plan_fill_card(FamilyFile& ff, DeskEntry* entry, const CardPlan* plan, const ImportPlan* all) {
    CardRecord* card = &entry->card;
    card_set_sex(card, plan->sex);
    std::string block;
    for (const std::string& name : plan->names) block += name + '\0';
    if (!card_area_resize(entry, 0, int(block.size())).is_ok()) return Status(NOT_DONE);
    memcpy(card->bytes + CARD_HEAD_SIZE, block.data(), block.size());
    card_set_names_length(card, int(block.size()));
    for (int field = 0; field < CARD_TEXT_COUNT; field++)
        if (field != CARD_BIRTH_PLACE && field != CARD_DEATH_PLACE && !plan->texts[field].empty())
            card_set_text(card, CardText(field), plan->texts[field].c_str());
    for (const PlanEvent& e : plan->events) {
        int at = event_data_offset(card, e.event);
        if (at < 0) continue;
        if (ff.event_table.defs[e.event].type == EVENT_TEXT) {
            card_text_put(card, at, TEXT_EVENT_SIZE, e.place.c_str());
        } else {
            card_put_le32(card->bytes + at, e.date);
            card_text_put(card, at + 4, DATE_EVENT_SIZE - 4, e.place.c_str());
        }
    }
    for (size_t i = 0; i < plan->spouses.size(); i++) {
        const PlanSpouse& s = plan->spouses[i];
        if (!card_area_resize(entry, spouse_link_offset(card, int(i)), SPOUSE_LINK_SIZE).is_ok())
            return Status(NOT_DONE);
        card_set_spouse_count(card, int(i) + 1);
        SpouseLink link = {};
        link.spouse = uint16_t(all->cards[size_t(s.other)].number);
        link.marriage_date = s.married;
        snprintf(link.marriage_place, sizeof link.marriage_place, "%s", s.place.c_str());
        link.end = s.end;
        spouse_link_write(card, int(i), &link);
    }
    for (size_t i = 0; i < plan->parents.size(); i++) {
        if (!card_area_resize(entry, parent_link_offset(card, int(i)), KIN_LINK_SIZE).is_ok())
            return Status(NOT_DONE);
        card_set_parent_count(card, int(i) + 1);
        KinLink link = {uint16_t(all->cards[size_t(plan->parents[i].other)].number),
                        uint8_t(plan->parents[i].relation)};
        parent_link_write(card, int(i), &link);
    }
    for (size_t i = 0; i < plan->children.size(); i++) {
        if (!card_area_resize(entry, child_link_offset(card, int(i)), KIN_LINK_SIZE).is_ok()) return Status(NOT_DONE);
        card_set_child_count(card, int(i) + 1);
        KinLink link = {uint16_t(all->cards[size_t(plan->children[i].other)].number),
                        uint8_t(plan->children[i].relation)};
        child_link_write(card, int(i), &link);
    }
    if (!plan->comments.empty() && !insert_text(entry, comments_offset(card), plan->comments))
        return Status(NOT_DONE);
    Status layout = check_card_layout(card);
    if (!layout.is_ok())
        return Status(NOT_DONE, "card " + std::to_string(plan->number) + " (" + plan->xref +
                                    ") is not sound: " + layout.message());
    return Status();
}

Status gedcom_pair_write(FamilyFile& ff, const char* stem, ImportPlan* plan, int version_minor) {
    ff.filing_quietly = true;
    snprintf(ff.data_file_name, sizeof ff.data_file_name, "%s", stem); // the key file takes its name
    if (!data_file_create(ff, stem, version_minor).is_ok())
        return Status(NOT_DONE, std::string("cannot create ") + stem + ".CRD");
    ff.pair_is_open = true;
    for (const CardPlan& card : plan->cards) {
        DeskEntry* entry = nullptr;
        if (!card_load(ff, 0, &entry).is_ok()) return Status(NOT_DONE, "no card number for " + card.xref);
        ff.desk[ff.desk_count++] = entry;
        if (card_number(&entry->card) != card.number)
            return Status(NOT_DONE, card.xref + " got card " + std::to_string(card_number(&entry->card)) +
                                        ", not " + std::to_string(card.number));
        Status filled = gedcom_plan_fill_card(ff, entry, &card, plan);
        if (!filled.is_ok())
            return filled.message().empty() ? Status(NOT_DONE, "no room on the card of " + card.xref)
                                            : filled;
        if (1 + card_entry_expansion_count(entry) != card.records)
            return Status(NOT_DONE, card.xref + " took " +
                                        std::to_string(1 + card_entry_expansion_count(entry)) +
                                        " records, not " + std::to_string(card.records));
        int first_error = 0;
        for (int i = 0; i < card_name_count(&entry->card); i++)
            if (insert_name_keys(ff.key_index, card_name(&entry->card, i), card.number, &first_error) != 0)
                return Status(NOT_DONE,
                              std::string("the index refused a name: ") + db_error_text(first_error));
        if (ff.desk_count >= DESK_BATCH) {
            Status filed = file_desk(ff);
            if (!filed.is_ok()) return filed;
        }
    }
    Status filed = file_desk(ff);
    if (!filed.is_ok()) return filed;
    int records = ff.highest_number;
    close_data_file_pair(ff);
    if (ff.pair_is_open) return Status(NOT_DONE, "the pair could not be closed");
    if (records != plan->records)
        return Status(NOT_DONE, "the cards took " + std::to_string(records) + " records, not " +
                                    std::to_string(plan->records));
    return Status();
}

} // namespace kinfolio
