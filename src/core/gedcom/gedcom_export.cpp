// A family file pair out as GEDCOM 5.5.1 or 7.0, in UTF-8: every main card
// as an INDI (its names, sex, events, occupation, address and comments), one
// FAM per marriage holding the children both partners have, and a FAM with
// one parent alone for every other parent-child link. Persons and families
// are numbered in card order, so that the same pair always gives the same
// file (apart from the header's date).
#include "gedcom/gedcom.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "cards/cards.h"
#include "files/files.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "storage/storage.h"

namespace kinfolio {

constexpr size_t LINE_TEXT_LIMIT = 240; // characters of a value on one line (5.5.1 lines stay under 255)
// Where the 7.0 header documents the extension tag for the county.
constexpr const char* COUNTY_TAG_URI = "https://kinfolio.example/gedcom/county";

// GEDCOM tags of events, by the label beginnings of the file's events.
struct LabelTag {
    const char* label; // upper-case label beginning
    const char* tag;
};
static const LabelTag LABEL_TAGS[] = {
    {"CHR", "CHR"},   {"BAPT", "BAPM"}, {"BUR", "BURI"},  {"CREM", "CREM"}, {"EMIG", "EMIG"},
    {"IMMI", "IMMI"}, {"NATU", "NATU"}, {"CONF", "CONF"}, {"GRAD", "GRAD"}, {"RETI", "RETI"},
    {"PROB", "PROB"}, {"WILL", "WILL"}, {"CENS", "CENS"}, {"ADOP", "ADOP"}, {"RELI", "RELI"},
    {"EDUC", "EDUC"}, {"TITL", "TITL"}, {"NATI", "NATI"},
};
// The tags among them that GEDCOM gives a text, not a date and a place.
static const char* const TEXT_EVENT_TAGS[] = {"RELI", "EDUC", "TITL", "NATI"};

static bool is_text_tag(const std::string& tag) {
    for (const char* t : TEXT_EVENT_TAGS)
        if (tag == t) return true;
    return false;
}

namespace {

// One card as the export needs it.
struct ExportCard {
    int number;
    std::vector<std::string> names; // stored form, code page 437
    int sex;
    std::string texts[CARD_TEXT_COUNT];
    std::vector<std::pair<int, std::vector<uint8_t>>> events; // event index, its data
    std::vector<SpouseLink> spouses;
    std::vector<KinLink> parents, children;
    std::string comments;
    std::vector<int> fams;                 // families as a partner
    std::vector<std::pair<int, int>> famc; // families as a child, relation
};

struct Family {
    int partners[2];                           // card indexes, -1 = none (HUSB first)
    const SpouseLink* link[2];                 // the marriage on each partner's card (nullptr without one)
    std::vector<std::pair<int, int>> children; // card index, relation
};

struct Writer {
    int version; // 5 or 7
    std::string out;
    std::string* warnings;
};

} // namespace

// One GEDCOM line, with CONT for its line breaks and (5.5.1) CONC for long
// lines; "@" doubled where GEDCOM wants it.
static void put_line(Writer* w, int level, const char* tag, const std::string& value, bool text = true) {
    std::string v = value;
    if (text && w->version < 7) {
        std::string doubled;
        for (char c : v) {
            doubled.push_back(c);
            if (c == '@') doubled.push_back('@');
        }
        v = doubled;
    } else if (text && !v.empty() && v[0] == '@') {
        v = "@" + v;
    }
    size_t start = 0;
    bool first = true;
    while (true) {
        size_t end = v.find('\n', start);
        std::string piece = v.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const char* t = first ? tag : "CONT";
        int l = first ? level : level + 1;
        first = false;
        while (w->version < 7 && piece.size() > LINE_TEXT_LIMIT) {
            size_t cut = LINE_TEXT_LIMIT;
            while (cut > 1 && (piece[cut] == ' ' || piece[cut - 1] == ' ')) cut--; // never split at a blank
            if (cut <= 1) cut = LINE_TEXT_LIMIT;
            w->out += std::to_string(l) + " " + t + " " + piece.substr(0, cut) + "\n";
            piece.erase(0, cut);
            t = "CONC";
            l = level + 1;
        }
        w->out += std::to_string(l) + " " + t;
        if (!piece.empty()) w->out += " " + piece;
        w->out += "\n";
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

static void put_date(Writer* w, int level, PackedDate date, const std::string& whose) {
    std::string unsaid;
    std::string text = gedcom_date_write(date, w->version, &unsaid);
    if (!unsaid.empty())
        *w->warnings += whose + ": the date \"" + unsaid + "\" cannot be said in GEDCOM in full\n";
    if (!text.empty()) put_line(w, level, "DATE", text, false);
}

static std::string gedcom_name(const std::string& stored) {
    std::string name = cp437_to_utf8(stored);
    size_t comma = name.find(',');
    std::string surname = comma == std::string::npos ? name : name.substr(0, comma);
    std::string given = comma == std::string::npos ? "" : name.substr(comma + 1);
    while (!given.empty() && given.back() == ' ') given.pop_back();
    if (surname == "?") surname.clear();
    return given.empty() ? "/" + surname + "/" : given + " /" + surname + "/";
}

static std::string event_label_upper(int i) {
    std::string label(event_table.defs[i].label, strnlen(event_table.defs[i].label, EVENT_LABEL_SIZE));
    while (!label.empty() && label.back() == ' ') label.pop_back();
    return label;
}

// The GEDCOM tag of event i, or "" for an event of the file's own (EVEN / FACT with TYPE).
static const char* event_tag(int i) {
    if (i == birth_event) return "BIRT";
    if (i == death_event) return "DEAT";
    std::string label = event_label_upper(i);
    for (char& c : label) c = char(toupper(uint8_t(c)));
    for (const LabelTag& t : LABEL_TAGS)
        if (label.compare(0, strlen(t.label), t.label) == 0) return t.tag;
    return "";
}

static void read_card(const DeskEntry* entry, ExportCard* out) {
    const CardRecord* card = &entry->card;
    out->number = card_number(card);
    for (int i = 0; i < card_name_count(card); i++) out->names.push_back(card_name(card, i));
    out->sex = card_sex(card);
    for (int f = 0; f < CARD_TEXT_COUNT; f++) {
        char text[32];
        card_text(card, CardText(f), text, sizeof text);
        out->texts[f] = text;
    }
    int n = event_count(&event_table);
    if (n > EVENT_LIMIT) n = EVENT_LIMIT;
    for (int i = 0; i < n; i++) {
        const uint8_t* data = event_data(card, i);
        if (data == nullptr) continue;
        int size = event_table.defs[i].type == EVENT_TEXT ? TEXT_EVENT_SIZE : DATE_EVENT_SIZE;
        out->events.push_back({i, std::vector<uint8_t>(data, data + size)});
    }
    for (int i = 0; i < card_spouse_count(card); i++) {
        SpouseLink link;
        if (spouse_link_read(card, i, &link)) out->spouses.push_back(link);
    }
    for (int i = 0; i < card_parent_count(card); i++) {
        KinLink link;
        if (parent_link_read(card, i, &link)) out->parents.push_back(link);
    }
    for (int i = 0; i < card_child_count(card); i++) {
        KinLink link;
        if (child_link_read(card, i, &link)) out->children.push_back(link);
    }
    const char* comments = card_comments(card);
    out->comments = comments != nullptr ? comments : "";
    for (char& c : out->comments)
        if (uint8_t(c) == 138) c = '\n'; // the end of a wrapped comment line
}

// The families of the cards: marriages first (in card order, each when its
// first partner is reached), then each parent's children not in a marriage.
static std::vector<Family> families_of(std::vector<ExportCard>& cards, const std::map<int, int>& index_of,
                                       std::string* warnings) {
    std::vector<Family> families;
    std::map<std::pair<int, int>, bool> covered; // (parent index, child index) in a marriage family
    auto index = [&](int number) {
        auto found = index_of.find(number);
        return found == index_of.end() ? -1 : found->second;
    };
    for (size_t a = 0; a < cards.size(); a++) {
        for (const SpouseLink& link : cards[a].spouses) {
            int b = index(link.spouse);
            if (b < 0) {
                *warnings += "card " + std::to_string(cards[a].number) + ": a spouse link to card " +
                             std::to_string(link.spouse) + ", which is no card (left out)\n";
                continue;
            }
            if (size_t(b) < a || (size_t(b) == a)) continue;
            Family f;
            const SpouseLink* theirs = nullptr;
            for (const SpouseLink& l : cards[size_t(b)].spouses)
                if (l.spouse == cards[a].number) theirs = &l;
            // The children both have, with the same relation, in a's order.
            for (const KinLink& child : cards[a].children) {
                int c = index(child.number);
                if (c < 0 || covered.count({int(a), c}) || covered.count({b, c})) continue;
                for (const KinLink& other : cards[size_t(b)].children) {
                    if (other.number != child.number || kin_relation(&other) != kin_relation(&child))
                        continue;
                    f.children.push_back({c, kin_relation(&child)});
                    covered[{int(a), c}] = true;
                    covered[{b, c}] = true;
                    break;
                }
            }
            // The husband's place by sex; a partner of sex not given or U takes
            // the free one. Partners the sexes do not tell apart keep the order
            // their children list them in, which an import gives back.
            auto role = [](int sex) { return sex == SEX_MALE ? 0 : sex == SEX_FEMALE ? 1 : -1; };
            int role_a = role(cards[a].sex), role_b = role(cards[size_t(b)].sex);
            bool a_first = role_a == 0 || role_b == 1;
            if (role_a == role_b) {
                a_first = true;
                if (!f.children.empty()) {
                    for (const KinLink& parent : cards[size_t(f.children[0].first)].parents) {
                        if (parent.number == cards[a].number) break;
                        if (parent.number == cards[size_t(b)].number) {
                            a_first = false;
                            break;
                        }
                    }
                }
            }
            f.partners[0] = a_first ? int(a) : b;
            f.partners[1] = a_first ? b : int(a);
            f.link[0] = a_first ? &link : theirs;
            f.link[1] = a_first ? theirs : &link;
            families.push_back(f);
        }
    }
    for (size_t p = 0; p < cards.size(); p++) {
        Family f;
        f.partners[0] = cards[p].sex == SEX_FEMALE ? -1 : int(p);
        f.partners[1] = cards[p].sex == SEX_FEMALE ? int(p) : -1;
        f.link[0] = f.link[1] = nullptr;
        for (const KinLink& child : cards[p].children) {
            int c = index(child.number);
            if (c < 0) {
                *warnings += "card " + std::to_string(cards[p].number) + ": a child link to card " +
                             std::to_string(child.number) + ", which is no card (left out)\n";
                continue;
            }
            if (covered.count({int(p), c})) continue;
            covered[{int(p), c}] = true;
            f.children.push_back({c, kin_relation(&child)});
        }
        if (!f.children.empty()) families.push_back(f);
    }
    // A parent link whose parent does not list the child is half a link: said, not written.
    for (const ExportCard& card : cards)
        for (const KinLink& parent : card.parents) {
            int p = index(parent.number);
            bool listed = false;
            if (p >= 0)
                for (const KinLink& child : cards[size_t(p)].children)
                    listed = listed || child.number == card.number;
            if (!listed)
                *warnings += "card " + std::to_string(card.number) + ": a parent link to card " +
                             std::to_string(parent.number) + " without its other half (left out)\n";
        }
    for (size_t i = 0; i < families.size(); i++) {
        for (int p : families[i].partners)
            if (p >= 0) cards[size_t(p)].fams.push_back(int(i));
        for (const auto& child : families[i].children)
            cards[size_t(child.first)].famc.push_back({int(i), child.second});
    }
    return families;
}

static void put_pedi(Writer* w, int relation) {
    static const char* const V5[4] = {"birth", "adopted", "foster", "foster"};
    static const char* const V7[4] = {"BIRTH", "ADOPTED", "OTHER", "OTHER"};
    put_line(w, 2, "PEDI", w->version >= 7 ? V7[relation & 3] : V5[relation & 3], false);
    if (relation == 2 && w->version >= 7) put_line(w, 3, "PHRASE", "Step");
    if (relation == 2 && w->version < 7) put_line(w, 2, "_PEDI", "step", false);
}

static void put_person(Writer* w, const ExportCard& card, int id) {
    std::string whose = "card " + std::to_string(card.number);
    w->out += "0 @I" + std::to_string(id) + "@ INDI\n";
    for (const std::string& name : card.names) put_line(w, 1, "NAME", gedcom_name(name));
    static const char* const SEX_TEXT[4] = {"", "M", "F", "U"};
    if (card.sex != SEX_NOT_GIVEN) put_line(w, 1, "SEX", SEX_TEXT[card.sex & 3], false);
    for (const auto& event : card.events) {
        int i = event.first;
        const uint8_t* data = event.second.data();
        std::string tag = event_tag(i);
        if (event_table.defs[i].type == EVENT_TEXT) {
            std::string text(reinterpret_cast<const char*>(data),
                             strnlen(reinterpret_cast<const char*>(data), 25));
            if (text.empty()) continue;
            if (is_text_tag(tag)) {
                put_line(w, 1, tag.c_str(), cp437_to_utf8(text));
            } else {
                put_line(w, 1, w->version >= 7 ? "FACT" : "EVEN", cp437_to_utf8(text));
                put_line(w, 2, "TYPE", cp437_to_utf8(event_label_upper(i)));
            }
            continue;
        }
        PackedDate date = card_le32(data);
        std::string place(reinterpret_cast<const char*>(data + 4),
                          strnlen(reinterpret_cast<const char*>(data + 4), 24));
        if ((date & DATE_PART_MASK) == 0 && place.empty()) continue;
        if (tag.empty() || is_text_tag(tag)) { // a date event of the file's own
            put_line(w, 1, "EVEN", "", false);
            put_line(w, 2, "TYPE", cp437_to_utf8(event_label_upper(i)));
        } else {
            put_line(w, 1, tag.c_str(), "", false);
        }
        put_date(w, 2, date, whose);
        if (!place.empty()) put_line(w, 2, "PLAC", cp437_to_utf8(place));
    }
    if (!card.texts[CARD_OCCUPATION].empty())
        put_line(w, 1, "OCCU", cp437_to_utf8(card.texts[CARD_OCCUPATION]));
    bool address = false;
    for (CardText f : {CARD_STREET, CARD_CITY, CARD_STATE, CARD_ZIP, CARD_COUNTY})
        address = address || !card.texts[f].empty();
    if (address || !card.texts[CARD_PHONE].empty()) {
        put_line(w, 1, "RESI", "", false);
        if (address) {
            put_line(w, 2, "ADDR", cp437_to_utf8(card.texts[CARD_STREET]));
            static const std::pair<CardText, const char*> PARTS[] = {
                {CARD_CITY, "CITY"}, {CARD_STATE, "STAE"}, {CARD_ZIP, "POST"}, {CARD_COUNTY, "_CNTY"}};
            for (const auto& part : PARTS)
                if (!card.texts[part.first].empty())
                    put_line(w, 3, part.second, cp437_to_utf8(card.texts[part.first]));
        }
        if (!card.texts[CARD_PHONE].empty()) put_line(w, 2, "PHON", cp437_to_utf8(card.texts[CARD_PHONE]));
    }
    if (!card.comments.empty()) put_line(w, 1, "NOTE", cp437_to_utf8(card.comments));
    for (int f : card.fams) put_line(w, 1, "FAMS", "@F" + std::to_string(f + 1) + "@", false);
    for (const auto& f : card.famc) {
        put_line(w, 1, "FAMC", "@F" + std::to_string(f.first + 1) + "@", false);
        put_pedi(w, f.second);
    }
}

static void put_family(Writer* w, const Family& f, int id, const std::vector<ExportCard>& cards) {
    w->out += "0 @F" + std::to_string(id) + "@ FAM\n";
    if (f.partners[0] >= 0) put_line(w, 1, "HUSB", "@I" + std::to_string(f.partners[0] + 1) + "@", false);
    if (f.partners[1] >= 0) put_line(w, 1, "WIFE", "@I" + std::to_string(f.partners[1] + 1) + "@", false);
    for (const auto& child : f.children)
        put_line(w, 1, "CHIL", "@I" + std::to_string(child.first + 1) + "@", false);
    const SpouseLink* link = f.link[0] != nullptr ? f.link[0] : f.link[1];
    if (link == nullptr) return;
    std::string whose = "card " + std::to_string(cards[size_t(f.partners[0])].number);
    std::string place(link->marriage_place, strnlen(link->marriage_place, sizeof link->marriage_place));
    if ((link->marriage_date & DATE_PART_MASK) != 0 || !place.empty()) {
        put_line(w, 1, "MARR", "", false);
        put_date(w, 2, link->marriage_date, whose);
        if (!place.empty()) put_line(w, 2, "PLAC", cp437_to_utf8(place));
    } else {
        put_line(w, 1, "MARR", "Y", false);
    }
    for (int side = 0; side < 2; side++) {
        const SpouseLink* l = f.link[side];
        if (l == nullptr) continue;
        int reason = spouse_end_reason(l);
        PackedDate end = l->end & DATE_PART_MASK;
        if (reason == 2) { // death: said by the death date of the other partner
            const ExportCard& other = cards[size_t(f.partners[1 - side])];
            PackedDate died = 0;
            for (const auto& e : other.events)
                if (e.first == death_event) died = card_le32(e.second.data()) & DATE_PART_MASK;
            if (end != died)
                *w->warnings +=
                    whose + ": a marriage ended by death on another date than the death (not said)\n";
            continue;
        }
        if (reason != 1 && reason != 3 && reason != 4) continue;
        if (side == 1 && f.link[0] != nullptr && spouse_end_reason(f.link[0]) == reason) continue;
        if (reason == 4) {
            put_line(w, 1, "EVEN", "", false);
            put_line(w, 2, "TYPE", "Marriage ended");
        } else {
            put_line(w, 1, reason == 3 ? "DIV" : "ANUL", end == 0 ? "Y" : "", false);
        }
        put_date(w, 2, end, whose);
    }
}

std::string gedcom_export_text(int version, const char* date_text, std::string* warnings) {
    Writer w;
    w.version = version;
    w.warnings = warnings;
    std::vector<ExportCard> cards;
    std::map<int, int> index_of;
    for (int n = 1; n <= highest_number; n++) {
        CardSummary summary;
        if (card_summary(n, &summary) != 1) continue;
        DeskEntry* entry = card_get(n);
        if (entry == nullptr) continue;
        ExportCard card;
        read_card(entry, &card);
        index_of[n] = int(cards.size());
        cards.push_back(card);
    }
    std::vector<Family> families = families_of(cards, index_of, warnings);
    w.out += "0 HEAD\n";
    if (version >= 7) {
        w.out += "1 GEDC\n2 VERS 7.0\n";
        w.out += std::string("1 SCHMA\n2 TAG _CNTY ") + COUNTY_TAG_URI + "\n";
    }
    char source_version[16];
    std::snprintf(source_version, sizeof source_version, "%d.%02d", VERSION_MAJOR, VERSION_MINOR);
    w.out += std::string("1 SOUR KINFOLIO\n2 NAME KINFOLIO kinged\n2 VERS ") + source_version + "\n";
    w.out += std::string("1 DATE ") + date_text + "\n";
    if (version < 7) {
        w.out += "1 SUBM @U1@\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n";
        w.out += "0 @U1@ SUBM\n1 NAME KINFOLIO user\n";
    }
    for (size_t i = 0; i < cards.size(); i++) put_person(&w, cards[i], int(i) + 1);
    for (size_t i = 0; i < families.size(); i++) put_family(&w, families[i], int(i) + 1, cards);
    w.out += "0 TRLR\n";
    return w.out;
}

int gedcom_export(const char* name, const char* path, int version, std::string* text, std::string* warnings,
                  std::string* message) {
    std::string crd = std::string(name) + ".CRD";
    if (strlen(name) == 0 || strlen(name) >= sizeof data_file_name || strchr(name, '/') != nullptr ||
        !fs_exists(crd.c_str())) {
        *message = crd + ": no such family file in the current folder";
        return GEDCOM_ERROR;
    }
    snprintf(data_file_name, sizeof data_file_name, "%s", name);
    if (!data_file_open(data_file_name)) {
        *message = crd + " could not be opened";
        return GEDCOM_ERROR;
    }
    pair_is_open = true;
    int year, month, day;
    clock_local_date(&year, &month, &day);
    static const char* const MONTHS[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                           "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    char date_text[16];
    snprintf(date_text, sizeof date_text, "%d %s %d", day, MONTHS[(month + 11) % 12], year);
    std::string out = gedcom_export_text(version, date_text, warnings);
    // The pair is left exactly as it was: nothing on the desk changed.
    db_close(key_index, update_stamp);
    data_file_close();
    desk_clear();
    pair_is_open = false;
    if (strcmp(path, "-") == 0 && text != nullptr) {
        *text = out;
        return GEDCOM_DONE;
    }
    std::string temp = std::string(path) + ".kinged-tmp";
    int handle = fs_create(temp.c_str());
    if (handle < 0) {
        *message = std::string(path) + ": " + fs_error_text(fs_last_error());
        return GEDCOM_ERROR;
    }
    long wrote = fs_write(handle, out.data(), out.size());
    int closed = fs_close(handle);
    if (wrote != long(out.size()) || closed != 0) {
        *message = std::string(path) + ": " + fs_error_text(fs_last_error());
        fs_remove(temp.c_str());
        return GEDCOM_ERROR;
    }
    if (fs_exists(path)) fs_remove(path);
    if (fs_rename(temp.c_str(), path) != 0) {
        *message = std::string(path) + ": " + fs_error_text(fs_last_error());
        fs_remove(temp.c_str());
        return GEDCOM_ERROR;
    }
    return GEDCOM_DONE;
}

} // namespace kinfolio
