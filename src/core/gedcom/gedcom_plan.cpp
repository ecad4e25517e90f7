// From GEDCOM records to the cards that will hold them: one CardPlan per
// person, in the stored forms the program's own card form gives (names as
// «Surname,First Middle», texts in code page 437 cut to their fields), with
// every marriage and parent-child link on both cards and the link lists in
// the program's fixed order. What a card cannot hold goes into the report.
#include "gedcom/gedcom.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "cards/cards.h"
#include "link_rules/link_rules.h"

namespace kinfolio {

constexpr int AKA_ROOM = 68;              // bytes the card form leaves for the other names
constexpr int COMMENT_WIDTH = 75;         // the text editor's line on the card form
constexpr uint8_t WRAPPED_LINE_END = 138; // ends a comment line; no letter may take its byte
constexpr int CARD_TEXT_WIDTH[CARD_TEXT_COUNT] = {26, 25, 3, 12, 16, 12, 21, 25, 25};
constexpr int PLACE_WIDTH = 25;
constexpr int TEXT_EVENT_WIDTH = 26;

// GEDCOM event tags and the label beginnings of the file's events they go to.
struct EventTag {
    char tag[5];
    char labels[2][5]; // label prefixes, letter case ignored; "" = none
};
static constexpr EventTag EVENT_TAGS[] = {
    {"CHR", {"CHR", "BAPT"}}, {"BAPM", {"BAPT", "CHR"}}, {"BURI", {"BUR", ""}},  {"CREM", {"CREM", ""}},
    {"EMIG", {"EMIG", ""}},   {"IMMI", {"IMMI", ""}},    {"NATU", {"NATU", ""}}, {"CONF", {"CONF", ""}},
    {"GRAD", {"GRAD", ""}},   {"RETI", {"RETI", ""}},    {"PROB", {"PROB", ""}}, {"WILL", {"WILL", ""}},
    {"CENS", {"CENS", ""}},   {"ADOP", {"ADOP", ""}},    {"RELI", {"RELI", ""}}, {"EDUC", {"EDUC", ""}},
    {"TITL", {"TITL", ""}},   {"NATI", {"NATI", ""}},
};

static bool label_matches(const char* label, const char* prefix) {
    size_t n = strlen(prefix);
    if (strlen(label) < n) return false;
    for (size_t i = 0; i < n; i++)
        if (toupper(uint8_t(label[i])) != prefix[i]) return false;
    return true;
}

// The label of event i without its padding blanks.
static std::string event_label(FamilyFile& ff, int i) {
    std::string label(ff.event_table.defs[i].label, strnlen(ff.event_table.defs[i].label, EVENT_LABEL_SIZE));
    while (!label.empty() && label.back() == ' ') label.pop_back();
    return label;
}

// The event of the file's table a GEDCOM event tag (or an EVEN/FACT's TYPE) goes
// to, -1 when none. Birth and death are the table's own.
static int event_for_tag(FamilyFile& ff, const std::string& tag, const std::string& type) {
    int n = event_count(&ff.event_table);
    if (n > EVENT_LIMIT) n = EVENT_LIMIT;
    if (tag == "BIRT") return ff.birth_event;
    if (tag == "DEAT") return ff.death_event;
    if (tag == "EVEN" || tag == "FACT") {
        if (type.empty()) return -1;
        for (int i = 0; i < n; i++) {
            if (i == ff.marriage_event || i == ff.birth_event || i == ff.death_event) continue;
            std::string label = event_label(ff, i);
            if (!label.empty() && strcasecmp(label.c_str(), type.c_str()) == 0) return i;
        }
        return -1;
    }
    for (const EventTag& t : EVENT_TAGS) {
        if (tag != t.tag) continue;
        for (const char* prefix : t.labels) {
            if (prefix[0] == '\0') continue;
            for (int i = 0; i < n; i++) {
                if (i == ff.marriage_event || i == ff.birth_event || i == ff.death_event) continue;
                if (ff.event_offset[i] == EVENT_NOT_STORED) continue;
                if (label_matches(ff.event_table.defs[i].label, prefix)) return i;
            }
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// The persons and families of the file.

void person_index_build(const GedcomFile* file, PersonIndex* index, GedcomReport* report) {
    index->persons.clear();
    index->families.clear();
    std::unordered_map<std::string, int> seen;
    for (const GedcomNode& record : file->records) {
        const std::string& tag = record.tag;
        if (tag == "HEAD" || tag == "TRLR") continue;
        if (!record.xref.empty() && !seen.emplace(record.xref, record.line).second) {
            report_item(report, "a duplicate record id (the later record skipped)", record.line, true);
            continue;
        }
        if (tag == "INDI") {
            if (record.xref.empty()) {
                report_item(report, "an INDI without an id (skipped)", record.line, true);
                continue;
            }
            index->persons.push_back(&record);
        } else if (tag == "FAM") {
            index->families.push_back(&record);
        } else if (tag != "NOTE" && tag != "SNOTE" && tag != "SOUR" && tag != "OBJE" &&
                   tag != "REPO") {
            report_item(report, tag + " records", record.line, true); // SUBM, SUBN, REPO ...
        }
    }
}

// ---------------------------------------------------------------------------
// Building the plans.

namespace {

// The order of a card's kept lines: the order the export writes what they
// keep, so that an export read back gives the same comments.
enum KeptCategory {
    KEPT_NAME, // sub: the name's place
    KEPT_TITLE,
    KEPT_ID,
    KEPT_EVENT, // sub: event * 8 + (0 date, 1 place, 2 coordinates, 3 source)
    KEPT_OTHER, // events beyond the table, each followed by its sources
    KEPT_MEDIA,
    KEPT_SOURCE,   // citations of the person
    KEPT_RELATION, // by the parent's place on the card
    KEPT_FAMILY,   // by the spouse's place on the card, then sub
};

struct KeptEntry {
    int category;
    int sub;
    int other; // the spouse or parent (plan index) the line is about, -1 = none
    KeptLine line;
};

// What the builder shares while it works.
struct Builder {
    const GedcomFile* file;
    const PersonIndex* index;
    ImportPlan* plan;
    GedcomReport* report;
    std::unordered_map<std::string, int> person_of;           // INDI xref -> plan index
    std::unordered_map<std::string, int> in_file;             // INDI xref -> person index
    std::unordered_map<std::string, const GedcomNode*> notes; // NOTE xref -> record
    std::vector<std::vector<std::string>> paragraphs;         // free comments of each plan
    std::unordered_map<std::string, const GedcomNode*> sources; // SOUR xref -> record
    std::unordered_map<std::string, const GedcomNode*> objects; // OBJE xref -> record
    std::unordered_map<std::string, const GedcomNode*> repositories; // REPO xref -> record
    std::unordered_map<std::string, bool> cited;                // SOUR / OBJE / REPO records used
    std::unordered_map<std::string, bool> repository_reported;  // REPO records whose rest was reported
    std::vector<std::vector<KeptEntry>> kept;                   // kept lines of each plan
    std::vector<int> seen;                                      // ancestor walk: plan -> walk mark
    int walk = 0;
    std::vector<int> todo;      // the ancestor walk's persons still to see, going up
    std::vector<int> todo_down; // and going down
};

} // namespace

// Code page 437 of UTF-8 text, with letters that became their base letter reported.
static std::string card_text_of(Builder* b, const std::string& text, int line) {
    int replaced = 0;
    std::string out = utf8_to_cp437(text, &replaced);
    if (replaced > 0)
        report_item(b->report, "letters code page 437 lacks (written as their base letter)", line, false);
    return out;
}

// Cuts a text to a field of `width` bytes (width - 1 characters), reporting a cut.
static std::string fit(Builder* b, const std::string& text, int width, const char* what, int line) {
    if (int(text.size()) < width) return text;
    report_item(b->report, std::string(what) + " longer than the card holds (cut)", line, false);
    return text.substr(0, size_t(width - 1));
}

static std::string collapse_blanks(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n') {
            if (!out.empty() && out.back() != ' ') out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The stored form of a GEDCOM name: «Surname,First Middle», with the first
// name followed by one blank as the card form writes it, cut to 30
// characters (*cut set). A name with more than two slashes takes the text
// between the last two as the surname.
std::string gedcom_stored_name(const std::string& value, GedcomReport* report, int line, bool* cut) {
    std::string text = value;
    std::vector<size_t> slashes;
    for (size_t i = 0; i < text.size(); i++)
        if (text[i] == '/') slashes.push_back(i);
    std::string surname;
    std::string given;
    if (slashes.empty()) {
        given = text;
    } else if (slashes.size() == 1) {
        given = text.substr(0, slashes[0]);
        surname = text.substr(slashes[0] + 1);
    } else {
        if (slashes.size() > 2 && report != nullptr)
            report_item(report, "a NAME with more than two slashes", line, false);
        size_t open = slashes[slashes.size() - 2];
        size_t close = slashes.back();
        surname = text.substr(open + 1, close - open - 1);
        given = text.substr(0, open) + " " + text.substr(close + 1);
        for (char& c : given)
            if (c == '/') c = ' ';
    }
    int replaced = 0;
    surname = collapse_blanks(utf8_to_cp437(surname, &replaced));
    given = collapse_blanks(utf8_to_cp437(given, &replaced));
    if (replaced > 0 && report != nullptr)
        report_item(report, "letters code page 437 lacks (written as their base letter)", line, false);
    for (char& c : surname)
        if (c == ',') c = ' ';
    if (surname.empty()) {
        if (report != nullptr) report_item(report, "a NAME without a surname (surname \"?\")", line, false);
        surname = "?";
    }
    std::string stored = surname + ",";
    if (!given.empty()) {
        size_t blank = given.find(' ');
        if (blank == std::string::npos)
            stored += given + " ";
        else
            stored += given.substr(0, blank + 1) + given.substr(blank + 1);
    }
    *cut = int(stored.size()) > NAME_LIMIT;
    if (*cut) stored.resize(NAME_LIMIT);
    return stored;
}

static std::string stored_name(Builder* b, const GedcomNode* name, bool* cut, std::string* as_given) {
    std::string& text = *as_given;
    text = name->value;
    if (collapse_blanks(text).empty()) {
        const GedcomNode* givn = gedcom_child(name, "GIVN");
        const GedcomNode* surn = gedcom_child(name, "SURN");
        text = (givn ? givn->value : "") + " /" + (surn ? surn->value : "") + "/";
    }
    std::string stored = gedcom_stored_name(text, b->report, name->line, cut);
    if (*cut)
        report_item(b->report, "a NAME longer than 30 characters (cut, the whole name in the comments)",
                    name->line, false);
    return stored;
}

static void keep(Builder* b, int card, int category, int sub, int other, const KeptLine& line) {
    b->kept[size_t(card)].push_back({category, sub, other, line});
}

static KeptLine kept_line(const std::string& head, const std::string& value) {
    KeptLine line;
    line.head = head;
    line.value = value;
    return line;
}

static bool is_pointer(const std::string& v) {
    return v.size() > 2 && v.front() == '@' && v.back() == '@' && v.find(' ') == std::string::npos;
}

// A pointer whose record the file lacks, named in the report.
static void report_missing(Builder* b, const std::string& id, int line) {
    report_item(b->report, "a pointer to " + id + ", a record that does not exist", line, true);
}

// The name a kept line gives a person by: "First Middle Surname".
static std::string person_name(Builder* b, int card) {
    return kept_person_name(cp437_to_utf8(b->plan->cards[size_t(card)].names[0]));
}

// Notes the text of a date that the card holds only in part, or that has
// a phrase, as a kept line "WHAT date as given: TEXT".
static void keep_date_text(Builder* b, int card, int category, int sub, int other, const std::string& what,
                           const GedcomNode* date, const GedcomDate& read) {
    if (!read.why.empty()) {
        const char* how = read.exact       ? " (kept as written)"
                          : read.date != 0 ? " (the nearest date kept, the text in the comments)"
                                           : " (no date on the card, the text in the comments)";
        report_item(b->report, read.why + how, date->line, false);
    }
    const GedcomNode* phrase = gedcom_child(date, "PHRASE");
    for (const GedcomNode& part : date->children)
        if (part.tag != "PHRASE") report_item(b->report, "DATE." + part.tag, part.line, true);
    if (read.exact && phrase == nullptr) return;
    // A 5.5.1 phrase in brackets is kept as a GEDCOM 7 PHRASE is: beside the date.
    std::string text = date->value, said;
    if (phrase != nullptr)
        said = phrase->value;
    else
        gedcom_date_phrase(date->value, &text, &said);
    KeptLine line = kept_line(what + " date as given", text);
    kept_add(&line, "phrase", said);
    keep(b, card, category, sub, other, line);
}

// The text of a NOTE line: its own text, or the shared note it points to.
static std::string note_text(Builder* b, const GedcomNode* note);

// The repository a source record points to, as the parts of its citation's
// line: its name and address, and the source's call number there.
static void keep_repository(Builder* b, const GedcomNode* repo, bool first, KeptLine* line) {
    auto found = b->repositories.find(repo->value);
    if (found == b->repositories.end()) {
        if (first) report_missing(b, repo->value, repo->line);
        return;
    }
    b->cited[repo->value] = true;
    const GedcomNode* record = found->second;
    const GedcomNode* name = gedcom_child(record, "NAME");
    const GedcomNode* addr = gedcom_child(record, "ADDR");
    std::string named = name != nullptr ? collapse_blanks(name->value) : "";
    kept_add(line, "repository", named.empty() ? "(no name)" : name->value);
    if (addr != nullptr) kept_add(line, "repository address", addr->value);
    const GedcomNode* caln = gedcom_child(repo, "CALN");
    if (caln != nullptr) kept_add(line, "call number", caln->value);
    if (!first) return;
    for (const GedcomNode& part : repo->children)
        if (&part != caln) report_item(b->report, "SOUR.REPO." + part.tag, part.line, true);
    if (caln != nullptr)
        for (const GedcomNode& part : caln->children)
            report_item(b->report, "SOUR.REPO.CALN." + part.tag, part.line, true);
    if (b->repository_reported[repo->value]) return;
    b->repository_reported[repo->value] = true;
    for (const GedcomNode& part : record->children)
        if (&part != name && &part != addr) report_item(b->report, "REPO." + part.tag, part.line, true);
    if (addr != nullptr)
        for (const GedcomNode& part : addr->children)
            report_item(b->report, "REPO.ADDR." + part.tag, part.line, true);
}

// A citation as a kept line "Source (OF): TITLE; author ...; page ...".
// False when it points to a source the file lacks.
static bool citation(Builder* b, const GedcomNode* sour, const std::string& of, const std::string& path,
                     KeptLine* line) {
    *line = kept_line(of.empty() ? "Source" : "Source (" + of + ")", "");
    const std::string& v = sour->value;
    if (is_pointer(v)) {
        auto found = b->sources.find(v);
        if (found == b->sources.end()) {
            report_missing(b, v, sour->line);
            return false;
        }
        const GedcomNode* record = found->second;
        bool first = !b->cited[v];
        b->cited[v] = true;
        const GedcomNode* titl = gedcom_child(record, "TITL");
        const GedcomNode* abbr = gedcom_child(record, "ABBR");
        line->value = titl != nullptr ? titl->value : abbr != nullptr ? abbr->value : "";
        const GedcomNode* auth = gedcom_child(record, "AUTH");
        const GedcomNode* publ = gedcom_child(record, "PUBL");
        if (auth != nullptr) kept_add(line, "author", auth->value);
        if (publ != nullptr) kept_add(line, "published", publ->value);
        // The source's own text, its note and the repository that holds it:
        // the first of each, in the order the export writes them.
        const GedcomNode *text = nullptr, *note = nullptr, *repo = nullptr;
        for (const GedcomNode& part : record->children) {
            bool taken = false;
            if (part.tag == "TEXT" && text == nullptr) {
                text = &part, taken = true;
            } else if ((part.tag == "NOTE" || part.tag == "SNOTE") && note == nullptr) {
                note = &part, taken = true;
            } else if (part.tag == "REPO" && repo == nullptr && is_pointer(part.value)) {
                repo = &part, taken = true;
            }
            if (first && !taken && part.tag != "TITL" && part.tag != "AUTH" && part.tag != "PUBL" &&
                !(part.tag == "ABBR" && titl == nullptr))
                report_item(b->report, "SOUR." + part.tag, part.line, true);
        }
        if (text != nullptr) kept_add(line, "source text", text->value);
        if (note != nullptr) kept_add(line, "source note", note_text(b, note));
        if (repo != nullptr) keep_repository(b, repo, first, line);
    } else {
        line->value = v;
    }
    if (collapse_blanks(line->value).empty()) line->value = "(no title)";
    // The parts in the order the export writes them, whatever the file's order.
    std::string page, date, text, quality, note;
    auto join = [](std::string* into, const std::string& more) {
        *into += (into->empty() ? "" : " ") + more;
    };
    for (const GedcomNode& part : sour->children) {
        if (part.tag == "PAGE") {
            join(&page, part.value);
        } else if (part.tag == "TEXT") {
            join(&text, part.value);
        } else if (part.tag == "DATA") {
            for (const GedcomNode& data : part.children) {
                if (data.tag == "TEXT")
                    join(&text, data.value);
                else if (data.tag == "DATE")
                    join(&date, data.value);
                else
                    report_item(b->report, path + ".SOUR.DATA." + data.tag, data.line, true);
            }
        } else if (part.tag == "NOTE" || part.tag == "SNOTE") {
            join(&note, note_text(b, &part));
        } else if (part.tag == "QUAY") {
            join(&quality, part.value);
        } else {
            report_item(b->report, path + ".SOUR." + part.tag, part.line, true);
        }
    }
    kept_add(line, "page", page);
    kept_add(line, "date", date);
    kept_add(line, "text", text);
    kept_add(line, "quality", quality);
    kept_add(line, "note", note);
    return true;
}

// The citations under a node, each kept after the lines kept so far.
static void keep_citations(Builder* b, int card, int category, int sub, int other, const GedcomNode* node,
                           const std::string& of, const std::string& path) {
    for (const GedcomNode& child : node->children) {
        if (child.tag != "SOUR") continue;
        KeptLine line;
        if (citation(b, &child, of, path, &line)) keep(b, card, category, sub, other, line);
    }
}

// A note of an event or a family as a kept line "Note (OF): TEXT", its line breaks kept.
static void keep_note(Builder* b, int card, int category, int sub, int other, const GedcomNode* note,
                      const std::string& of, const std::string& path) {
    for (const GedcomNode& part : note->children)
        report_item(b->report, path + "." + note->tag + "." + part.tag, part.line, true);
    std::string text = note_text(b, note);
    if (!text.empty()) keep(b, card, category, sub, other, kept_line(NOTE_HEAD_BEGINS + of + ")", text));
}

// The notes under a node, each kept after the lines kept so far.
static void keep_notes(Builder* b, int card, int category, int sub, int other, const GedcomNode* node,
                       const std::string& of, const std::string& path) {
    for (const GedcomNode& child : node->children)
        if (child.tag == "NOTE" || child.tag == "SNOTE")
            keep_note(b, card, category, sub, other, &child, of, path);
}

// A place: the text the card holds, the whole text and the coordinates kept
// when the card cannot hold them.
static std::string take_place(Builder* b, int card, int category, int sub, int other, const std::string& what,
                              const GedcomNode* plac, int width, const std::string& path) {
    std::string whole = collapse_blanks(plac->value);
    std::string text = card_text_of(b, whole, plac->line);
    if (int(text.size()) >= width) {
        report_item(b->report, "a place longer than the card holds (cut, the whole text in the comments)",
                    plac->line, false);
        text.resize(size_t(width - 1));
        keep(b, card, category, sub, other, kept_line(what + " place as given", whole));
    }
    for (const GedcomNode& part : plac->children) {
        if (part.tag == "MAP") {
            const GedcomNode* lati = gedcom_child(&part, "LATI");
            const GedcomNode* lon = gedcom_child(&part, "LONG");
            keep(b, card, category, sub + 1, other,
                 kept_line(what + " coordinates", (lati ? lati->value : "") + " " + (lon ? lon->value : "")));
        } else {
            report_item(b->report, path + ".PLAC." + part.tag, part.line, true);
        }
    }
    return text;
}

// The date and place of an event node into an event of the plan.
static void take_event(FamilyFile& ff, Builder* b, int card, int event, const GedcomNode* node,
                       const std::string& path) {
    CardPlan* plan = &b->plan->cards[size_t(card)];
    PlanEvent e = {event, 0, ""};
    std::string label = event_label(ff, event);
    if (ff.event_table.defs[event].type == EVENT_TEXT) {
        std::string text = node->value;
        if (text == "Y") text.clear();
        e.place = fit(b, card_text_of(b, collapse_blanks(text), node->line), TEXT_EVENT_WIDTH, "a text",
                      node->line);
    }
    int sub = event * 8;
    for (const GedcomNode& child : node->children) {
        if (child.tag == "DATE" && ff.event_table.defs[event].type != EVENT_TEXT) {
            GedcomDate read = gedcom_date_read(child.value);
            e.date = read.date;
            keep_date_text(b, card, KEPT_EVENT, sub, -1, label, &child, read);
        } else if (child.tag == "PLAC" && ff.event_table.defs[event].type != EVENT_TEXT) {
            e.place = take_place(b, card, KEPT_EVENT, sub + 1, -1, label, &child, PLACE_WIDTH, path);
        } else if (child.tag == "SOUR" || child.tag == "NOTE" || child.tag == "SNOTE") {
            continue;
        } else if (child.tag != "TYPE") {
            report_item(b->report, path + "." + child.tag, child.line, true);
        }
    }
    keep_citations(b, card, KEPT_EVENT, sub + 3, -1, node, label, path);
    keep_notes(b, card, KEPT_EVENT, sub + 4, -1, node, label, path);
    plan->events.push_back(e);
}

// Words for the events a kept "Event" line names, by their GEDCOM tag.
struct EventWord {
    char tag[5];
    char word[23];
};
static constexpr EventWord EVENT_WORDS[] = {
    {"RESI", "Residence"},
    {"OCCU", "Occupation"},
    {"CENS", "Census"},
    {"EMIG", "Emigration"},
    {"IMMI", "Immigration"},
    {"NATU", "Naturalisation"},
    {"GRAD", "Graduation"},
    {"RETI", "Retirement"},
    {"PROB", "Probate"},
    {"WILL", "Will"},
    {"ADOP", "Adoption"},
    {"BAPM", "Baptism"},
    {"CHR", "Christening"},
    {"BURI", "Burial"},
    {"CREM", "Cremation"},
    {"CONF", "Confirmation"},
    {"FCOM", "First communion"},
    {"ORDN", "Ordination"},
    {"BARM", "Bar mitzvah"},
    {"BASM", "Bat mitzvah"},
    {"BLES", "Blessing"},
    {"CHRA", "Adult christening"},
    {"EDUC", "Education"},
    {"RELI", "Religion"},
    {"NATI", "Nationality"},
    {"CAST", "Caste"},
    {"DSCR", "Description"},
    {"IDNO", "Id number"},
    {"NCHI", "Children"},
    {"NMR", "Marriages"},
    {"PROP", "Property"},
    {"SSN", "Social security number"},
    {"TITL", "Title"},
    {"BIRT", "Birth"},
    {"DEAT", "Death"},
    {"ENGA", "Engagement"},
    {"MARB", "Marriage banns"},
    {"MARC", "Marriage contract"},
    {"MARL", "Marriage licence"},
    {"MARS", "Marriage settlement"},
    {"DIVF", "Divorce filed"},
    {"MARR", "Marriage"},
    {"DIV", "Divorce"},
    {"ANUL", "Annulment"},
};

const char* gedcom_event_word(const std::string& tag) {
    for (const EventWord& w : EVENT_WORDS)
        if (tag == w.tag) return w.word;
    return nullptr;
}

const char* gedcom_event_tag(const std::string& word) {
    for (const EventWord& w : EVENT_WORDS)
        if (strcasecmp(word.c_str(), w.word) == 0) return w.tag;
    return nullptr;
}

// An event the card has no place for as a kept "Event" line (with the
// partner's name for a family's), followed by its citations.
static void keep_event_line(Builder* b, int card, int category, int sub, int other, const GedcomNode* node,
                            const std::string& with, const std::string& path) {
    const GedcomNode* type = gedcom_child(node, "TYPE");
    const char* word = gedcom_event_word(node->tag);
    bool own = node->tag == "EVEN" || node->tag == "FACT" || word == nullptr;
    std::string name =
        own ? (type != nullptr && !collapse_blanks(type->value).empty() ? collapse_blanks(type->value)
                                                                        : std::string("Event"))
            : std::string(word);
    KeptLine line = kept_line("Event", name);
    kept_add(&line, "with", with);
    if (node->value != "Y") kept_add(&line, "text", node->value);
    if (type != nullptr && !own) kept_add(&line, "type", type->value);
    // The parts in the order the export writes them.
    const GedcomNode* date = gedcom_child(node, "DATE");
    const GedcomNode* plac = gedcom_child(node, "PLAC");
    if (date != nullptr) {
        std::string text = date->value, said;
        const GedcomNode* phrase = gedcom_child(date, "PHRASE");
        if (phrase != nullptr)
            said = phrase->value;
        else
            gedcom_date_phrase(date->value, &text, &said);
        kept_add(&line, "date", text);
        kept_add(&line, "phrase", said);
    }
    if (plac != nullptr) {
        kept_add(&line, "place", plac->value);
        const GedcomNode* map = gedcom_child(plac, "MAP");
        if (map != nullptr) {
            const GedcomNode* lati = gedcom_child(map, "LATI");
            const GedcomNode* lon = gedcom_child(map, "LONG");
            kept_add(&line, "where", (lati ? lati->value : "") + " " + (lon ? lon->value : ""));
        }
    }
    std::string note;
    for (const GedcomNode& child : node->children) {
        if ((child.tag == "DATE" && &child == date) || (child.tag == "PLAC" && &child == plac)) continue;
        if (child.tag == "NOTE" || child.tag == "SNOTE")
            note += (note.empty() ? "" : " ") + note_text(b, &child);
        else if (child.tag != "TYPE" && child.tag != "SOUR")
            report_item(b->report, path + "." + child.tag, child.line, true);
    }
    kept_add(&line, "note", note);
    keep(b, card, category, sub, other, line);
    keep_citations(b, card, category, sub, other, node, with.empty() ? name : name + " with " + with, path);
}

// An id of the person ("Id: REFN 923; type user").
static bool is_id_tag(const std::string& tag) {
    if (tag == "REFN" || tag == "RIN" || tag == "AFN" || tag == "UID" || tag == "EXID" || tag == "FSID")
        return true;
    return tag.size() > 3 && tag[0] == '_' && tag.compare(tag.size() - 2, 2, "ID") == 0;
}

static KeptLine id_line(Builder* b, const GedcomNode* node, const std::string& with,
                        const std::string& path) {
    KeptLine line = kept_line("Id", node->tag + " " + node->value);
    kept_add(&line, "with", with);
    for (const GedcomNode& part : node->children) {
        if (part.tag == "TYPE")
            kept_add(&line, "type", part.value);
        else
            report_item(b->report, path + "." + node->tag + "." + part.tag, part.line, true);
    }
    return line;
}

// A media link ("Media: photos/ann.jpg; title Ann at ten; form jpg").
static void keep_media(Builder* b, int card, const GedcomNode* obje) {
    const GedcomNode* record = obje;
    if (is_pointer(obje->value)) {
        auto found = b->objects.find(obje->value);
        if (found == b->objects.end()) {
            report_missing(b, obje->value, obje->line);
            return;
        }
        record = found->second;
        b->cited[obje->value] = true;
    }
    const GedcomNode* file = gedcom_child(record, "FILE");
    KeptLine line = kept_line("Media", file != nullptr ? file->value : "");
    const GedcomNode* titl = gedcom_child(record, "TITL");
    if (titl == nullptr && file != nullptr) titl = gedcom_child(file, "TITL");
    const GedcomNode* form = gedcom_child(record, "FORM");
    if (form == nullptr && file != nullptr) form = gedcom_child(file, "FORM");
    if (titl != nullptr) kept_add(&line, "title", titl->value);
    if (form != nullptr) kept_add(&line, "form", form->value);
    bool first_file = true;
    for (const GedcomNode& part : record->children) {
        if (part.tag == "FILE" && first_file) {
            first_file = false;
            for (const GedcomNode& f : part.children)
                if (f.tag != "TITL" && f.tag != "FORM")
                    report_item(b->report, "OBJE.FILE." + f.tag, f.line, true);
        } else if (part.tag != "TITL" && part.tag != "FORM") {
            report_item(b->report, "OBJE." + part.tag, part.line, true);
        }
    }
    if (line.value.empty()) {
        report_item(b->report, "OBJE without a FILE", obje->line, true);
        return;
    }
    keep(b, card, KEPT_MEDIA, 0, -1, line);
}

// The text of a NOTE line: its own text, or the shared note it points to.
static std::string note_text(Builder* b, const GedcomNode* note) {
    const std::string& v = note->value;
    if (v.size() > 2 && v.front() == '@' && v.back() == '@') {
        auto found = b->notes.find(v);
        if (found == b->notes.end()) {
            report_missing(b, v, note->line);
            return "";
        }
        return found->second->value;
    }
    return v;
}

// The address parts of an ADDR node (under RESI or the INDI itself).
static void take_address(Builder* b, CardPlan* plan, const GedcomNode* addr, const std::string& path) {
    std::string first_line = addr->value.substr(0, addr->value.find('\n'));
    std::string street = first_line;
    for (const GedcomNode& part : addr->children) {
        CardText field = CARD_TEXT_COUNT;
        if (part.tag == "ADR1" && street.empty())
            street = part.value;
        else if (part.tag == "ADR1" || part.tag == "ADR2" || part.tag == "ADR3")
            report_item(b->report, path + ".ADDR." + part.tag, part.line, true);
        else if (part.tag == "CITY")
            field = CARD_CITY;
        else if (part.tag == "STAE")
            field = CARD_STATE;
        else if (part.tag == "POST")
            field = CARD_ZIP;
        else if (part.tag == "_CNTY")
            field = CARD_COUNTY;
        else
            report_item(b->report, path + ".ADDR." + part.tag, part.line, true);
        if (field == CARD_TEXT_COUNT) continue;
        std::string text = card_text_of(b, collapse_blanks(part.value), part.line);
        plan->texts[field] = fit(b, text, CARD_TEXT_WIDTH[field], "an address part", part.line);
    }
    if (addr->value.find('\n') != std::string::npos && addr->children.empty())
        report_item(b->report, "address lines after the first", addr->line, true);
    if (!street.empty())
        plan->texts[CARD_STREET] = fit(b, card_text_of(b, collapse_blanks(street), addr->line),
                                       CARD_TEXT_WIDTH[CARD_STREET], "an address part", addr->line);
}

static void take_phone(Builder* b, CardPlan* plan, const GedcomNode* phon) {
    plan->texts[CARD_PHONE] = fit(b, card_text_of(b, collapse_blanks(phon->value), phon->line),
                                  CARD_TEXT_WIDTH[CARD_PHONE], "a phone number", phon->line);
}

// True when a node says that its event did not happen ("DEAT N").
static bool says_no(const GedcomNode* node) {
    return collapse_blanks(node->value) == "N";
}

// The parts of a NAME the card has no field for, as parts of its "Name as
// given" line: prefix, surname prefix, suffix, nickname, married name and
// the name's type (a word of GEDCOM's list in small letters, an OTHER by its
// phrase). The given name and surname are the card's own, kept as parts only
// where they differ from what the NAME says.
struct NamePart {
    char tag[7];
    char key[15];
};
static constexpr NamePart NAME_PARTS[] = {
    {"GIVN", "given"},          {"SURN", "surname"}, {"TYPE", "type"},     {"NPFX", "prefix"},
    {"SPFX", "surname prefix"}, {"NSFX", "suffix"},  {"NICK", "nickname"}, {"_MARNM", "married name"}};
static constexpr char NAME_TYPES[][13] = {"aka", "birth", "immigrant", "maiden", "married", "professional"};

// The parts of a NAME a "Name as given" line keeps, its notes among them;
// the name's citations go to *sources, to be kept after that line.
static void name_parts(Builder* b, const GedcomNode* name, KeptLine* line, std::vector<KeptLine>* sources) {
    // What the NAME says: the given name before the first slash, the surname up to the next.
    const std::string& value = name->value;
    size_t open = value.find('/');
    size_t close = open == std::string::npos ? open : value.find('/', open + 1);
    std::string given = collapse_blanks(value.substr(0, open));
    std::string surname =
        open == std::string::npos
            ? ""
            : collapse_blanks(value.substr(open + 1, close == std::string::npos ? close : close - open - 1));
    for (const GedcomNode& part : name->children) {
        if ((part.tag == "GIVN" || part.tag == "SURN") && collapse_blanks(value).empty()) continue;
        if ((part.tag == "GIVN" || part.tag == "SURN") &&
            collapse_blanks(part.value) == (part.tag == "GIVN" ? given : surname)) {
            report_item(b->report, "INDI.NAME." + part.tag + " that says what the NAME says (left out)",
                        part.line, false);
            continue;
        }
        if (part.tag == "NOTE" || part.tag == "SNOTE") {
            std::string text = note_text(b, &part);
            if (!text.empty()) line->parts.push_back({"note", text});
            for (const GedcomNode& more : part.children)
                report_item(b->report, "INDI.NAME." + part.tag + "." + more.tag, more.line, true);
            continue;
        }
        if (part.tag == "SOUR") {
            KeptLine cited;
            if (citation(b, &part, "Name", "INDI.NAME", &cited)) sources->push_back(cited);
            continue;
        }
        const char* key = nullptr;
        for (const NamePart& p : NAME_PARTS)
            if (part.tag == p.tag) key = p.key;
        if (key == nullptr) {
            report_item(b->report, "INDI.NAME." + part.tag, part.line, true);
            continue;
        }
        std::string text = collapse_blanks(part.value);
        const GedcomNode* phrase = gedcom_child(&part, "PHRASE");
        if (part.tag == "TYPE") {
            for (const char* word : NAME_TYPES)
                if (strcasecmp(text.c_str(), word) == 0) text = word;
            if (phrase != nullptr && strcasecmp(text.c_str(), "OTHER") == 0)
                text = collapse_blanks(phrase->value);
        }
        for (const GedcomNode& more : part.children)
            if (!(part.tag == "TYPE" && &more == phrase))
                report_item(b->report, "INDI.NAME." + part.tag + "." + more.tag, more.line, true);
        kept_add(line, key, text);
    }
}

// One person's card from its INDI record.
static void build_person(FamilyFile& ff, Builder* b, int card, const GedcomNode* indi) {
    CardPlan* plan = &b->plan->cards[size_t(card)];
    plan->xref = indi->xref;
    plan->line = indi->line;
    plan->sex = SEX_NOT_GIVEN;
    int aka_bytes = 0;
    bool have_sex = false, have_occupation = false, have_residence = false;
    for (const GedcomNode& child : indi->children) {
        const std::string& tag = child.tag;
        if (tag == "NAME") {
            bool cut = false;
            KeptLine as_given = kept_line("Name as given", "");
            std::string name = stored_name(b, &child, &cut, &as_given.value);
            std::vector<KeptLine> sources;
            name_parts(b, &child, &as_given, &sources);
            int place = int(plan->names.size());
            if (plan->names.empty()) {
                plan->names.push_back(name);
            } else if (aka_bytes + int(name.size()) + 1 <= AKA_ROOM &&
                       int(plan->names.size()) < NAME_CHOICE_LIMIT) {
                plan->names.push_back(name);
                aka_bytes += int(name.size()) + 1;
            } else {
                report_item(b->report, "a further NAME the card has no room for (kept in the comments)",
                            child.line, false);
                cut = true;
                place = NAME_CHOICE_LIMIT;
            }
            if (cut || !as_given.parts.empty() || !sources.empty()) keep(b, card, KEPT_NAME, place, -1, as_given);
            for (const KeptLine& cited : sources) keep(b, card, KEPT_NAME, place, -1, cited);
        } else if (tag == "SEX") {
            if (have_sex) {
                report_item(b->report, "a second SEX (not kept)", child.line, true);
                continue;
            }
            have_sex = true;
            std::string v = collapse_blanks(child.value);
            for (char& c : v) c = char(toupper(uint8_t(c)));
            if (v == "M")
                plan->sex = SEX_MALE;
            else if (v == "F")
                plan->sex = SEX_FEMALE;
            else if (v == "U")
                plan->sex = SEX_UNKNOWN;
            else {
                plan->sex = SEX_UNKNOWN;
                report_item(b->report, "a SEX other than M, F or U (kept as U)", child.line, false);
            }
        } else if (tag == "OCCU" && !have_occupation) {
            have_occupation = true;
            // An occupation too long for its field, or with a date, a place or a
            // source, is also kept whole as an event.
            std::string text = card_text_of(b, collapse_blanks(child.value), child.line);
            bool whole = !child.children.empty() || int(text.size()) >= CARD_TEXT_WIDTH[CARD_OCCUPATION];
            if (int(text.size()) >= CARD_TEXT_WIDTH[CARD_OCCUPATION]) {
                report_item(b->report,
                            "an occupation longer than the card holds (cut, the whole text in the comments)",
                            child.line, false);
                text.resize(size_t(CARD_TEXT_WIDTH[CARD_OCCUPATION] - 1));
            }
            plan->texts[CARD_OCCUPATION] = text;
            if (whole) keep_event_line(b, card, KEPT_OTHER, 0, -1, &child, "", "INDI.OCCU");
        } else if (tag == "RESI" && have_residence) {
            keep_event_line(b, card, KEPT_OTHER, 0, -1, &child, "", "INDI.RESI");
        } else if (tag == "RESI" || tag == "ADDR" || tag == "PHON") {
            if (tag == "ADDR") take_address(b, plan, &child, "INDI");
            if (tag == "PHON") take_phone(b, plan, &child);
            if (tag != "RESI") continue;
            have_residence = true;
            bool event_parts = false;
            for (const GedcomNode& part : child.children) {
                if (part.tag == "ADDR")
                    take_address(b, plan, &part, "INDI.RESI");
                else if (part.tag == "PHON")
                    take_phone(b, plan, &part);
                else
                    event_parts = true;
            }
            // A residence with a date or a place is kept as an event as well as an address.
            if (event_parts) {
                GedcomNode event = child;
                event.children.clear();
                for (const GedcomNode& part : child.children)
                    if (part.tag != "ADDR" && part.tag != "PHON") event.children.push_back(part);
                keep_event_line(b, card, KEPT_OTHER, 0, -1, &event, "", "INDI.RESI");
            }
        } else if (tag == "NOTE" || tag == "SNOTE") {
            std::string text = note_text(b, &child);
            if (!text.empty()) b->paragraphs[size_t(card)].push_back(text);
            for (const GedcomNode& part : child.children)
                report_item(b->report, "INDI.NOTE." + part.tag, part.line, true);
        } else if (tag == "FAMC" || tag == "FAMS") {
            continue; // read from the families
        } else if (tag == "SOUR") {
            KeptLine line;
            if (citation(b, &child, "", "INDI", &line)) keep(b, card, KEPT_SOURCE, 0, -1, line);
        } else if (tag == "OBJE") {
            keep_media(b, card, &child);
        } else if (is_id_tag(tag)) {
            keep(b, card, KEPT_ID, 0, -1, id_line(b, &child, "", "INDI"));
        } else if ((tag == "BIRT" || tag == "DEAT" || tag == "CHR" || tag == "BURI" || tag == "CREM") &&
                   says_no(&child) && child.children.empty()) {
            report_item(b->report, "a " + tag + " N (the event did not happen: none made)", child.line,
                        false);
        } else {
            const GedcomNode* type = gedcom_child(&child, "TYPE");
            int event = event_for_tag(ff, tag, type != nullptr ? collapse_blanks(type->value) : "");
            bool taken = false;
            for (const PlanEvent& e : plan->events) taken = taken || e.event == event;
            if (event >= 0 && !taken)
                take_event(ff, b, card, event, &child, "INDI." + tag);
            else if (tag == "TITL" && child.children.empty())
                keep(b, card, KEPT_TITLE, 0, -1, kept_line("Title", child.value));
            else if (tag == "EVEN" || tag == "FACT" || gedcom_event_word(tag) != nullptr)
                keep_event_line(b, card, KEPT_OTHER, 0, -1, &child, "", "INDI." + tag);
            else
                report_item(b->report, "INDI." + tag, child.line, true);
        }
    }
    if (plan->names.empty()) {
        std::string id = indi->xref.substr(1, indi->xref.size() - 2);
        std::string placeholder = "?,no name " + id;
        // Cut after the conversion to card text too: a letter the card spells
        // out in several (a (c) for a copyright sign) can lengthen the id.
        std::string name = card_text_of(b, placeholder, indi->line);
        if (name.size() > size_t(NAME_LIMIT)) name.resize(NAME_LIMIT);
        plan->names.push_back(name);
        report_item(b->report, "a person without a NAME (named \"?,no name ID\")", indi->line, false);
    }
}

// The relation of a child to one parent of a family: the _FREL (father) or
// _MREL (mother) of its CHIL line, else the PEDI of its FAMC line for that
// family. A relation the card holds only as Other keeps its word in *given.
static int relation_word(const std::string& word, std::string* given) {
    std::string v = collapse_blanks(word);
    for (char& c : v) c = char(tolower(uint8_t(c)));
    if (v.empty() || v == "birth" || v == "natural" || v == "biological") return 0;
    if (v == "adopted") return 1;
    if (v == "step" || v == "stepchild") return 2;
    *given = v; // a word of the file's list: written "Foster", whatever its letter case
    if (!given->empty()) (*given)[0] = char(toupper(uint8_t((*given)[0])));
    return 3;
}

static int relation_in(const GedcomNode* child, const GedcomNode* chil, const std::string& family, int role,
                       std::string* given) {
    given->clear();
    const GedcomNode* rel = gedcom_child(chil, role == 0 ? "_FREL" : "_MREL");
    if (rel != nullptr) return relation_word(rel->value, given);
    for (const GedcomNode& famc : child->children) {
        if (famc.tag != "FAMC" || famc.value != family) continue;
        const GedcomNode* pedi = gedcom_child(&famc, "PEDI");
        const GedcomNode* step = gedcom_child(&famc, "_PEDI");
        if (step != nullptr && strcasecmp(step->value.c_str(), "step") == 0) return 2;
        if (pedi == nullptr) return 0;
        const GedcomNode* phrase = gedcom_child(pedi, "PHRASE");
        if (phrase != nullptr && strcasecmp(collapse_blanks(phrase->value).c_str(), "step") == 0) return 2;
        int relation = relation_word(pedi->value, given);
        if (phrase != nullptr) {
            *given = collapse_blanks(phrase->value);
            relation = 3;
        }
        return relation;
    }
    return 0;
}

// True when `ancestor` is `person` or one of their ancestors in the links made so far.
// Two walks go by turns, one up from `person` through the parents and one down
// from `ancestor` through the children, and the answer is found by whichever
// ends first: a walk that meets the other end (or a person the other walk has
// seen) proves the line, a walk that runs out of persons disproves it. Each
// question so costs the smaller of the two sides, which keeps a file that
// builds a long line generation by generation, in either order, from asking
// the whole line again at every link.
static bool is_ancestor(Builder* b, int ancestor, int person) {
    if (ancestor == person) return true;
    b->walk++;
    const int up_mark = 2 * b->walk, down_mark = 2 * b->walk + 1;
    std::vector<int>& up = b->todo;
    std::vector<int>& down = b->todo_down;
    up.assign(1, person);
    down.assign(1, ancestor);
    b->seen[size_t(person)] = up_mark;
    b->seen[size_t(ancestor)] = down_mark;
    const std::vector<CardPlan>& cards = b->plan->cards;
    while (!up.empty() && !down.empty()) {
        int p = up.back();
        up.pop_back();
        for (const PlanKin& k : cards[size_t(p)].parents) {
            int& mark = b->seen[size_t(k.other)];
            if (mark == down_mark) return true;
            if (mark == up_mark) continue;
            mark = up_mark;
            up.push_back(k.other);
        }
        int d = down.back();
        down.pop_back();
        for (const PlanKin& k : cards[size_t(d)].children) {
            int& mark = b->seen[size_t(k.other)];
            if (mark == up_mark) return true;
            if (mark == down_mark) continue;
            mark = down_mark;
            down.push_back(k.other);
        }
    }
    return false;
}

static bool has_spouse(const CardPlan* plan, int other) {
    for (const PlanSpouse& s : plan->spouses)
        if (s.other == other) return true;
    return false;
}
static bool has_kin(const std::vector<PlanKin>& list, int other) {
    for (const PlanKin& k : list)
        if (k.other == other) return true;
    return false;
}

// The person a pointer names: its plan index, -1 when not imported, -2 when
// the file has no such person.
static int person_at(Builder* b, const GedcomNode* pointer) {
    auto found = b->person_of.find(pointer->value);
    if (found != b->person_of.end()) return found->second;
    if (b->in_file.count(pointer->value) != 0) return -1;
    report_missing(b, pointer->value, pointer->line);
    return -2;
}

static PackedDate plan_date(const CardPlan* plan, int event) {
    for (const PlanEvent& e : plan->events)
        if (e.event == event) return e.date;
    return 0;
}

// The links of one FAM record, made in the order of its lines; what the
// family holds beyond them goes into the kept lines of the first partner.
static void build_family(Builder* b, const GedcomNode* fam) {
    std::vector<CardPlan>& cards = b->plan->cards;
    // A family none of whose members is imported is no part of this import.
    bool belongs = false, in_file = false;
    for (const GedcomNode& child : fam->children) {
        if (child.tag != "HUSB" && child.tag != "WIFE" && child.tag != "CHIL") continue;
        belongs = belongs || b->person_of.count(child.value) != 0;
        in_file = in_file || b->in_file.count(child.value) != 0;
    }
    if (!belongs && in_file) return;
    int partners[2] = {-1, -1};
    const GedcomNode *marr = nullptr, *end = nullptr;
    int end_reason = 0;
    bool partner_left_out = false;
    std::vector<const GedcomNode*> children, extras;
    for (const GedcomNode& child : fam->children) {
        const std::string& tag = child.tag;
        if (tag == "HUSB" || tag == "WIFE") {
            int role = tag == "HUSB" ? 0 : 1;
            int who = person_at(b, &child);
            if (who == -2) continue;
            if (partners[role] != -1) {
                report_item(b->report, "a second " + tag + " in a family (not linked)", child.line, true);
                continue;
            }
            partners[role] = who;
            if (who < 0) {
                partner_left_out = true; // in the file, not chosen: its marriage goes with it
                continue;
            }
            int sex = cards[size_t(who)].sex;
            if ((role == 0 && sex == SEX_FEMALE) || (role == 1 && sex == SEX_MALE))
                report_item(b->report,
                            std::string("a ") +
                                (role == 0 ? "husband whose SEX is F" : "wife whose SEX is M"),
                            child.line, false);
        } else if (tag == "CHIL") {
            children.push_back(&child);
        } else if ((tag == "MARR" || tag == "DIV" || tag == "ANUL") && says_no(&child) &&
                   child.children.empty()) {
            report_item(b->report, "a " + tag + " N (the event did not happen: none made)", child.line,
                        false);
        } else if (tag == "MARR" && marr == nullptr) {
            marr = &child;
        } else if ((tag == "DIV" || tag == "ANUL") && end == nullptr) {
            end = &child;
            end_reason = tag == "DIV" ? 3 : 1;
        } else if (tag == "EVEN" && end == nullptr && gedcom_child(&child, "TYPE") != nullptr &&
                   collapse_blanks(gedcom_child(&child, "TYPE")->value) == "Marriage ended") {
            end = &child;
            end_reason = 4;
        } else if (tag == "SOUR" || tag == "EVEN" || tag == "FACT" || tag == "NOTE" || tag == "SNOTE" ||
                   is_id_tag(tag) || gedcom_event_word(tag) != nullptr) {
            extras.push_back(&child);
        } else {
            report_item(b->report, "FAM." + tag, child.line, true);
        }
    }
    bool linked = false;
    int h = partners[0] >= 0 ? partners[0] : -1;
    int w = partners[1] >= 0 ? partners[1] : -1;
    if (h >= 0 && h == w) {
        report_item(b->report, "a family whose partners are one person (not linked)", fam->line, true);
        w = -1;
    }
    if (h >= 0 && w >= 0) {
        if (has_spouse(&cards[size_t(h)], w)) {
            report_item(b->report, "a second family of the same partners (one marriage kept)", fam->line,
                        true);
        } else if (int(cards[size_t(h)].spouses.size()) >= LINK_COUNT_LIMIT ||
                   int(cards[size_t(w)].spouses.size()) >= LINK_COUNT_LIMIT) {
            report_item(b->report, "a marriage beyond 255 on one card (not linked)", fam->line, true);
        } else {
            PlanSpouse link = {w, 0, "", 0};
            std::string with = person_name(b, w);
            for (const GedcomNode* event : {marr, end}) {
                if (event == nullptr) continue;
                const std::string what = event == marr          ? "Marriage"
                                         : event->tag == "DIV"  ? "Divorce"
                                         : event->tag == "EVEN" ? "Marriage ended"
                                                                : "Annulment";
                int sub = event == marr ? 0 : 4;
                bool said = false;
                for (const GedcomNode& part : event->children) {
                    if (part.tag == "DATE") {
                        said = true;
                        GedcomDate read = gedcom_date_read(part.value);
                        if (event == marr)
                            link.married = read.date;
                        else
                            link.end = (read.date & DATE_PART_MASK) | PackedDate(end_reason);
                        size_t before = b->kept[size_t(h)].size();
                        keep_date_text(b, h, KEPT_FAMILY, sub, w, what, &part, read);
                        if (b->kept[size_t(h)].size() > before) // the date as given on both cards
                            keep(b, w, KEPT_FAMILY, sub, h, b->kept[size_t(h)].back().line);
                    } else if (part.tag == "PLAC" && event == marr) {
                        said = true;
                        link.place =
                            take_place(b, h, KEPT_FAMILY, 1, w, what, &part, PLACE_WIDTH, "FAM.MARR");
                    } else if (part.tag != "TYPE" && part.tag != "SOUR" && part.tag != "NOTE" &&
                               part.tag != "SNOTE") {
                        report_item(b->report, "FAM." + event->tag + "." + part.tag, part.line, true);
                    }
                }
                if (event == marr && !said) {
                    KeptLine line = kept_line("Event", what);
                    kept_add(&line, "with", with);
                    keep(b, h, KEPT_FAMILY, 2, w, line);
                }
                keep_citations(b, h, KEPT_FAMILY, sub + 1, w, event, what + " with " + with,
                               "FAM." + event->tag);
                keep_notes(b, h, KEPT_FAMILY, sub + 1, w, event, what + " with " + with, "FAM." + event->tag);
                if (event == end && (link.end & DATE_PART_MASK) == 0) link.end = PackedDate(end_reason);
            }
            for (const GedcomNode* extra : extras) {
                if (extra->tag == "SOUR") {
                    KeptLine line;
                    if (citation(b, extra, "Family with " + with, "FAM", &line))
                        keep(b, h, KEPT_FAMILY, 7, w, line);
                } else if (is_id_tag(extra->tag)) {
                    keep(b, h, KEPT_FAMILY, 8, w, id_line(b, extra, with, "FAM"));
                } else if (extra->tag == "NOTE" || extra->tag == "SNOTE") {
                    keep_note(b, h, KEPT_FAMILY, 9, w, extra, "Family with " + with, "FAM");
                } else {
                    keep_event_line(b, h, KEPT_FAMILY, 6, w, extra, with, "FAM." + extra->tag);
                }
            }
            extras.clear();
            cards[size_t(h)].spouses.push_back(link);
            link.other = h;
            cards[size_t(w)].spouses.push_back(link);
            linked = true;
        }
    } else if (!partner_left_out) {
        if (marr != nullptr) report_item(b->report, "a MARR of a family with one partner", marr->line, true);
        if (end != nullptr)
            report_item(b->report, "a " + end->tag + " of a family with one partner", end->line, true);
    }
    if (!partner_left_out)
        for (const GedcomNode* extra : extras)
            report_item(b->report, "FAM." + extra->tag + " of a family without a couple", extra->line, true);
    for (const GedcomNode* chil : children) {
        int c = person_at(b, chil);
        if (c < 0) continue;
        const GedcomNode* person = b->index->persons[size_t(b->in_file[chil->value])];
        for (int role = 0; role < 2; role++) {
            int parent = role == 0 ? h : w;
            if (parent < 0) continue;
            CardPlan* p = &cards[size_t(parent)];
            CardPlan* k = &cards[size_t(c)];
            if (has_kin(p->children, c)) {
                report_item(b->report, "a child listed twice with one parent (linked once)", chil->line,
                            true);
                continue;
            }
            if (is_ancestor(b, c, parent)) {
                report_item(b->report,
                            "a link that would make " + k->xref + " their own ancestor (not linked): " +
                                k->xref + " (line " + std::to_string(k->line) + ") as a child of " + p->xref +
                                " (line " + std::to_string(p->line) + ")",
                            chil->line, true);
                continue;
            }
            if (int(p->children.size()) >= LINK_COUNT_LIMIT || int(k->parents.size()) >= LINK_COUNT_LIMIT) {
                report_item(b->report, "a link beyond 255 on one card (not linked)", chil->line, true);
                continue;
            }
            std::string given;
            int relation = relation_in(person, chil, fam->xref, role, &given);
            p->children.push_back({c, relation});
            k->parents.push_back({parent, relation});
            if (!given.empty())
                keep(b, c, KEPT_RELATION, 0, parent,
                     kept_line("Relation to " + person_name(b, parent), given));
            linked = true;
        }
    }
    for (const GedcomNode* chil : children)
        for (const GedcomNode& part : chil->children)
            if (part.tag != "_FREL" && part.tag != "_MREL")
                report_item(b->report, "FAM.CHIL." + part.tag, part.line, true);
    if (linked) b->plan->families++;
}

// The death of a spouse as the end of a marriage that records no other end:
// the link on the survivor's card ends with the death of the one who died first.
static void end_marriages_by_death(FamilyFile& ff, std::vector<CardPlan>& cards) {
    for (size_t a = 0; a < cards.size(); a++) {
        for (PlanSpouse& link : cards[a].spouses) {
            size_t other = size_t(link.other);
            if (other < a || (link.end & ~DATE_OWNER_MASK) != 0 || (link.end & 7) != 0) continue;
            PackedDate died_a = plan_date(&cards[a], ff.death_event);
            PackedDate died_b = plan_date(&cards[other], ff.death_event);
            bool a_dated = date_year(died_a) != 0, b_dated = date_year(died_b) != 0;
            if (!a_dated && !b_dated) continue;
            bool a_first = a_dated && (!b_dated || date_sort_key(died_a) <= date_sort_key(died_b));
            size_t survivor = a_first ? other : a;
            size_t deceased = a_first ? a : other;
            PackedDate died = a_first ? died_a : died_b;
            for (PlanSpouse& s : cards[survivor].spouses)
                if (size_t(s.other) == deceased) s.end = (died & DATE_PART_MASK) | 2;
        }
    }
}

// The program's selection sort: the smallest key of the rest to each position
// in turn (the first of equal keys).
template <typename T>
static void selection_sort(std::vector<T>& list, std::vector<int32_t> keys) {
    for (size_t i = 0; i + 1 < list.size(); i++) {
        size_t smallest = i;
        for (size_t j = i + 1; j < list.size(); j++)
            if (keys[j] < keys[smallest]) smallest = j;
        if (smallest == i) continue;
        std::swap(keys[i], keys[smallest]);
        std::swap(list[i], list[smallest]);
    }
}

static void sort_lists(FamilyFile& ff, std::vector<CardPlan>& cards) {
    for (CardPlan& card : cards) {
        std::vector<int32_t> keys;
        for (const PlanSpouse& s : card.spouses) keys.push_back(date_sort_key(s.married));
        selection_sort(card.spouses, keys);
        keys.clear();
        for (const PlanKin& k : card.parents)
            keys.push_back(int32_t(k.relation) * 4 + cards[size_t(k.other)].sex);
        selection_sort(card.parents, keys);
        keys.clear();
        for (const PlanKin& k : card.children)
            keys.push_back(date_sort_key(plan_date(&cards[size_t(k.other)], ff.birth_event)));
        selection_sort(card.children, keys);
    }
}

// The kept lines of a card in the order the export writes what they keep:
// by category, the lines about a spouse or a parent by that person's place
// on the card, then as they came.
static void sort_kept(const std::vector<CardPlan>& cards, int card, std::vector<KeptEntry>* kept) {
    const CardPlan& plan = cards[size_t(card)];
    auto place_of = [&](const KeptEntry& e) {
        if (e.other < 0) return 0;
        if (e.category == KEPT_FAMILY) {
            for (size_t i = 0; i < plan.spouses.size(); i++)
                if (plan.spouses[i].other == e.other) return int(i);
        } else {
            for (size_t i = 0; i < plan.parents.size(); i++)
                if (plan.parents[i].other == e.other) return int(i);
        }
        return 0;
    };
    std::stable_sort(kept->begin(), kept->end(), [&](const KeptEntry& a, const KeptEntry& b) {
        if (a.category != b.category) return a.category < b.category;
        int pa = place_of(a), pb = place_of(b);
        if (pa != pb) return pa < pb;
        return a.sub < b.sub;
    });
}

// A source's own text and note, often long, are said on the first line of
// a card that cites the source: the card's later lines that cite it leave them out.
static void said_once(std::vector<KeptEntry>* kept) {
    static constexpr char SAID_ONCE[][12] = {"source text", "source note"};
    std::vector<std::pair<std::string, std::string>> said; // source without them -> them
    for (KeptEntry& entry : *kept) {
        KeptLine& line = entry.line;
        if (line.head.compare(0, 6, "Source") != 0) continue;
        std::string source = line.value, texts;
        for (const char* part : {"author", "published", "repository", "repository address", "call number"})
            source += "\x1f" + kept_part(line, part);
        for (const char* part : SAID_ONCE) texts += "\x1f" + kept_part(line, part);
        if (texts.size() == 2) continue; // neither
        bool before = false;
        for (const auto& s : said) before = before || (s.first == source && s.second == texts);
        if (!before) {
            said.push_back({source, texts});
            continue;
        }
        std::vector<std::pair<std::string, std::string>> parts;
        for (const auto& part : line.parts)
            if (part.first != SAID_ONCE[0] && part.first != SAID_ONCE[1]) parts.push_back(part);
        line.parts = parts;
    }
}

// The comment text of a card: the paragraphs one after the other, each line
// wrapped at a blank to the editor's width, then the kept lines, in code page
// 437 (the byte that ends wrapped comment lines written as the plain letter).
static std::string comments_of(Builder* b, const std::vector<std::string>& paragraphs,
                               const std::vector<KeptEntry>& kept, int line) {
    std::string text;
    for (const std::string& paragraph : paragraphs) {
        std::string cp = card_text_of(b, paragraph, line);
        size_t start = 0;
        while (start <= cp.size()) {
            size_t end = cp.find('\n', start);
            if (end == std::string::npos) end = cp.size();
            std::string rest = cp.substr(start, end - start);
            while (!rest.empty() && rest.back() == ' ') rest.pop_back();
            do {
                size_t cut = rest.size();
                if (cut > size_t(COMMENT_WIDTH)) {
                    cut = rest.rfind(' ', COMMENT_WIDTH);
                    if (cut == std::string::npos || cut == 0) cut = COMMENT_WIDTH;
                }
                if (!text.empty()) text.push_back('\n');
                text += rest.substr(0, cut);
                while (cut < rest.size() && rest[cut] == ' ') cut++;
                rest.erase(0, cut);
            } while (!rest.empty());
            start = end + 1;
        }
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    for (const KeptEntry& entry : kept) {
        KeptLine cp = entry.line;
        cp.head = card_text_of(b, cp.head, line);
        cp.value = card_text_of(b, cp.value, line);
        for (auto& part : cp.parts) part.second = card_text_of(b, part.second, line);
        if (!text.empty()) text.push_back('\n');
        text += kept_line_text(cp);
    }
    for (char& c : text) {
        if (uint8_t(c) == WRAPPED_LINE_END) {
            c = 'e';
            report_item(b->report, "letters code page 437 lacks (written as their base letter)", line, false);
        }
    }
    return text;
}

int gedcom_source_event(FamilyFile& ff) {
    int n = event_count(&ff.event_table);
    if (n > EVENT_LIMIT) n = EVENT_LIMIT;
    for (int i = 0; i < n; i++)
        if (ff.event_table.defs[i].type == EVENT_TEXT && ff.event_offset[i] != EVENT_NOT_STORED &&
            label_matches(ff.event_table.defs[i].label, "SOUR"))
            return i;
    return -1;
}

std::string gedcom_source_text(const std::string& title) {
    int replaced = 0;
    std::string text = utf8_to_cp437(collapse_blanks(title), &replaced);
    if (text.size() >= size_t(TEXT_EVENT_WIDTH)) text.resize(size_t(TEXT_EVENT_WIDTH - 1));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The card's source field, when the file gave it none: the title of the
// card's first citation, in the order the export writes them (the whole
// citation stays in the comments).
static void fill_source(CardPlan* plan, int source, const std::vector<KeptEntry>& kept) {
    for (const PlanEvent& e : plan->events)
        if (e.event == source && !e.place.empty()) return;
    for (const KeptEntry& entry : kept) {
        if (entry.line.head.compare(0, 6, "Source") != 0 || entry.line.value == "(no title)") continue;
        std::string text = gedcom_source_text(entry.line.value);
        if (text.empty()) return;
        for (PlanEvent& e : plan->events)
            if (e.event == source) {
                e.place = text;
                return;
            }
        plan->events.push_back({source, 0, text});
        return;
    }
}

void gedcom_plan_build(FamilyFile& ff, const GedcomFile* file, const PersonIndex* index,
                       const std::vector<int>& chosen, ImportPlan* plan, GedcomReport* report) {
    Builder b;
    b.file = file;
    b.index = index;
    b.plan = plan;
    b.report = report;
    plan->cards.clear();
    plan->families = 0;
    plan->records = 0;
    plan->persons_in_file = int(index->persons.size());
    for (const GedcomNode& record : file->records)
        if ((record.tag == "NOTE" || record.tag == "SNOTE") && !record.xref.empty())
            b.notes[record.xref] = &record;
    std::vector<int> order = chosen;
    if (order.empty())
        for (size_t i = 0; i < index->persons.size(); i++) order.push_back(int(i));
    for (size_t i = 0; i < index->persons.size(); i++) b.in_file[index->persons[i]->xref] = int(i);
    for (const GedcomNode& record : file->records) {
        if (record.xref.empty()) continue;
        if (record.tag == "SOUR") b.sources[record.xref] = &record;
        if (record.tag == "OBJE") b.objects[record.xref] = &record;
        if (record.tag == "REPO") b.repositories[record.xref] = &record;
    }
    plan->cards.resize(order.size());
    b.paragraphs.resize(order.size());
    b.kept.resize(order.size());
    b.seen.assign(order.size(), 0);
    for (size_t k = 0; k < order.size(); k++) b.person_of[index->persons[size_t(order[k])]->xref] = int(k);
    for (size_t k = 0; k < order.size(); k++) build_person(ff, &b, int(k), index->persons[size_t(order[k])]);
    std::unordered_map<std::string, int> families;
    for (size_t f = 0; f < index->families.size(); f++) {
        families[index->families[f]->xref] = int(f);
        build_family(&b, index->families[f]);
    }
    for (size_t k = 0; k < order.size(); k++)
        for (const GedcomNode& child : index->persons[size_t(order[k])]->children)
            if ((child.tag == "FAMC" || child.tag == "FAMS") && families.count(child.value) == 0)
                report_missing(&b, child.value, child.line);
    for (const GedcomNode& record : file->records)
        if ((record.tag == "SOUR" || record.tag == "OBJE" || record.tag == "REPO") && !record.xref.empty() &&
            !b.cited[record.xref])
            report_item(report, record.tag + " records no imported person cites", record.line, true);
    end_marriages_by_death(ff, plan->cards);
    sort_lists(ff, plan->cards);
    int source = gedcom_source_event(ff);
    for (size_t k = 0; k < order.size(); k++) {
        sort_kept(plan->cards, int(k), &b.kept[k]);
        said_once(&b.kept[k]);
        if (source >= 0) fill_source(&plan->cards[k], source, b.kept[k]);
        plan->cards[k].comments = comments_of(&b, b.paragraphs[k], b.kept[k], plan->cards[k].line);
    }
}

int plan_area_bytes(FamilyFile& ff, const CardPlan* card) {
    int names = 0;
    for (const std::string& name : card->names) names += int(name.size()) + 1;
    return names + ff.event_block_size + SPOUSE_LINK_SIZE * int(card->spouses.size()) +
           KIN_LINK_SIZE * int(card->parents.size() + card->children.size()) + int(card->comments.size());
}

int plan_record_count(FamilyFile& ff, const CardPlan* card) {
    int used = plan_area_bytes(ff, card) + 1; // the comments' terminating zero
    if (used <= MAIN_AREA_SIZE) return 1;
    return 1 + (used - MAIN_AREA_SIZE + EXPANSION_AREA_SIZE - 1) / EXPANSION_AREA_SIZE;
}

} // namespace kinfolio
