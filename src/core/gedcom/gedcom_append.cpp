// A GEDCOM file's persons added to an existing pair (`kinged import FILE.ged
// NAME --append`). The pair must not be open in a program (its lock says so);
// the backup pair NAME.CR~ / NAME.KE~ is kept before anything changes. The
// cards are planned with the pair's own event table, then written in two
// rounds with the program's own functions: first a blank card from the number
// pool for every person (so that each knows the numbers of the others), then
// each card filled with its names, events, links and comments, its names
// indexed. The report names the cards added and those that look like
// duplicates of cards that were there before.
#include "gedcom/gedcom.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cards/cards.h"
#include "files/files.h"
#include "kinship/kinship.h"
#include "platform/platform.h"
#include "storage/storage.h"

namespace kinfolio {

namespace {

constexpr int APPEND_BATCH = 90; // cards filed and put away together

// A backup copy of a whole file, on the disk before the pair changes.
bool copy_file(const std::string& from, const std::string& to) {
    return file_copy(from.c_str(), to.c_str(), true);
}

int file_and_clear(FamilyFile& ff, std::string* message) {
    if (!file_cards(ff).is_ok()) {
        *message = "the cards could not be written (disk full?)";
        return 0;
    }
    desk_clear(ff);
    return 1;
}

// Numbers a card of the pair can still take: the free chain and the numbers
// above the highest.
int numbers_free(FamilyFile& ff) {
    int length = 0;
    if (!check_free_chain(ff, &length).is_ok()) length = 0;
    return ff.card_limit - ff.highest_number + length;
}

} // namespace

int gedcom_append(FamilyFile& ff, const ImportOptions* options, GedcomReport* report, std::string* message) {
    const std::string& name = options->name;
    std::string crd = name + ".CRD", key = name + ".KEY";
    if (name.empty() || name.find_first_of("/\\.: ") != std::string::npos ||
        int(name.size()) > DATA_FILE_NAME_MAX) {
        *message = "\"" + name + "\" is not a family file name";
        return GEDCOM_ERROR;
    }
    if (!fs_exists(crd.c_str())) {
        *message = crd + " does not exist: --append adds to an existing pair";
        return GEDCOM_ERROR;
    }
    // A program that has the pair open holds its lock.
    int probe = fs_open(crd.c_str(), FS_READ_ONLY);
    if (probe < 0) {
        *message = crd + ": " + fs_error_text(fs_last_error());
        return GEDCOM_ERROR;
    }
    bool in_use = fs_lock_shared(probe) != 0;
    fs_close(probe);
    if (in_use) {
        *message = name + " is in use by another program: close it there first; nothing was changed";
        return GEDCOM_ERROR;
    }
    EventTable table;
    Status table_read = pair_event_table(name.c_str(), &table);
    if (!table_read.is_ok()) {
        *message = table_read.message();
        return GEDCOM_ERROR;
    }
    ff.event_table = table;
    compute_event_layout(ff);

    GedcomFile file;
    PersonIndex index;
    int read = gedcom_read_persons(options->gedcom_path, &file, &index, report, message);
    if (read != GEDCOM_DONE) return read;
    ImportPlan plan;
    gedcom_plan_build(ff, &file, &index, {}, &plan, report);
    plan_number_cards(ff, &plan); // the records each card takes; the numbers come from the pool

    // The backup pair, before anything is opened for writing.
    if (!copy_file(crd, name + ".CR~") || (fs_exists(key.c_str()) && !copy_file(key, name + ".KE~"))) {
        *message = "the backup " + name + ".CR~ / " + name + ".KE~ cannot be written; nothing was changed";
        return GEDCOM_ERROR;
    }

    ff.filing_quietly = true;
    snprintf(ff.data_file_name, sizeof ff.data_file_name, "%s", name.c_str());
    if (!data_file_open(ff, ff.data_file_name).is_ok()) {
        *message = "cannot open " + name;
        return GEDCOM_ERROR;
    }
    ff.pair_is_open = true;
    if (plan.records > numbers_free(ff)) {
        // A 1.1 pair can be enlarged first; a 1.2 pair has no more room to give.
        bool may_enlarge = ff.file_version_minor == FILE_VERSION_MINOR;
        int room = numbers_free(ff); // of the open pair: closing it puts the limit back
        close_data_file_pair(ff);
        report->closing = "file refused: its " + std::to_string(plan.cards.size()) + " persons need " +
                          std::to_string(plan.records) + " card records and " + name + " has room for " +
                          std::to_string(room) + "; nothing was added" +
                          (may_enlarge ? " (kinfolio --enlarge " + name + " makes room for " +
                                             std::to_string(CARD_LIMIT_WIDE) + " cards)"
                                       : "");
        return GEDCOM_REFUSED;
    }
    // Indexed by the new cards too: every number the file may hold.
    std::vector<uint8_t> was_there(size_t(ff.card_limit) + 1, 0);
    for (int n = 1; n <= ff.highest_number; n++) {
        CardSummary summary;
        if (card_summary(ff, n, &summary) == 1) was_there[size_t(n)] = 1;
    }
    desk_clear(ff);

    // Round one: a blank card, and so a number, for every person.
    for (CardPlan& card : plan.cards) {
        DeskEntry* entry = nullptr;
        if (!card_load(ff, 0, &entry).is_ok()) {
            *message = "no card number for " + card.xref;
            close_data_file_pair(ff);
            return GEDCOM_ERROR;
        }
        card.number = card_number(&entry->card);
        ff.desk[ff.desk_count++] = entry;
        if (ff.desk_count >= APPEND_BATCH && !file_and_clear(ff, message)) return GEDCOM_ERROR;
    }
    if (!file_and_clear(ff, message)) return GEDCOM_ERROR;
    // Round two: every card filled.
    std::vector<uint16_t> added;
    for (const CardPlan& card : plan.cards) {
        DeskEntry* entry = desk_take(ff, card.number);
        Status filled = entry == nullptr ? Status(NOT_DONE) : gedcom_plan_fill_card(ff, entry, &card, &plan);
        if (!filled.is_ok()) {
            *message = filled.message().empty() ? "no room on the card of " + card.xref : filled.message();
            close_data_file_pair(ff);
            return GEDCOM_ERROR;
        }
        card_mark_changed(entry);
        int first_error = 0;
        for (int i = 0; i < card_name_count(&entry->card); i++)
            if (insert_name_keys(ff.key_index, card_name(&entry->card, i), card.number, &first_error) != 0) {
                *message = std::string("the index refused a name: ") + db_error_text(first_error);
                close_data_file_pair(ff);
                return GEDCOM_ERROR;
            }
        added.push_back(uint16_t(card.number));
        if (ff.desk_count >= APPEND_BATCH && !file_and_clear(ff, message)) return GEDCOM_ERROR;
    }
    if (!file_and_clear(ff, message)) return GEDCOM_ERROR;

    // The cards added that look like cards already there.
    std::vector<DuplicatePair> pairs = find_duplicates(duplicate_facts_of_file(ff), added);
    std::vector<std::string> lines;
    const int digits = card_number_digits(ff); // 4 in a 1.1 file, 5 in a 1.2 file
    for (const DuplicatePair& pair : pairs) {
        bool first_old = was_there[pair.first] != 0, second_old = was_there[pair.second] != 0;
        if (first_old == second_old) continue; // two new cards, or two old ones
        int fresh = first_old ? pair.second : pair.first, old = first_old ? pair.first : pair.second;
        char line[200];
        KinPerson a, b;
        if (DeskEntry* e = card_get(ff, fresh)) kin_person_from_card(&e->card, &a);
        if (DeskEntry* e = card_get(ff, old)) kin_person_from_card(&e->card, &b);
        snprintf(line, sizeof line, "  card %0*d %s may be card %0*d %s (score %d: %s)", digits, fresh,
                 kin_display_name(&a, true).c_str(), digits, old, kin_display_name(&b, true).c_str(), pair.score,
                 pair.reasons.c_str());
        lines.push_back(line);
    }
    close_data_file_pair(ff);
    if (ff.pair_is_open) {
        *message = "the pair could not be closed";
        return GEDCOM_ERROR;
    }
    report->notes.push_back("backup: " + name + ".CR~ and " + name + ".KE~");
    int lowest = ff.card_limit, highest = 0;
    for (uint16_t n : added) {
        lowest = std::min(lowest, int(n));
        highest = std::max(highest, int(n));
    }
    char numbers[40] = "";
    if (!added.empty())
        snprintf(numbers, sizeof numbers, " (cards %0*d to %0*d)", digits, lowest, digits, highest);
    std::string closing = std::to_string(plan.cards.size()) + " persons, " + std::to_string(plan.families) +
                          " families appended to " + name + numbers + ", " +
                          std::to_string(report_not_kept(report)) + " items not kept; " +
                          std::to_string(lines.size()) + (lines.size() == 1 ? " looks" : " look") +
                          " like cards already there" + (lines.empty() ? "" : ":");
    for (const std::string& line : lines) closing += "\n" + line;
    report->closing = closing;
    return GEDCOM_DONE;
}

} // namespace kinfolio
