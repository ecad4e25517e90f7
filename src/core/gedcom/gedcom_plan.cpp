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
    const char* tag;
    const char* labels[2]; // label prefixes, letter case ignored
};
static const EventTag EVENT_TAGS[] = {
    {"CHR", {"CHR", "BAPT"}},    {"BAPM", {"BAPT", "CHR"}},   {"BURI", {"BUR", nullptr}},
    {"CREM", {"CREM", nullptr}}, {"EMIG", {"EMIG", nullptr}}, {"IMMI", {"IMMI", nullptr}},
    {"NATU", {"NATU", nullptr}}, {"CONF", {"CONF", nullptr}}, {"GRAD", {"GRAD", nullptr}},
    {"RETI", {"RETI", nullptr}}, {"PROB", {"PROB", nullptr}}, {"WILL", {"WILL", nullptr}},
    {"CENS", {"CENS", nullptr}}, {"ADOP", {"ADOP", nullptr}}, {"RELI", {"RELI", nullptr}},
    {"EDUC", {"EDUC", nullptr}}, {"TITL", {"TITL", nullptr}}, {"NATI", {"NATI", nullptr}},
};

static bool label_matches(const char* label, const char* prefix) {
    size_t n = strlen(prefix);
    if (strlen(label) < n) return false;
    for (size_t i = 0; i < n; i++)
        if (toupper(uint8_t(label[i])) != prefix[i]) return false;
    return true;
}

// The label of event i without its padding blanks.
static std::string event_label(int i) {
    std::string label(event_table.defs[i].label, strnlen(event_table.defs[i].label, EVENT_LABEL_SIZE));
    while (!label.empty() && label.back() == ' ') label.pop_back();
    return label;
}

// The event of the file's table a GEDCOM event tag (or an EVEN/FACT's TYPE) goes
// to, -1 when none. Birth and death are the table's own.
static int event_for_tag(const std::string& tag, const std::string& type) {
    int n = event_count(&event_table);
    if (n > EVENT_LIMIT) n = EVENT_LIMIT;
    if (tag == "BIRT") return birth_event;
    if (tag == "DEAT") return death_event;
    if (tag == "EVEN" || tag == "FACT") {
        if (type.empty()) return -1;
        for (int i = 0; i < n; i++) {
            if (i == marriage_event || i == birth_event || i == death_event) continue;
            std::string label = event_label(i);
            if (!label.empty() && strcasecmp(label.c_str(), type.c_str()) == 0) return i;
        }
        return -1;
    }
    for (const EventTag& t : EVENT_TAGS) {
        if (tag != t.tag) continue;
        for (const char* prefix : t.labels) {
            if (prefix == nullptr) continue;
            for (int i = 0; i < n; i++) {
                if (i == marriage_event || i == birth_event || i == death_event) continue;
                if (event_offset[i] == EVENT_NOT_STORED) continue;
                if (label_matches(event_table.defs[i].label, prefix)) return i;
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
        if (tag == "HEAD" || tag == "TRLR" || tag == "SUBM" || tag == "SUBN") continue;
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
        } else if (tag != "NOTE" && tag != "SNOTE") {
            report_item(report, tag + " records", record.line, true);
        }
    }
}

// ---------------------------------------------------------------------------
// Building the plans.

namespace {

// What the builder shares while it works.
struct Builder {
    const GedcomFile* file;
    const PersonIndex* index;
    ImportPlan* plan;
    GedcomReport* report;
    std::unordered_map<std::string, int> person_of;           // INDI xref -> plan index
    std::unordered_map<std::string, int> in_file;             // INDI xref -> person index
    std::unordered_map<std::string, const GedcomNode*> notes; // NOTE xref -> record
    std::vector<std::vector<std::string>> paragraphs;         // comments of each plan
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
// characters. A name with more than two slashes takes the text between the
// last two as the surname.
static std::string stored_name(Builder* b, const GedcomNode* name) {
    std::string text = name->value;
    if (collapse_blanks(text).empty()) {
        const GedcomNode* givn = gedcom_child(name, "GIVN");
        const GedcomNode* surn = gedcom_child(name, "SURN");
        text = (givn ? givn->value : "") + " /" + (surn ? surn->value : "") + "/";
    }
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
        if (slashes.size() > 2)
            report_item(b->report, "a NAME with more than two slashes", name->line, false);
        size_t open = slashes[slashes.size() - 2];
        size_t close = slashes.back();
        surname = text.substr(open + 1, close - open - 1);
        given = text.substr(0, open) + " " + text.substr(close + 1);
        for (char& c : given)
            if (c == '/') c = ' ';
    }
    surname = collapse_blanks(card_text_of(b, surname, name->line));
    given = collapse_blanks(card_text_of(b, given, name->line));
    for (char& c : surname)
        if (c == ',') c = ' ';
    if (surname.empty()) {
        report_item(b->report, "a NAME without a surname (surname \"?\")", name->line, false);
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
    if (int(stored.size()) > NAME_LIMIT) {
        report_item(b->report, "a NAME longer than 30 characters (cut)", name->line, false);
        stored.resize(NAME_LIMIT);
    }
    return stored;
}

// Notes the text of a date that the card holds only in part, for the comments.
static void keep_date_text(Builder* b, int card, const std::string& what, const GedcomNode* date,
                           const GedcomDate& read) {
    if (!read.why.empty()) {
        const char* how = read.exact       ? " (kept as written)"
                          : read.date != 0 ? " (the nearest date kept, the text in the comments)"
                                           : " (no date kept, the text in the comments)";
        report_item(b->report, read.why + how, date->line, !read.exact && read.date == 0);
    }
    if (!read.exact) b->paragraphs[size_t(card)].push_back(what + " date as given: " + date->value);
}

// The date and place of an event node into an event of the plan.
static void take_event(Builder* b, int card, int event, const GedcomNode* node, const std::string& path) {
    CardPlan* plan = &b->plan->cards[size_t(card)];
    for (const PlanEvent& e : plan->events) {
        if (e.event != event) continue;
        report_item(b->report, "a second " + node->tag + " (not kept)", node->line, true);
        return;
    }
    PlanEvent e = {event, 0, ""};
    std::string label = event_label(event);
    if (event_table.defs[event].type == EVENT_TEXT) {
        std::string text = node->value;
        if (text == "Y") text.clear();
        e.place = fit(b, card_text_of(b, collapse_blanks(text), node->line), TEXT_EVENT_WIDTH, "a text",
                      node->line);
    }
    for (const GedcomNode& child : node->children) {
        if (child.tag == "DATE" && event_table.defs[event].type != EVENT_TEXT) {
            GedcomDate read = gedcom_date_read(child.value);
            e.date = read.date;
            keep_date_text(b, card, label, &child, read);
        } else if (child.tag == "PLAC" && event_table.defs[event].type != EVENT_TEXT) {
            e.place = fit(b, card_text_of(b, collapse_blanks(child.value), child.line), PLACE_WIDTH,
                          "a place", child.line);
        } else if (child.tag != "TYPE") {
            report_item(b->report, path + "." + child.tag, child.line, true);
        }
    }
    plan->events.push_back(e);
}

// The text of a NOTE line: its own text, or the shared note it points to.
static std::string note_text(Builder* b, const GedcomNode* note) {
    const std::string& v = note->value;
    if (v.size() > 2 && v.front() == '@' && v.back() == '@') {
        auto found = b->notes.find(v);
        if (found == b->notes.end()) {
            report_item(b->report, "a pointer to a record that does not exist", note->line, true);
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

// One person's card from its INDI record.
static void build_person(Builder* b, int card, const GedcomNode* indi) {
    CardPlan* plan = &b->plan->cards[size_t(card)];
    plan->xref = indi->xref;
    plan->line = indi->line;
    plan->sex = SEX_NOT_GIVEN;
    int aka_bytes = 0;
    bool have_sex = false, have_occupation = false, have_residence = false;
    for (const GedcomNode& child : indi->children) {
        const std::string& tag = child.tag;
        if (tag == "NAME") {
            std::string name = stored_name(b, &child);
            for (const GedcomNode& part : child.children)
                if (part.tag != "GIVN" && part.tag != "SURN")
                    report_item(b->report, "INDI.NAME." + part.tag, part.line, true);
            if (plan->names.empty()) {
                plan->names.push_back(name);
            } else if (aka_bytes + int(name.size()) + 1 <= AKA_ROOM &&
                       int(plan->names.size()) < NAME_CHOICE_LIMIT) {
                plan->names.push_back(name);
                aka_bytes += int(name.size()) + 1;
            } else {
                report_item(b->report, "a further NAME the card has no room for", child.line, true);
            }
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
        } else if (tag == "OCCU") {
            if (have_occupation) {
                report_item(b->report, "a second OCCU (not kept)", child.line, true);
                continue;
            }
            have_occupation = true;
            plan->texts[CARD_OCCUPATION] = fit(b, card_text_of(b, collapse_blanks(child.value), child.line),
                                               CARD_TEXT_WIDTH[CARD_OCCUPATION], "an occupation", child.line);
            for (const GedcomNode& part : child.children)
                report_item(b->report, "INDI.OCCU." + part.tag, part.line, true);
        } else if (tag == "RESI" || tag == "ADDR" || tag == "PHON") {
            if (have_residence && tag == "RESI") {
                report_item(b->report, "a second RESI (not kept)", child.line, true);
                continue;
            }
            if (tag == "ADDR") take_address(b, plan, &child, "INDI");
            if (tag == "PHON") take_phone(b, plan, &child);
            if (tag != "RESI") continue;
            have_residence = true;
            for (const GedcomNode& part : child.children) {
                if (part.tag == "ADDR")
                    take_address(b, plan, &part, "INDI.RESI");
                else if (part.tag == "PHON")
                    take_phone(b, plan, &part);
                else
                    report_item(b->report, "INDI.RESI." + part.tag, part.line, true);
            }
        } else if (tag == "NOTE" || tag == "SNOTE") {
            std::string text = note_text(b, &child);
            if (!text.empty()) b->paragraphs[size_t(card)].push_back(text);
            for (const GedcomNode& part : child.children)
                report_item(b->report, "INDI.NOTE." + part.tag, part.line, true);
        } else if (tag == "FAMC" || tag == "FAMS") {
            continue; // read from the families
        } else {
            const GedcomNode* type = gedcom_child(&child, "TYPE");
            int event = event_for_tag(tag, type != nullptr ? collapse_blanks(type->value) : "");
            if (event >= 0)
                take_event(b, card, event, &child, "INDI." + tag);
            else
                report_item(b->report, "INDI." + tag, child.line, true);
        }
    }
    if (plan->names.empty()) {
        std::string id = indi->xref.substr(1, indi->xref.size() - 2);
        std::string placeholder = "?,no name " + id;
        if (placeholder.size() > size_t(NAME_LIMIT)) placeholder.resize(NAME_LIMIT);
        plan->names.push_back(card_text_of(b, placeholder, indi->line));
        report_item(b->report, "a person without a NAME (named \"?,no name ID\")", indi->line, false);
    }
}

// The relation a child has in a family: its FAMC line for that family.
static int relation_in(const GedcomNode* child, const std::string& family, GedcomReport* report) {
    for (const GedcomNode& famc : child->children) {
        if (famc.tag != "FAMC" || famc.value != family) continue;
        const GedcomNode* pedi = gedcom_child(&famc, "PEDI");
        const GedcomNode* step = gedcom_child(&famc, "_PEDI");
        if (step != nullptr && strcasecmp(step->value.c_str(), "step") == 0) return 2;
        if (pedi == nullptr) return 0;
        std::string v = collapse_blanks(pedi->value);
        for (char& c : v) c = char(tolower(uint8_t(c)));
        const GedcomNode* phrase = gedcom_child(pedi, "PHRASE");
        if (v == "birth") return 0;
        if (v == "adopted") return 1;
        if (v == "step" || (phrase != nullptr && strcasecmp(phrase->value.c_str(), "step") == 0)) return 2;
        if (v != "foster" && v != "other" && v != "sealing" && v != "sealed")
            report_item(report, "a PEDI of another kind (kept as Other)", pedi->line, false);
        return 3;
    }
    return 0;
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
    report_item(b->report, "a pointer to a record that does not exist", pointer->line, true);
    return -2;
}

static PackedDate plan_date(const CardPlan* plan, int event) {
    for (const PlanEvent& e : plan->events)
        if (e.event == event) return e.date;
    return 0;
}

// The links of one FAM record.
static void build_family(Builder* b, const GedcomNode* fam) {
    std::vector<CardPlan>& cards = b->plan->cards;
    int partners[2] = {-1, -1};
    const GedcomNode *marr = nullptr, *end = nullptr;
    int end_reason = 0;
    bool partner_left_out = false;
    std::vector<const GedcomNode*> children;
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
        } else if (tag == "MARR" && marr == nullptr) {
            marr = &child;
        } else if ((tag == "DIV" || tag == "ANUL") && end == nullptr) {
            end = &child;
            end_reason = tag == "DIV" ? 3 : 1;
        } else if (tag == "EVEN" && end == nullptr && gedcom_child(&child, "TYPE") != nullptr &&
                   collapse_blanks(gedcom_child(&child, "TYPE")->value) == "Marriage ended") {
            end = &child;
            end_reason = 4;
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
            for (const GedcomNode* event : {marr, end}) {
                if (event == nullptr) continue;
                const std::string what = event == marr         ? "Marriage"
                                         : event->tag == "DIV" ? "Divorce"
                                                               : "Annulment";
                for (const GedcomNode& part : event->children) {
                    if (part.tag == "DATE") {
                        GedcomDate read = gedcom_date_read(part.value);
                        if (event == marr)
                            link.married = read.date;
                        else
                            link.end = (read.date & DATE_PART_MASK) | PackedDate(end_reason);
                        keep_date_text(b, h, what, &part, read);
                        if (!read.exact)
                            b->paragraphs[size_t(w)].push_back(what + " date as given: " + part.value);
                    } else if (part.tag == "PLAC" && event == marr) {
                        link.place = fit(b, card_text_of(b, collapse_blanks(part.value), part.line),
                                         PLACE_WIDTH, "a place", part.line);
                    } else if (part.tag != "TYPE") {
                        report_item(b->report, "FAM." + event->tag + "." + part.tag, part.line, true);
                    }
                }
                if (event == end && (link.end & DATE_PART_MASK) == 0) link.end = PackedDate(end_reason);
            }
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
    for (const GedcomNode* chil : children) {
        int c = person_at(b, chil);
        if (c < 0) continue;
        int relation = relation_in(b->index->persons[size_t(b->in_file[chil->value])], fam->xref, b->report);
        for (int parent : {h, w}) {
            if (parent < 0) continue;
            if (parent == c) {
                report_item(b->report, "a person who is their own parent (not linked)", chil->line, true);
                continue;
            }
            CardPlan* p = &cards[size_t(parent)];
            CardPlan* k = &cards[size_t(c)];
            if (has_kin(p->children, c)) {
                report_item(b->report, "a child listed twice with one parent (linked once)", chil->line,
                            true);
                continue;
            }
            if (int(p->children.size()) >= LINK_COUNT_LIMIT || int(k->parents.size()) >= LINK_COUNT_LIMIT) {
                report_item(b->report, "a link beyond 255 on one card (not linked)", chil->line, true);
                continue;
            }
            p->children.push_back({c, relation});
            k->parents.push_back({parent, relation});
            linked = true;
        }
    }
    if (linked) b->plan->families++;
}

// The death of a spouse as the end of a marriage that records no other end:
// the link on the survivor's card ends with the death of the one who died first.
static void end_marriages_by_death(std::vector<CardPlan>& cards) {
    for (size_t a = 0; a < cards.size(); a++) {
        for (PlanSpouse& link : cards[a].spouses) {
            size_t other = size_t(link.other);
            if (other < a || (link.end & ~DATE_OWNER_MASK) != 0 || (link.end & 7) != 0) continue;
            PackedDate died_a = plan_date(&cards[a], death_event);
            PackedDate died_b = plan_date(&cards[other], death_event);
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

static void sort_lists(std::vector<CardPlan>& cards) {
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
            keys.push_back(date_sort_key(plan_date(&cards[size_t(k.other)], birth_event)));
        selection_sort(card.children, keys);
    }
}

// The comment text of a card: the paragraphs one after the other, each line
// wrapped at a blank to the editor's width, in code page 437 (the byte that
// ends wrapped comment lines written as the plain letter).
static std::string comments_of(Builder* b, const std::vector<std::string>& paragraphs, int line) {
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
    for (char& c : text) {
        if (uint8_t(c) == WRAPPED_LINE_END) {
            c = 'e';
            report_item(b->report, "letters code page 437 lacks (written as their base letter)", line, false);
        }
    }
    return text;
}

void gedcom_plan_build(const GedcomFile* file, const PersonIndex* index, const std::vector<int>& chosen,
                       ImportPlan* plan, GedcomReport* report) {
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
    plan->cards.resize(order.size());
    b.paragraphs.resize(order.size());
    for (size_t k = 0; k < order.size(); k++) b.person_of[index->persons[size_t(order[k])]->xref] = int(k);
    for (size_t k = 0; k < order.size(); k++) build_person(&b, int(k), index->persons[size_t(order[k])]);
    std::unordered_map<std::string, int> families;
    for (size_t f = 0; f < index->families.size(); f++) {
        families[index->families[f]->xref] = int(f);
        build_family(&b, index->families[f]);
    }
    for (const GedcomNode* person : index->persons)
        for (const GedcomNode& child : person->children)
            if ((child.tag == "FAMC" || child.tag == "FAMS") && families.count(child.value) == 0)
                report_item(report, "a pointer to a record that does not exist", child.line, true);
    end_marriages_by_death(plan->cards);
    sort_lists(plan->cards);
    for (size_t k = 0; k < order.size(); k++)
        plan->cards[k].comments = comments_of(&b, b.paragraphs[k], plan->cards[k].line);
}

int plan_area_bytes(const CardPlan* card) {
    int names = 0;
    for (const std::string& name : card->names) names += int(name.size()) + 1;
    return names + event_block_size + SPOUSE_LINK_SIZE * int(card->spouses.size()) +
           KIN_LINK_SIZE * int(card->parents.size() + card->children.size()) + int(card->comments.size());
}

int plan_record_count(const CardPlan* card) {
    int used = plan_area_bytes(card) + 1; // the comments' terminating zero
    if (used <= MAIN_AREA_SIZE) return 1;
    return 1 + (used - MAIN_AREA_SIZE + EXPANSION_AREA_SIZE - 1) / EXPANSION_AREA_SIZE;
}

} // namespace kinfolio
