// A family file pair out as GEDCOM 5.5.1 or 7.0, in UTF-8: every main card
// as an INDI (its names, sex, events, occupation, address and comments), one
// FAM per marriage holding the children both partners have, and a FAM with
// one parent alone for every other parent-child link. Persons and families
// are numbered in card order, so that the same pair always gives the same
// file (apart from the header's date).
#include "gedcom/gedcom.h"
#include "kinship/kinship.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "cards/cards.h"
#include "check/check.h"
#include "files/files.h"
#include "platform/platform.h"
#include "storage/storage.h"

namespace kinfolio {

constexpr size_t PLACE_WIDTH = 25;      // a place's field on the card, its zero included
constexpr size_t OCCUPATION_WIDTH = 21; // the occupation's field
constexpr size_t LINE_TEXT_LIMIT = 240; // characters of a value on one line (5.5.1 lines stay under 255)
// Where the 7.0 header documents the extension tag for the county.
constexpr const char* COUNTY_TAG_URI = "https://kinfolio.example/gedcom/county";

// GEDCOM tags of events, by the label beginnings of the file's events.
struct LabelTag {
    char label[5]; // upper-case label beginning
    char tag[5];
};
static constexpr LabelTag LABEL_TAGS[] = {
    {"CHR", "CHR"},   {"BAPT", "BAPM"}, {"BUR", "BURI"},  {"CREM", "CREM"}, {"EMIG", "EMIG"},
    {"IMMI", "IMMI"}, {"NATU", "NATU"}, {"CONF", "CONF"}, {"GRAD", "GRAD"}, {"RETI", "RETI"},
    {"PROB", "PROB"}, {"WILL", "WILL"}, {"CENS", "CENS"}, {"ADOP", "ADOP"}, {"RELI", "RELI"},
    {"EDUC", "EDUC"}, {"TITL", "TITL"}, {"NATI", "NATI"},
};
// The tags among them that GEDCOM gives a text, not a date and a place.
static constexpr char TEXT_EVENT_TAGS[][5] = {"RELI", "EDUC", "TITL", "NATI"};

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
    std::vector<CommentItem> items;        // the comments' lines, kept lines read
    std::vector<bool> used;                // items written as GEDCOM structures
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
    std::map<std::string, int> sources;          // what a source record says -> record number
    std::vector<const KeptLine*> source_records; // by record number - 1
    std::map<std::string, int> repositories;     // name and address -> repository number
    std::vector<const KeptLine*> repository_records; // by repository number - 1
    std::vector<const KeptLine*> media;          // by record number - 1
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

static std::string event_label_upper(FamilyFile& ff, int i) {
    std::string label(ff.event_table.defs[i].label, strnlen(ff.event_table.defs[i].label, EVENT_LABEL_SIZE));
    while (!label.empty() && label.back() == ' ') label.pop_back();
    return label;
}

// The GEDCOM tag of event i, or "" for an event of the file's own (EVEN / FACT with TYPE).
static const char* event_tag(FamilyFile& ff, int i) {
    if (i == ff.birth_event) return "BIRT";
    if (i == ff.death_event) return "DEAT";
    std::string label = event_label_upper(ff, i);
    for (char& c : label) c = char(toupper(uint8_t(c)));
    for (const LabelTag& t : LABEL_TAGS)
        if (label.compare(0, strlen(t.label), t.label) == 0) return t.tag;
    return "";
}

static void read_card(FamilyFile& ff, const DeskEntry* entry, ExportCard* out) {
    const CardRecord* card = &entry->card;
    out->number = card_number(card);
    for (int i = 0; i < card_name_count(card); i++) out->names.push_back(card_name(card, i));
    out->sex = card_sex(card);
    for (int f = 0; f < CARD_TEXT_COUNT; f++) {
        char text[32];
        card_text(card, CardText(f), text, sizeof text);
        out->texts[f] = text;
    }
    int n = event_count(&ff.event_table);
    if (n > EVENT_LIMIT) n = EVENT_LIMIT;
    for (int i = 0; i < n; i++) {
        const uint8_t* data = event_data(card, i);
        if (data == nullptr) continue;
        int size = ff.event_table.defs[i].type == EVENT_TEXT ? TEXT_EVENT_SIZE : DATE_EVENT_SIZE;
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
    comment_items(cp437_to_utf8(out->comments), &out->items);
    out->used.assign(out->items.size(), false);
    // A source's text and note are said on the card's first line that cites
    // it; a later line without them cites the same source.
    for (size_t i = 0; i < out->items.size(); i++) {
        KeptLine& line = out->items[i].line;
        if (!out->items[i].kept || line.head.compare(0, 6, "Source") != 0 ||
            !kept_part(line, "source text").empty() || !kept_part(line, "source note").empty())
            continue;
        for (size_t j = 0; j < i; j++) {
            const KeptLine& said = out->items[j].line;
            if (!out->items[j].kept || said.head.compare(0, 6, "Source") != 0 || said.value != line.value)
                continue;
            bool same = true;
            for (const char* part : {"author", "published", "repository", "repository address", "call number"})
                same = same && kept_part(said, part) == kept_part(line, part);
            if (!same) continue;
            for (const char* part : {"source text", "source note"}) kept_add(&line, part, kept_part(said, part));
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// The kept lines of the comments back into GEDCOM.

// The first kept line not yet written whose head is `head` and that `fits`
// (nullptr = any); it is marked written. -1 when none.
template <typename Fits>
static int take_kept(ExportCard* card, const std::string& head, Fits fits, size_t from = 0) {
    for (size_t i = from; i < card->items.size(); i++) {
        if (card->used[i] || !card->items[i].kept || card->items[i].line.head != head) continue;
        if (!fits(card->items[i].line)) continue;
        card->used[i] = true;
        return int(i);
    }
    return -1;
}
static bool any_line(const KeptLine&) {
    return true;
}

// The parts of a citation's line that the source record says, not the citation.
static constexpr char SOURCE_RECORD_PARTS[][20] = {"author",     "published",          "source text",
                                                   "source note", "repository",        "repository address",
                                                   "call number"};

// The number of the source record of a citation: one record per title and
// the record's parts, numbered as they first come.
static int source_record(Writer* w, const KeptLine& line) {
    std::string key = line.value;
    for (const char* part : SOURCE_RECORD_PARTS) key += "\x1f" + kept_part(line, part);
    auto found = w->sources.find(key);
    if (found != w->sources.end()) return found->second;
    w->source_records.push_back(&line);
    w->sources[key] = int(w->source_records.size());
    return int(w->source_records.size());
}

// A citation under the line of `level`: the source record (one per title,
// author and publication) and the citation's own parts.
static void put_citation(Writer* w, int level, const KeptLine& line) {
    int id = source_record(w, line);
    put_line(w, level, "SOUR", "@S" + std::to_string(id) + "@", false);
    std::string page = kept_part(line, "page"), date = kept_part(line, "date"),
                text = kept_part(line, "text");
    if (!page.empty()) put_line(w, level + 1, "PAGE", page);
    if (!date.empty() || !text.empty()) {
        put_line(w, level + 1, "DATA", "", false);
        if (!date.empty()) put_line(w, level + 2, "DATE", date, false);
        if (!text.empty()) put_line(w, level + 2, "TEXT", text);
    }
    std::string quality = kept_part(line, "quality"), note = kept_part(line, "note");
    if (!quality.empty()) put_line(w, level + 1, "QUAY", quality, false);
    if (!note.empty()) put_line(w, level + 1, "NOTE", note);
}

// Every unwritten "Note (OF)" line of the card as a NOTE under the line of `level`.
static void put_notes_of(Writer* w, ExportCard* card, int level, const std::string& of) {
    for (int i = take_kept(card, NOTE_HEAD_BEGINS + of + ")", any_line); i >= 0;
         i = take_kept(card, NOTE_HEAD_BEGINS + of + ")", any_line))
        put_line(w, level, "NOTE", card->items[size_t(i)].line.value);
}

// Every unwritten "Source (OF)" line of the card, under the line of `level`.
static void put_citations_of(Writer* w, ExportCard* card, int level, const std::string& of, size_t from = 0,
                             size_t to = size_t(-1)) {
    std::string head = of.empty() ? "Source" : "Source (" + of + ")";
    for (size_t i = from; i < card->items.size() && i < to; i++) {
        if (card->used[i] || !card->items[i].kept || card->items[i].line.head != head) continue;
        card->used[i] = true;
        put_citation(w, level, card->items[i].line);
    }
}

// A date text kept with its phrase, in the form of the version written:
// GEDCOM 7 the date and a PHRASE under it, 5.5.1 its own "INT 1850 (about
// the flood)" or "(an unreadable date)". A 5.5.1 phrase a line holds in its
// date text is taken as its phrase.
static void put_date_phrase(Writer* w, int level, std::string date, std::string phrase,
                            const std::string& whose) {
    std::string text, said;
    if (phrase.empty() && gedcom_date_phrase(date, &text, &said)) date = text, phrase = said;
    if (phrase.empty()) {
        put_line(w, level, "DATE", date, false);
    } else if (w->version >= 7) {
        put_line(w, level, "DATE", date, false);
        put_line(w, level + 1, "PHRASE", phrase);
    } else if (!(text = gedcom_date_phrase5(date, phrase)).empty()) {
        put_line(w, level, "DATE", text, false);
    } else {
        put_line(w, level, "DATE", date, false);
        *w->warnings +=
            whose + ": the phrase \"" + phrase + "\" of a date has no place in GEDCOM 5.5.1 (left out)\n";
    }
}

// A date: the text as given when a kept line holds one the card's date still
// matches, else the card's date.
static void put_kept_date(Writer* w, ExportCard* card, int level, PackedDate date, const std::string& what,
                          const std::string& whose) {
    int i = take_kept(card, what + " date as given", [&](const KeptLine& l) {
        return (gedcom_date_read(l.value).date & DATE_PART_MASK) == (date & DATE_PART_MASK);
    });
    if (i < 0) {
        put_date(w, level, date, whose);
        return;
    }
    const KeptLine& line = card->items[size_t(i)].line;
    put_date_phrase(w, level, line.value, kept_part(line, "phrase"), whose);
}

// The cut text of a place as the card holds it.
static std::string place_cut(const std::string& whole, size_t width) {
    int replaced = 0;
    std::string text = utf8_to_cp437(whole, &replaced);
    if (text.size() >= width) text.resize(width - 1);
    return text;
}

// A place: the whole text a kept line holds when the card's text is its cut,
// and the coordinates.
static void put_kept_place(Writer* w, ExportCard* card, int level, const std::string& place,
                           const std::string& what) {
    int i = take_kept(card, what + " place as given",
                      [&](const KeptLine& l) { return place_cut(l.value, PLACE_WIDTH) == place; });
    std::string text = i >= 0 ? card->items[size_t(i)].line.value : cp437_to_utf8(place);
    put_line(w, level, "PLAC", text);
    int c = take_kept(card, what + " coordinates", any_line);
    if (c < 0) return;
    std::string value = card->items[size_t(c)].line.value;
    size_t blank = value.find(' ');
    put_line(w, level + 1, "MAP", "", false);
    put_line(w, level + 2, "LATI", value.substr(0, blank), false);
    if (blank != std::string::npos) put_line(w, level + 2, "LONG", value.substr(blank + 1), false);
}

// True when an event of the card has something kept beside it.
static bool has_kept(const ExportCard* card, const std::string& what) {
    for (size_t i = 0; i < card->items.size(); i++) {
        if (card->used[i] || !card->items[i].kept) continue;
        const std::string& head = card->items[i].line.head;
        if (head == what + " date as given" || head == what + " place as given" ||
            head == "Source (" + what + ")" || head == NOTE_HEAD_BEGINS + what + ")")
            return true;
    }
    return false;
}

// A kept "Event" line as its GEDCOM event, followed by the citations that
// come after it up to the next event of that name.
static void put_event_line(Writer* w, ExportCard* card, size_t i, int level) {
    card->used[i] = true;
    const KeptLine& line = card->items[i].line;
    const char* known = gedcom_event_tag(line.value);
    std::string text = kept_part(line, "text");
    std::string tag = known != nullptr ? known : (w->version >= 7 && !text.empty()) ? "FACT" : "EVEN";
    std::string date = kept_part(line, "date"), phrase = kept_part(line, "phrase");
    bool bare = text.empty() && date.empty() && phrase.empty() && kept_part(line, "place").empty();
    put_line(w, level, tag.c_str(), bare && known != nullptr ? "Y" : text, !text.empty());
    if (known == nullptr) put_line(w, level + 1, "TYPE", line.value);
    std::string type = kept_part(line, "type");
    if (!type.empty() && known != nullptr) put_line(w, level + 1, "TYPE", type);
    if (!date.empty() || !phrase.empty())
        put_date_phrase(w, level + 1, date, phrase, "card " + std::to_string(card->number));
    std::string place = kept_part(line, "place"), where = kept_part(line, "where");
    if (!place.empty()) put_line(w, level + 1, "PLAC", place);
    if (!place.empty() && !where.empty()) {
        size_t blank = where.find(' ');
        put_line(w, level + 2, "MAP", "", false);
        put_line(w, level + 3, "LATI", where.substr(0, blank), false);
        if (blank != std::string::npos) put_line(w, level + 3, "LONG", where.substr(blank + 1), false);
    }
    std::string note = kept_part(line, "note");
    if (!note.empty()) put_line(w, level + 1, "NOTE", note);
    std::string with = kept_part(line, "with");
    std::string of = with.empty() ? line.value : line.value + " with " + with;
    size_t to = i + 1;
    while (to < card->items.size() &&
           !(card->items[to].kept && card->items[to].line.head == "Event" &&
             card->items[to].line.value == line.value && kept_part(card->items[to].line, "with") == with))
        to++;
    put_citations_of(w, card, level + 1, of, i + 1, to);
}

// An id line as its GEDCOM line.
static void put_id_line(Writer* w, ExportCard* card, size_t i, int level) {
    card->used[i] = true;
    const KeptLine& line = card->items[i].line;
    size_t blank = line.value.find(' ');
    std::string tag = line.value.substr(0, blank);
    put_line(w, level, tag.c_str(), blank == std::string::npos ? "" : line.value.substr(blank + 1));
    std::string type = kept_part(line, "type");
    if (!type.empty()) put_line(w, level + 1, "TYPE", type);
}

// True when a kept line's head is a GEDCOM tag word ("REFN").
static bool is_tag_word(const std::string& word) {
    if (word.empty()) return false;
    for (char c : word)
        if (!(isupper(uint8_t(c)) || isdigit(uint8_t(c)) || c == '_')) return false;
    return true;
}

// The NOTE of a card: its free lines and the kept lines nothing took, which
// are named on standard error.
static void put_rest(Writer* w, ExportCard* card, const std::string& whose) {
    std::string note;
    for (size_t i = 0; i < card->items.size(); i++) {
        if (card->used[i]) continue;
        // The duplicate search's mark names a card number of this file only.
        if (card->items[i].kept && card->items[i].line.head == NOT_DUPLICATE_HEAD) continue;
        if (card->items[i].kept)
            *w->warnings += whose +
                            ": a comment line that no longer says what it kept (written as a NOTE): " +
                            card->items[i].joined + "\n";
        if (!note.empty()) note += "\n";
        note += card->items[i].text;
    }
    if (!note.empty()) put_line(w, 1, "NOTE", note);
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

// The relation to a parent as the file gave it ("Foster"), from the child's
// kept "Relation to NAME" line ("" = none); the line is marked written.
static std::string relation_given(ExportCard* child, const ExportCard& parent) {
    if (parent.names.empty()) return "";
    std::string head = "Relation to " + kept_person_name(cp437_to_utf8(parent.names[0]));
    std::string given;
    for (size_t i = 0; i < child->items.size(); i++) {
        if (!child->items[i].kept || child->items[i].line.head != head) continue;
        child->used[i] = true;
        if (given.empty()) given = child->items[i].line.value;
    }
    return given;
}

// True when a word is one of the 5.5.1 PEDI words the card keeps as Other.
static bool is_pedi5_other(const std::string& given) {
    return strcasecmp(given.c_str(), "foster") == 0 || strcasecmp(given.c_str(), "sealing") == 0;
}

// The PEDI of a FAMC: the card's relation, and for Other the word the file gave.
static void put_pedi(Writer* w, int relation, const std::string& given) {
    static constexpr char V5[4][8] = {"birth", "adopted", "foster", "foster"};
    static constexpr char V7[4][8] = {"BIRTH", "ADOPTED", "OTHER", "OTHER"};
    if (relation == 3 && !given.empty()) {
        std::string upper = given;
        for (char& c : upper) c = char(toupper(uint8_t(c)));
        if (w->version >= 7) {
            bool word = upper == "FOSTER" || upper == "SEALING" || upper == "OTHER";
            put_line(w, 2, "PEDI", word ? upper : "OTHER", false);
            if (!word) put_line(w, 3, "PHRASE", given);
        } else {
            // A word 5.5.1 lacks goes on the family's CHIL line (_FREL / _MREL).
            std::string lower = given;
            for (char& c : lower) c = char(tolower(uint8_t(c)));
            put_line(w, 2, "PEDI", is_pedi5_other(given) ? lower : "foster", false);
        }
        return;
    }
    put_line(w, 2, "PEDI", w->version >= 7 ? V7[relation & 3] : V5[relation & 3], false);
    if (relation == 2 && w->version >= 7) put_line(w, 3, "PHRASE", "Step");
    if (relation == 2 && w->version < 7) put_line(w, 2, "_PEDI", "step", false);
}

// True when the card's source field holds what a citation of the card gives
// it (the title the import filled it with): the citation says it.
static bool said_by_citation(const ExportCard& card, const std::string& text) {
    for (const CommentItem& item : card.items)
        if (item.kept && item.line.head.compare(0, 6, "Source") == 0 &&
            gedcom_source_text(item.line.value) == text)
            return true;
    return false;
}

// The parts of a name a "Name as given" line keeps, under its NAME.
static void put_name_parts(Writer* w, ExportCard* card, size_t item) {
    const KeptLine& line = card->items[item].line;
    struct PartTag {
        char key[15];
        char tag[7];
    };
    static constexpr PartTag TAGS[] = {{"given", "GIVN"},          {"surname", "SURN"}, {"prefix", "NPFX"},
                                       {"surname prefix", "SPFX"}, {"suffix", "NSFX"},  {"nickname", "NICK"},
                                       {"married name", "_MARNM"}};
    static constexpr char TYPES[][13] = {"AKA", "BIRTH", "IMMIGRANT", "MAIDEN", "MARRIED", "PROFESSIONAL"};
    for (const auto& part : line.parts) {
        for (const PartTag& tag : TAGS)
            if (part.first == tag.key) put_line(w, 2, tag.tag, part.second);
        if (part.first == "note") put_line(w, 2, "NOTE", part.second);
        if (part.first != "type") continue;
        std::string upper = part.second;
        for (char& c : upper) c = char(toupper(uint8_t(c)));
        bool word = false;
        for (const char* t : TYPES) word = word || upper == t;
        if (w->version >= 7) {
            put_line(w, 2, "TYPE", word ? upper : "OTHER", false);
            if (!word) put_line(w, 3, "PHRASE", part.second);
        } else {
            std::string lower = part.second;
            for (char& c : lower) c = char(tolower(uint8_t(c)));
            put_line(w, 2, "TYPE", word ? lower : part.second);
        }
    }
    // The name's citations: the "Source (Name)" lines right after its line.
    size_t end = item + 1;
    while (end < card->items.size() && card->items[end].kept && card->items[end].line.head == "Source (Name)")
        end++;
    put_citations_of(w, card, 2, "Name", item + 1, end);
}

static void put_person(FamilyFile& ff, Writer* w, ExportCard& card, int id,
                       const std::vector<ExportCard>& cards, const std::vector<Family>& families) {
    std::string whose = "card " + std::to_string(card.number);
    w->out += "0 @I" + std::to_string(id) + "@ INDI\n";
    for (const std::string& name : card.names) {
        int i = take_kept(&card, "Name as given", [&](const KeptLine& l) {
            bool cut = false;
            return gedcom_stored_name(l.value, nullptr, 0, &cut) == name;
        });
        put_line(w, 1, "NAME", i >= 0 ? card.items[size_t(i)].line.value : gedcom_name(name));
        if (i >= 0) put_name_parts(w, &card, size_t(i));
    }
    // Names the card had no room for.
    for (int i = take_kept(&card, "Name as given", any_line); i >= 0;
         i = take_kept(&card, "Name as given", any_line)) {
        put_line(w, 1, "NAME", card.items[size_t(i)].line.value);
        put_name_parts(w, &card, size_t(i));
    }
    static constexpr char SEX_TEXT[4][2] = {"", "M", "F", "U"};
    if (card.sex != SEX_NOT_GIVEN) put_line(w, 1, "SEX", SEX_TEXT[card.sex & 3], false);
    for (int i = take_kept(&card, "Title", any_line); i >= 0; i = take_kept(&card, "Title", any_line))
        put_line(w, 1, "TITL", card.items[size_t(i)].line.value);
    for (size_t i = 0; i < card.items.size(); i++) {
        const CommentItem& item = card.items[i];
        if (card.used[i] || !item.kept || item.line.head != "Id" || !kept_part(item.line, "with").empty())
            continue;
        if (!is_tag_word(item.line.value.substr(0, item.line.value.find(' ')))) continue;
        put_id_line(w, &card, i, 1);
    }
    int source = gedcom_source_event(ff);
    for (const auto& event : card.events) {
        int i = event.first;
        const uint8_t* data = event.second.data();
        std::string tag = event_tag(ff, i);
        if (ff.event_table.defs[i].type == EVENT_TEXT) {
            std::string text(reinterpret_cast<const char*>(data),
                             strnlen(reinterpret_cast<const char*>(data), 25));
            if (text.empty() || (i == source && said_by_citation(card, text))) continue;
            if (is_text_tag(tag)) {
                put_line(w, 1, tag.c_str(), cp437_to_utf8(text));
            } else {
                put_line(w, 1, w->version >= 7 ? "FACT" : "EVEN", cp437_to_utf8(text));
                put_line(w, 2, "TYPE", cp437_to_utf8(event_label_upper(ff, i)));
            }
            continue;
        }
        PackedDate date = card_le32(data);
        std::string place(reinterpret_cast<const char*>(data + 4),
                          strnlen(reinterpret_cast<const char*>(data + 4), 24));
        std::string label = cp437_to_utf8(event_label_upper(ff, i));
        if ((date & DATE_PART_MASK) == 0 && place.empty() && !has_kept(&card, label)) continue;
        if (tag.empty() || is_text_tag(tag)) { // a date event of the file's own
            put_line(w, 1, "EVEN", "", false);
            put_line(w, 2, "TYPE", label);
        } else {
            put_line(w, 1, tag.c_str(), "", false);
        }
        put_kept_date(w, &card, 2, date, label, whose);
        if (!place.empty()) put_kept_place(w, &card, 2, place, label);
        put_citations_of(w, &card, 2, label);
        put_notes_of(w, &card, 2, label);
    }
    // The occupation field, unless a kept occupation event says it whole; the
    // address and phone under the first kept residence, else a RESI of their own.
    std::string occupation = cp437_to_utf8(card.texts[CARD_OCCUPATION]);
    for (const CommentItem& item : card.items)
        if (item.kept && item.line.head == "Event" && item.line.value == "Occupation" &&
            kept_part(item.line, "with").empty() &&
            place_cut(kept_part(item.line, "text"), OCCUPATION_WIDTH) == card.texts[CARD_OCCUPATION])
            occupation.clear();
    if (!occupation.empty()) put_line(w, 1, "OCCU", occupation);
    size_t residence = card.items.size();
    for (size_t i = 0; i < card.items.size() && residence == card.items.size(); i++)
        if (card.items[i].kept && card.items[i].line.head == "Event" &&
            card.items[i].line.value == "Residence" && kept_part(card.items[i].line, "with").empty())
            residence = i;
    bool address = false;
    for (CardText f : {CARD_STREET, CARD_CITY, CARD_STATE, CARD_ZIP, CARD_COUNTY})
        address = address || !card.texts[f].empty();
    for (size_t i = 0; i < card.items.size(); i++) {
        const CommentItem& item = card.items[i];
        if (card.used[i] || !item.kept || item.line.head != "Event" || !kept_part(item.line, "with").empty())
            continue;
        if (i == residence && (address || !card.texts[CARD_PHONE].empty())) continue;
        put_event_line(w, &card, i, 1);
    }
    if (address || !card.texts[CARD_PHONE].empty()) {
        if (residence < card.items.size())
            put_event_line(w, &card, residence, 1);
        else
            put_line(w, 1, "RESI", "", false);
        if (address) {
            put_line(w, 2, "ADDR", cp437_to_utf8(card.texts[CARD_STREET]));
            static constexpr struct {
                CardText text;
                char tag[6];
            } PARTS[] = {
                {CARD_CITY, "CITY"}, {CARD_STATE, "STAE"}, {CARD_ZIP, "POST"}, {CARD_COUNTY, "_CNTY"}};
            for (const auto& part : PARTS)
                if (!card.texts[part.text].empty())
                    put_line(w, 3, part.tag, cp437_to_utf8(card.texts[part.text]));
        }
        if (!card.texts[CARD_PHONE].empty()) put_line(w, 2, "PHON", cp437_to_utf8(card.texts[CARD_PHONE]));
    }
    for (int i = take_kept(&card, "Media", any_line); i >= 0; i = take_kept(&card, "Media", any_line)) {
        w->media.push_back(&card.items[size_t(i)].line);
        put_line(w, 1, "OBJE", "@M" + std::to_string(w->media.size()) + "@", false);
    }
    put_citations_of(w, &card, 1, "");
    for (int f : card.fams) put_line(w, 1, "FAMS", "@F" + std::to_string(f + 1) + "@", false);
    for (const auto& f : card.famc) {
        put_line(w, 1, "FAMC", "@F" + std::to_string(f.first + 1) + "@", false);
        std::string given;
        for (int p : families[size_t(f.first)].partners) {
            std::string word = p >= 0 ? relation_given(&card, cards[size_t(p)]) : "";
            if (given.empty()) given = word;
        }
        put_pedi(w, f.second, given);
    }
    put_rest(w, &card, whose);
}

// The kept lines of a couple, from either partner's card: each card names
// the other partner ("Source (Marriage with Ann Bell)").
struct Couple {
    ExportCard* card[2]; // the partners' cards
    std::string with[2]; // the name each card gives the other partner
};

// Every unwritten line of either partner's card about the couple for which
// `take` returns true, in card order.
template <typename Take>
static void couple_lines(Couple* c, Take take) {
    for (int side = 0; side < 2; side++)
        for (size_t i = 0; i < c->card[side]->items.size(); i++)
            if (!c->card[side]->used[i] && c->card[side]->items[i].kept)
                take(c->card[side], i, c->with[side]);
}

static void put_family(FamilyFile& ff, Writer* w, const Family& f, int id, std::vector<ExportCard>& cards) {
    w->out += "0 @F" + std::to_string(id) + "@ FAM\n";
    if (f.partners[0] >= 0) put_line(w, 1, "HUSB", "@I" + std::to_string(f.partners[0] + 1) + "@", false);
    if (f.partners[1] >= 0) put_line(w, 1, "WIFE", "@I" + std::to_string(f.partners[1] + 1) + "@", false);
    for (const auto& child : f.children) {
        put_line(w, 1, "CHIL", "@I" + std::to_string(child.first + 1) + "@", false);
        // A relation word 5.5.1 has no PEDI for goes with each parent.
        if (w->version >= 7 || child.second != 3) continue;
        for (int side = 0; side < 2; side++) {
            if (f.partners[side] < 0) continue;
            std::string given = relation_given(&cards[size_t(child.first)], cards[size_t(f.partners[side])]);
            if (!given.empty() && !is_pedi5_other(given))
                put_line(w, 2, side == 0 ? "_FREL" : "_MREL", given);
        }
    }
    const SpouseLink* link = f.link[0] != nullptr ? f.link[0] : f.link[1];
    if (link == nullptr) return;
    Couple c;
    for (int side = 0; side < 2; side++) {
        c.card[side] = &cards[size_t(f.partners[side])];
        c.with[side] = kept_person_name(cp437_to_utf8(cards[size_t(f.partners[1 - side])].names[0]));
    }
    std::string whose = "card " + std::to_string(c.card[0]->number);
    std::string place(link->marriage_place, strnlen(link->marriage_place, sizeof link->marriage_place));
    bool marriage_kept = false; // a marriage without date or place the file said
    couple_lines(&c, [&](ExportCard* card, size_t i, const std::string& with) {
        const KeptLine& l = card->items[i].line;
        if (l.head == "Event" && l.value == "Marriage" && kept_part(l, "with") == with &&
            l.parts.size() == 1) {
            card->used[i] = true;
            marriage_kept = true;
        }
    });
    auto sources = [&](const std::string& what) {
        couple_lines(&c, [&](ExportCard* card, size_t i, const std::string& with) {
            const KeptLine& l = card->items[i].line;
            if (l.head != "Source (" + what + " with " + with + ")") return;
            card->used[i] = true;
            put_citation(w, 2, l);
        });
    };
    auto notes = [&](const std::string& what) {
        couple_lines(&c, [&](ExportCard* card, size_t i, const std::string& with) {
            const KeptLine& l = card->items[i].line;
            if (l.head != NOTE_HEAD_BEGINS + what + " with " + with + ")") return;
            card->used[i] = true;
            put_line(w, 2, "NOTE", l.value);
        });
    };
    auto kept_date = [&](PackedDate date, const std::string& what) {
        // The text as given from the first card that has it; the other card's copy goes with it.
        bool said = false;
        for (int side = 0; side < 2; side++) {
            ExportCard* card = c.card[side];
            int i = take_kept(card, what + " date as given", [&](const KeptLine& l) {
                return (gedcom_date_read(l.value).date & DATE_PART_MASK) == (date & DATE_PART_MASK);
            });
            if (i < 0 || said) continue;
            said = true;
            card->used[size_t(i)] = false;
            put_kept_date(w, card, 2, date, what, whose);
        }
        if (!said) put_date(w, 2, date, whose);
    };
    if ((link->marriage_date & DATE_PART_MASK) != 0 || !place.empty() || marriage_kept) {
        bool bare = (link->marriage_date & DATE_PART_MASK) == 0 && place.empty();
        put_line(w, 1, "MARR", bare ? "Y" : "", false);
        kept_date(link->marriage_date, "Marriage");
        if (!place.empty()) {
            ExportCard* card = c.card[0];
            for (int side = 0; side < 2; side++)
                if (take_kept(c.card[side], "Marriage place as given", [&](const KeptLine& l) {
                        return place_cut(l.value, PLACE_WIDTH) == place;
                    }) >= 0) {
                    card = c.card[side];
                    for (size_t i = 0; i < card->items.size(); i++)
                        if (card->items[i].line.head == "Marriage place as given" && card->used[i]) {
                            card->used[i] = false;
                            break;
                        }
                    break;
                }
            put_kept_place(w, card, 2, place, "Marriage");
        }
        sources("Marriage");
        notes("Marriage");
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
                if (e.first == ff.death_event) died = card_le32(e.second.data()) & DATE_PART_MASK;
            if (end != died)
                *w->warnings +=
                    whose + ": a marriage ended by death on another date than the death (not said)\n";
            continue;
        }
        if (reason != 1 && reason != 3 && reason != 4) continue;
        if (side == 1 && f.link[0] != nullptr && spouse_end_reason(f.link[0]) == reason) continue;
        const char* what = reason == 4 ? "Marriage ended" : reason == 3 ? "Divorce" : "Annulment";
        if (reason == 4) {
            put_line(w, 1, "EVEN", "", false);
            put_line(w, 2, "TYPE", "Marriage ended");
        } else {
            put_line(w, 1, reason == 3 ? "DIV" : "ANUL", end == 0 ? "Y" : "", false);
        }
        kept_date(end, what);
        sources(what);
        notes(what);
    }
    // The couple's other events, their sources and ids.
    couple_lines(&c, [&](ExportCard* card, size_t i, const std::string& with) {
        const KeptLine& l = card->items[i].line;
        if (l.head == "Event" && kept_part(l, "with") == with) put_event_line(w, card, i, 1);
    });
    couple_lines(&c, [&](ExportCard* card, size_t i, const std::string& with) {
        const KeptLine& l = card->items[i].line;
        if (l.head == "Source (Family with " + with + ")") {
            card->used[i] = true;
            put_citation(w, 1, l);
        }
    });
    couple_lines(&c, [&](ExportCard* card, size_t i, const std::string& with) {
        const KeptLine& l = card->items[i].line;
        if (l.head == "Id" && kept_part(l, "with") == with &&
            is_tag_word(l.value.substr(0, l.value.find(' '))))
            put_id_line(w, card, i, 1);
    });
    couple_lines(&c, [&](ExportCard* card, size_t i, const std::string& with) {
        const KeptLine& l = card->items[i].line;
        if (l.head == std::string(NOTE_HEAD_BEGINS) + "Family with " + with + ")") {
            card->used[i] = true;
            put_line(w, 1, "NOTE", l.value);
        }
    });
}

// The source and media records the citations and links named.
static void put_records(Writer* w) {
    for (size_t i = 0; i < w->source_records.size(); i++) {
        const KeptLine& line = *w->source_records[i];
        w->out += "0 @S" + std::to_string(i + 1) + "@ SOUR\n";
        if (line.value != "(no title)") put_line(w, 1, "TITL", line.value);
        std::string author = kept_part(line, "author"), published = kept_part(line, "published");
        if (!author.empty()) put_line(w, 1, "AUTH", author);
        if (!published.empty()) put_line(w, 1, "PUBL", published);
        std::string text = kept_part(line, "source text"), note = kept_part(line, "source note");
        if (!text.empty()) put_line(w, 1, "TEXT", text);
        if (!note.empty()) put_line(w, 1, "NOTE", note);
        std::string repository = kept_part(line, "repository"), address = kept_part(line, "repository address");
        if (repository.empty() && address.empty()) continue;
        // One repository record per name and address, numbered as they first come.
        std::string key = repository + "\x1f" + address;
        auto found = w->repositories.find(key);
        if (found == w->repositories.end()) {
            w->repository_records.push_back(&line);
            found = w->repositories.emplace(key, int(w->repository_records.size())).first;
        }
        put_line(w, 1, "REPO", "@R" + std::to_string(found->second) + "@", false);
        std::string call = kept_part(line, "call number");
        if (!call.empty()) put_line(w, 2, "CALN", call);
    }
    for (size_t i = 0; i < w->repository_records.size(); i++) {
        const KeptLine& line = *w->repository_records[i];
        w->out += "0 @R" + std::to_string(i + 1) + "@ REPO\n";
        std::string name = kept_part(line, "repository"), address = kept_part(line, "repository address");
        put_line(w, 1, "NAME", name.empty() ? "(no name)" : name); // a repository has a name
        if (!address.empty()) put_line(w, 1, "ADDR", address);
    }
    for (size_t i = 0; i < w->media.size(); i++) {
        const KeptLine& line = *w->media[i];
        w->out += "0 @M" + std::to_string(i + 1) + "@ OBJE\n";
        put_line(w, 1, "FILE", line.value);
        std::string form = kept_part(line, "form"), title = kept_part(line, "title");
        if (!form.empty()) put_line(w, 2, "FORM", form, false);
        if (!title.empty()) put_line(w, 2, "TITL", title);
    }
}

std::string gedcom_export_text(FamilyFile& ff, int version, const char* date_text, std::string* warnings,
                               int* unreadable) {
    if (unreadable != nullptr) *unreadable = 0;
    Writer w;
    w.version = version;
    w.warnings = warnings;
    std::vector<ExportCard> cards;
    std::map<int, int> index_of;
    for (int n = 1; n <= ff.highest_number; n++) {
        CardSummary summary;
        if (card_summary(ff, n, &summary) != 1) continue;
        DeskEntry* entry = card_get(ff, n);
        bool damaged = entry != nullptr && unreadable != nullptr && !check_card_layout(&entry->card).is_ok();
        if (entry == nullptr || damaged) {
            if (unreadable != nullptr && *unreadable == 0) *unreadable = n;
            continue;
        }
        ExportCard card;
        read_card(ff, entry, &card);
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
    // Source records numbered in card order, as their citations first come.
    for (const ExportCard& card : cards)
        for (const CommentItem& item : card.items)
            if (item.kept && item.line.head.compare(0, 6, "Source") == 0) source_record(&w, item.line);
    // The families first, so that the persons' notes leave out what they took.
    std::string head = w.out;
    w.out.clear();
    for (size_t i = 0; i < families.size(); i++) put_family(ff, &w, families[i], int(i) + 1, cards);
    std::string family_text = w.out;
    w.out = head;
    for (size_t i = 0; i < cards.size(); i++) put_person(ff, &w, cards[i], int(i) + 1, cards, families);
    w.out += family_text;
    put_records(&w);
    w.out += "0 TRLR\n";
    return w.out;
}

int gedcom_export(FamilyFile& ff, const char* name, const char* path, int version, std::string* text,
                  std::string* warnings, std::string* message) {
    std::string crd = std::string(name) + ".CRD";
    if (strlen(name) == 0 || strlen(name) >= sizeof ff.data_file_name || strchr(name, '/') != nullptr ||
        !fs_exists(crd.c_str())) {
        *message = crd + ": no such family file in the current folder";
        return GEDCOM_ERROR;
    }
    // The pair is read as the check command reads it: the card file opened for
    // reading only, nothing written to either file, the index looked at and
    // named when it is damaged (the cards do not need it).
    PairCheck check;
    Status named = check_pair_paths(name, &check.paths);
    if (!named.is_ok()) {
        *message = named.message();
        return GEDCOM_ERROR;
    }
    snprintf(ff.data_file_name, sizeof ff.data_file_name, "%s", name);
    if (!check_open_card_file(ff, &check, false)) {
        *message = crd + ": " + check.report.stopped;
        check_close_card_file(ff, &check);
        return GEDCOM_ERROR;
    }
    check_records(ff, &check);
    check_index(ff, &check);
    for (const std::string& problem : check.report.problems)
        if (problem.compare(0, 7, "index: ") == 0)
            *warnings +=
                check.paths.key_path + ": " + problem.substr(7) +
                " (the cards are read without it; kinfolio rebuilds it when it opens the family file)\n";
    int year, month, day;
    clock_local_date(&year, &month, &day);
    static constexpr char MONTHS[12][4] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                           "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    char date_text[16];
    snprintf(date_text, sizeof date_text, "%d %s %d", day, MONTHS[(month + 11) % 12], year);
    int unreadable = 0;
    std::string out = gedcom_export_text(ff, version, date_text, warnings, &unreadable);
    // Nothing on the desk changed: the cards go, and the card file is closed unwritten.
    desk_clear(ff);
    check_close_card_file(ff, &check);
    // A card left out would be a person lost from the export: nothing is written.
    if (unreadable != 0) {
        *message = "card " + std::to_string(unreadable) + " could not be read whole; nothing was written";
        return GEDCOM_ERROR;
    }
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
