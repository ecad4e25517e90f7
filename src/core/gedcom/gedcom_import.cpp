// A GEDCOM file into a new family file pair: read and decode the file, read
// its records, choose the persons (all of them, or those nearest to one),
// plan their cards, refuse a file the card file cannot number, and write the
// pair under a temporary name that is renamed only when it is complete. An
// existing pair is never touched.
#include "gedcom/gedcom.h"

#include <cstring>

#include "cards/cards.h"
#include "files/files.h"
#include "platform/platform.h"

namespace kinfolio {

constexpr int STEM_LIMIT = 41; // the temporary stem "~NAME" in a 44-byte name

std::string gedcom_list(const GedcomFile* file) {
    std::string out;
    for (const GedcomNode& record : file->records) {
        if (record.tag != "INDI") continue;
        const GedcomNode* name = gedcom_child(&record, "NAME");
        std::string text = name != nullptr ? name->value : "";
        for (char& c : text)
            if (c == '\n') c = ' ';
        std::string year;
        const GedcomNode* birt = gedcom_child(&record, "BIRT");
        const GedcomNode* date = birt != nullptr ? gedcom_child(birt, "DATE") : nullptr;
        if (date != nullptr) {
            int y = date_year(gedcom_date_read(date->value).date);
            if (y != 0) year = std::to_string(y);
        }
        out += record.xref + "\t" + text + "\t" + year + "\n";
    }
    return out;
}

// True when the stem is a plain name for a pair in the current folder.
static bool plain_stem(const std::string& name) {
    if (name.empty() || int(name.size()) > STEM_LIMIT) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '.' || c == ':' || c == ' ' || uint8_t(c) < 0x20) return false;
    return true;
}

static void remove_pair(const std::string& stem) {
    for (const char* ext : {".CRD", ".KEY"}) {
        std::string path = stem + ext;
        if (fs_exists(path.c_str())) fs_remove(path.c_str());
    }
}

// While it lives, a pair made is a scratch pair (no save journal) and nothing
// waits for the disk; both come back however the writing ends.
struct ScratchPairWriting {
    explicit ScratchPairWriting(FamilyFile& file) : ff(file) {
        fs_set_sync_to_disk(false);
        ff.pair_journal_scratch = true;
    }
    ~ScratchPairWriting() {
        ff.pair_journal_scratch = false;
        fs_set_sync_to_disk(true);
    }
    FamilyFile& ff;
    ScratchPairWriting(const ScratchPairWriting&) = delete;
    ScratchPairWriting& operator=(const ScratchPairWriting&) = delete;
};

// Puts both files of the pair `stem` on the disk. False when one fails.
static bool sync_pair(const std::string& stem) {
    for (const char* ext : {".CRD", ".KEY"}) {
        int handle = fs_open((stem + ext).c_str(), FS_READ_WRITE);
        bool synced = handle >= 0 && fs_sync(handle) == 0;
        if (handle >= 0) fs_close(handle);
        if (!synced) return false;
    }
    return true;
}

int gedcom_read_persons(const std::string& path, GedcomFile* file, PersonIndex* index, GedcomReport* report,
                        std::string* message, int person_limit) {
    int loaded = gedcom_load(path, file, report, message, person_limit);
    if (loaded == 0) return GEDCOM_ERROR;
    if (loaded < 0) {
        report->closing = "file refused: " + *message;
        return GEDCOM_REFUSED;
    }
    if (!file->has_head) {
        report->closing = "file refused: it does not begin with a GEDCOM header (0 HEAD)";
        return GEDCOM_REFUSED;
    }
    if (file->persons_over) { // every person takes a record at least
        report->closing = "file refused: its " + std::to_string(file->persons) + " persons need at least " +
                          std::to_string(file->persons) + " card records, and a card file " +
                          (person_limit == CARD_LIMIT ? "holds " : "holds at most ") +
                          std::to_string(person_limit) +
                          "; import the persons around one with --around XREF (and --max N)";
        return GEDCOM_REFUSED;
    }
    person_index_build(file, index, report);
    if (index->persons.empty()) {
        report->closing = "file refused: it holds no persons (INDI records)";
        return GEDCOM_REFUSED;
    }
    return GEDCOM_DONE;
}

int gedcom_import(FamilyFile& ff, const ImportOptions* options, GedcomReport* report, std::string* message) {
    const std::string& name = options->name;
    if (!plain_stem(name)) {
        *message = "\"" + name + "\" is not a family file name (a name of at most " +
                   std::to_string(STEM_LIMIT) + " characters, without folder or extension)";
        return GEDCOM_ERROR;
    }
    for (const char* ext : {".CRD", ".KEY"}) {
        std::string path = name + ext;
        if (fs_exists(path.c_str())) {
            *message = path + " already exists; it is not overwritten";
            return GEDCOM_ERROR;
        }
    }
    if (!options->like.empty()) {
        EventTable table;
        Status read = pair_event_table(options->like.c_str(), &table);
        if (!read.is_ok()) {
            *message = read.message();
            return GEDCOM_ERROR;
        }
        ff.event_table = table;
        compute_event_layout(ff);
    }
    // Without --format the tree may take a file of either version: the limit
    // is the larger one, and the version the smallest that holds the tree.
    const int limit = options->format_minor == FILE_VERSION_MINOR ? CARD_LIMIT : CARD_LIMIT_WIDE;
    // A file of more persons than the limit is refused while it is read,
    // unless only some of them are to be taken.
    bool whole = options->around.empty() && options->max_persons == 0;
    GedcomFile file;
    PersonIndex index;
    int read = gedcom_read_persons(options->gedcom_path, &file, &index, report, message, whole ? limit : 0);
    if (read != GEDCOM_DONE) return read;
    std::vector<int> chosen;
    if (!options->around.empty()) {
        GedcomReport scratch;
        ImportPlan everyone;
        gedcom_plan_build(ff, &file, &index, {}, &everyone, &scratch);
        AroundResult around = gedcom_around(ff, &index, &everyone, options->around, options->max_persons, limit);
        if (!around.found) {
            *message = "the file has no person " + options->around + " (kinged --list shows them)";
            return GEDCOM_ERROR;
        }
        chosen = around.chosen;
        if (around.trees.size() == 1) {
            report->notes.push_back(std::to_string(around.left_out) +
                                    " persons left out; the import stopped at distance " +
                                    std::to_string(around.distance) + " from " + options->around);
        } else {
            // Every tree taken, by the person it was taken from.
            std::string trees;
            for (size_t t = 0; t < around.trees.size(); t++) {
                const AroundTree& tree = around.trees[t];
                bool whole = t + 1 < around.trees.size() || around.whole_last;
                trees += (t == 0 ? "" : ", ") + index.persons[size_t(tree.start)]->xref + " (" +
                         std::to_string(tree.persons) + " persons" +
                         (whole ? ", the whole tree" : ", to distance " + std::to_string(tree.distance)) +
                         ")";
            }
            report->notes.push_back(std::to_string(around.left_out) + " persons left out; " +
                                    std::to_string(around.trees.size()) + " trees taken: " + trees);
        }
    } else if (options->max_persons > 0 && options->max_persons < int(index.persons.size())) {
        for (int i = 0; i < options->max_persons; i++) chosen.push_back(i);
        report->notes.push_back(std::to_string(int(index.persons.size()) - options->max_persons) +
                                " persons left out (--max)");
    }
    ImportPlan plan;
    gedcom_plan_build(ff, &file, &index, chosen, &plan, report);
    plan_number_cards(ff, &plan);
    // The plans hold all the cards take: the records go before the pair is written.
    index = PersonIndex();
    std::vector<GedcomNode>().swap(file.records);
    if (plan.records > limit) {
        report->closing = "file refused: its " + std::to_string(plan.cards.size()) + " persons need " +
                          std::to_string(plan.records) +
                          " card records (with the expansion records of long cards)"
                          ", and a card file " +
                          (limit == CARD_LIMIT ? "holds " : "holds at most ") + std::to_string(limit) +
                          "; import the persons around one with --around XREF (and --max N)";
        return GEDCOM_REFUSED;
    }
    int version_minor = options->format_minor != 0   ? options->format_minor
                        : plan.records <= CARD_LIMIT ? FILE_VERSION_MINOR
                                                     : FILE_VERSION_WIDE_MINOR;
    // A tree that fits makes the file every version opens, as imports always
    // have: only a 1.2 file, or a version asked for, takes a line of the report.
    if (options->format_minor != 0 || version_minor != FILE_VERSION_MINOR)
        report->notes.push_back(import_format_note(options->format_minor, version_minor, plan.records));
    std::string temp = "~" + name;
    remove_pair(temp); // what a broken-off import left
    gedcom_set_temp_pair(temp);
    // Under its temporary name the pair is nobody's yet (a broken-off import
    // leaves it to be removed), so its saves need neither a save journal nor
    // to wait for the disk one by one: both files reach the disk once, before
    // they take their names.
    bool written = false;
    {
        ScratchPairWriting scratch(ff);
        Status pair = gedcom_pair_write(ff, temp.c_str(), &plan, version_minor);
        written = pair.is_ok();
        if (!written) *message = pair.message();
    }
    gedcom_set_temp_pair("");
    if (written && !sync_pair(temp)) {
        *message = temp + ": " + fs_error_text(fs_last_error());
        written = false;
    }
    if (!written) {
        remove_pair(temp);
        return GEDCOM_ERROR;
    }
    std::string crd = name + ".CRD", key = name + ".KEY";
    if (fs_rename((temp + ".CRD").c_str(), crd.c_str()) != 0) {
        *message = crd + ": " + fs_error_text(fs_last_error());
        remove_pair(temp);
        return GEDCOM_ERROR;
    }
    if (fs_rename((temp + ".KEY").c_str(), key.c_str()) != 0) {
        *message = key + ": " + fs_error_text(fs_last_error());
        fs_rename(crd.c_str(), (temp + ".CRD").c_str());
        remove_pair(temp);
        return GEDCOM_ERROR;
    }
    fs_sync_directory(crd.c_str()); // the new names too
    report->closing = std::to_string(plan.cards.size()) + " persons, " + std::to_string(plan.families) +
                      " families imported, " + std::to_string(report_not_kept(report)) + " items not kept";
    return GEDCOM_DONE;
}

} // namespace kinfolio
