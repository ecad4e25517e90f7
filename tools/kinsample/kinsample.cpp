// kinsample: writes the sample family, a fictional family of five generations,
// as the family file pair SAMPLE.CRD / SAMPLE.KEY (or another stem) in a folder.
//
//   kinsample FOLDER [STEM]
//
// The people and their links are the two tables below. The pair is made by the
// program's own functions, as the card form and the link dialogues make it: a
// new pair with the built-in event table, a card from the number pool for each
// person with its names in the index, both halves of every link, the link
// lists sorted in the program's order, the cards filed and the pair closed. So
// the sample stays a valid family file whatever the format code becomes.
//
// The functions run on the program's in-memory console; nothing is shown and
// no key is asked for. A question the program asks on the way (a full disk, a
// damaged file) has no answer here: the console then prints the screen and
// the tool ends with a failure, and no pair is left half-written under STEM.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cards/cards.h"
#include "files/files.h"
#include "form/form.h"
#include "links/links.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "storage/storage.h"

namespace kinfolio {
namespace {

// The session the sample is written in, as the program would write it. Made on first use, so
// that it goes before the machine's own state when the process ends.
static Session& sample_session() {
    static Session session;
    return session;
}

// One person of the sample. Dates are written as a user types them into a date
// field ("14 Mar 1858", "Jun 1880", "1861"), optionally after "abt ", "bef " or
// "aft " for the qualifier; "" is no date.
struct SamplePerson {
    const char* id;      // how the links below name the person
    const char* names;   // primary name, then aka names, each «Surname,Given Middle», separated by "|"
    char sex;            // 'M', 'F', 'U'
    const char* born;    // birth date
    const char* born_at; // birth place
    const char* died;    // death date
    const char* died_at; // death place
    const char* occupation;
    const char* christened; // christening date and place ("date|place")
    const char* buried;     // burial date and place ("date|place")
    const char* source;     // the Source event's text
    const char* address;    // "street|city|state|zip|phone|county", or ""
    const char* comments;   // lines separated by "\n"
};

// A marriage: the two spouses, the date and place, and how it ended ("" still
// married, "Divorce date", or "Death date" of the spouse named by `died`).
struct SampleMarriage {
    const char* husband;
    const char* wife;
    const char* date;
    const char* place;
    const char* end_reason; // "", "Divorce", "Death"
    const char* end_date;   // the divorce date; a death uses the deceased's death date
    const char* died;       // with "Death": the id of the spouse who died
};

// A parent and child: the relation as the link dialogue offers it.
struct SampleParent {
    const char* parent;
    const char* child;
    int relation; // 0 Biological, 1 Adopted, 2 Step, 3 Other
};

const SamplePerson PEOPLE[] = {
    // Generation 1
    {"josiah", "Hollenbeck,Josiah Amos|Hollenbeck,Joe ", 'M', "14 Mar 1858", "Millbrook", "2 Nov 1931",
     "Millbrook", "Blacksmith", "28 Mar 1858|St Anne's, Millbrook", "6 Nov 1931|Millbrook Cemetery",
     "Millbrook parish register", "",
     "Kept the forge on Mill Lane for forty years.\nHis anvil is still in the family."},
    {"martha", "Pryce,Martha Ellen|Hollenbeck,Martha Ellen", 'F', "abt 1861", "Cold Harbour", "19 Jan 1902",
     "Millbrook", "Seamstress", "", "23 Jan 1902|Millbrook Cemetery", "Family Bible", "",
     "Birth year from her age at marriage; no\nbaptism found in Cold Harbour."},
    {"clara", "Dunmore,Clara Beth|Hollenbeck,Clara Beth", 'F', "3 May 1870", "Harlow Bay", "aft 1950", "", "",
     "", "", "", "", "Josiah's second wife."},
    {"thomas", "Marwood,Thomas Edward", 'M', "9 Sep 1862", "Eastwick", "30 Apr 1940", "Eastwick",
     "Schoolmaster", "21 Sep 1862|Eastwick Chapel", "", "Eastwick school log book", "", ""},
    {"hannah", "Quill,Hannah |Marwood,Hannah ", 'F', "bef 1867", "Ferry Cross", "12 Dec 1938", "Eastwick", "",
     "", "", "", "", ""},
    // Generation 2
    {"samuel", "Hollenbeck,Samuel Josiah", 'M', "2 Apr 1881", "Millbrook", "17 Aug 1955", "Millbrook",
     "Carpenter", "17 Apr 1881|St Anne's, Millbrook", "", "Millbrook parish register", "", ""},
    {"ada", "Hollenbeck,Ada Mae|Fenwick,Ada Mae|Kessler,Ada Mae", 'F', "25 Jul 1884", "Millbrook",
     "5 Feb 1969", "Harlow Bay", "Milliner", "", "", "", "",
     "Divorced Robert Fenwick in 1912, which the\nfamily did not speak of."},
    {"walter", "Hollenbeck,Walter ", 'M', "11 Oct 1888", "Millbrook", "Mar 1917", "Lost at sea", "Deckhand",
     "", "", "Harbour board notice", "", "Sailed on the coaster Marigold, lost with\nall hands."},
    {"lillian", "Hollenbeck,Lillian Rose", 'F', "8 Jun 1906", "Harlow Bay", "22 Sep 1990", "Harlow Bay",
     "Nurse", "", "", "", "", "Half-sister of Samuel, Ada and Walter."},
    {"eliza", "Marwood,Eliza Jane|Hollenbeck,Eliza Jane", 'F', "16 Feb 1886", "Eastwick", "3 Mar 1962",
     "Millbrook", "", "", "", "", "", ""},
    {"george", "Marwood,George Henry", 'M', "1 Jan 1889", "Eastwick", "1958", "", "Railway clerk", "", "", "",
     "", ""},
    {"robert_f", "Fenwick,Robert ", 'M', "abt 1880", "Cold Harbour", "", "", "Salesman", "", "", "", "", ""},
    {"william", "Calloway,William Henry", 'M', "17 Mar 1878", "Greyford", "8 Oct 1949", "Greyford", "Farmer",
     "", "3 Nov 1949|Greyford churchyard", "", "", "Farmed Calloway Hill until Arthur took it on."},
    {"agnes", "Royce,Agnes |Calloway,Agnes ", 'F', "abt 1882", "Greyford", "1960", "Greyford", "", "", "", "",
     "", ""},
    {"otto", "Kessler,Otto Friedrich", 'M', "20 Nov 1879", "Bremen", "14 Jan 1950", "Harlow Bay", "Baker", "",
     "", "Naturalisation record", "", ""},
    // Generation 3
    {"arthur", "Hollenbeck,Arthur James", 'M', "4 May 1907", "Millbrook", "29 Jun 1988", "Millbrook",
     "Dairy farmer", "", "", "", "", "Took over the Calloway farm in 1934."},
    {"margaret", "Hollenbeck,Margaret Ann|Tennant,Margaret Ann", 'F', "19 Aug 1910", "Millbrook",
     "11 Nov 2001", "Eastwick", "Teacher", "", "", "", "", ""},
    {"frances", "Hollenbeck,Frances ", 'F', "2 Feb 1914", "Millbrook", "", "", "Typist", "", "", "", "", ""},
    {"daniel", "Hollenbeck,Daniel |Ashby,Daniel ", 'M', "abt 1919", "Harlow Bay", "7 Jul 1999", "Millbrook",
     "Mechanic", "", "", "Adoption order, 1921", "",
     "Born Daniel Ashby; adopted by Samuel and\nEliza in 1921."},
    {"ruth", "Calloway,Ruth Ellen|Hollenbeck,Ruth Ellen", 'F', "12 Dec 1909", "Greyford", "3 Apr 1995",
     "Millbrook", "", "", "", "", "", ""},
    {"harold", "Fenwick,Harold ", 'M', "30 Mar 1905", "Harlow Bay", "1979", "", "Printer", "", "", "", "",
     ""},
    {"edwin", "Tennant,Edwin Lloyd", 'M', "5 Jan 1906", "Eastwick", "18 May 1980", "Eastwick", "Chemist", "",
     "", "", "", ""},
    // Generation 4
    {"robert", "Hollenbeck,Robert Arthur|Hollenbeck,Bob ", 'M', "15 Jan 1932", "Millbrook", "", "",
     "Engineer", "7 Feb 1932|St Anne's, Millbrook", "", "",
     "12 Orchard Road|Millbrook|MB|MB4 2TR|555-0142|Westmere", ""},
    {"helen", "Hollenbeck,Helen Louise|Okafor,Helen Louise", 'F', "28 Oct 1935", "Millbrook", "", "",
     "Librarian", "", "", "", "4 Quay Street|Harlow Bay|HB|HB1 7QS|555-0177|Westmere", ""},
    {"tom", "Hollenbeck,Thomas Samuel", 'M', "3 Jun 1938", "Millbrook", "9 Sep 2010", "Greyford", "Surveyor",
     "", "", "", "", ""},
    {"alice", "Tennant,Alice May", 'F', "14 Jul 1934", "Eastwick", "", "", "Pharmacist", "", "", "", "", ""},
    {"karin", "Lindqvist,Karin |Hollenbeck,Karin ", 'F', "2 Feb 1936", "Uppsala", "", "", "Translator", "",
     "", "", "12 Orchard Road|Millbrook|MB|MB4 2TR|555-0142|Westmere",
     "Came to Millbrook in 1955 as an au pair."},
    {"nils", "Lindqvist,Nils Erik", 'M', "22 Jan 1904", "Uppsala", "1983", "Uppsala", "Printer", "", "",
     "Letters from Uppsala", "", ""},
    {"ingrid", "Berg,Ingrid |Lindqvist,Ingrid ", 'F', "5 Sep 1907", "Gavle", "", "", "Seamstress", "", "", "",
     "", ""},
    {"peter", "Okafor,Peter Chidi", 'M', "19 Apr 1933", "Lagos", "1 Dec 2015", "Harlow Bay", "Physician", "",
     "", "", "", ""},
    // Generation 5
    {"susan", "Hollenbeck,Susan Karin|Marsh,Susan Karin", 'F', "6 Aug 1960", "Millbrook", "", "", "Architect",
     "", "", "Birth certificate", "", "Keeps the family papers."},
    {"mark", "Hollenbeck,Mark Robert", 'M', "21 Mar 1963", "Millbrook", "", "", "Teacher", "", "", "", "",
     ""},
    {"grace", "Okafor,Grace Helen", 'F', "11 Nov 1958", "Harlow Bay", "", "", "Solicitor", "", "", "", "",
     ""},
    {"david", "Okafor,David Peter", 'M', "abt 1961", "Harlow Bay", "", "", "", "", "", "", "", ""},
};

const SampleMarriage MARRIAGES[] = {
    {"josiah", "martha", "12 Jun 1880", "Millbrook", "Death", "", "martha"},
    {"josiah", "clara", "4 Oct 1904", "Harlow Bay", "", "", ""},
    {"thomas", "hannah", "abt 1885", "Eastwick", "", "", ""},
    {"samuel", "eliza", "30 Sep 1905", "Eastwick", "", "", ""},
    {"robert_f", "ada", "1 May 1903", "Millbrook", "Divorce", "Aug 1912", ""},
    {"otto", "ada", "18 Feb 1915", "Harlow Bay", "", "", ""},
    {"william", "agnes", "12 Apr 1905", "Greyford", "", "", ""},
    {"arthur", "ruth", "7 Jun 1930", "Greyford", "", "", ""},
    {"nils", "ingrid", "abt 1930", "Uppsala", "", "", ""},
    {"edwin", "margaret", "23 Jul 1932", "Millbrook", "", "", ""},
    {"robert", "karin", "14 Jun 1958", "Millbrook", "", "", ""},
    {"peter", "helen", "2 Sep 1956", "Harlow Bay", "", "", ""},
};

const SampleParent PARENTS[] = {
    {"josiah", "samuel", 0},  {"martha", "samuel", 0},   {"josiah", "ada", 0},     {"martha", "ada", 0},
    {"josiah", "walter", 0},  {"martha", "walter", 0},   {"clara", "walter", 2},   {"josiah", "lillian", 0},
    {"clara", "lillian", 0},  {"thomas", "eliza", 0},    {"hannah", "eliza", 0},   {"thomas", "george", 0},
    {"hannah", "george", 0},  {"samuel", "arthur", 0},   {"eliza", "arthur", 0},   {"samuel", "margaret", 0},
    {"eliza", "margaret", 0}, {"samuel", "frances", 0},  {"eliza", "frances", 0},  {"samuel", "daniel", 1},
    {"eliza", "daniel", 1},   {"robert_f", "harold", 0}, {"ada", "harold", 0},     {"arthur", "robert", 0},
    {"ruth", "robert", 0},    {"arthur", "helen", 0},    {"ruth", "helen", 0},     {"arthur", "tom", 0},
    {"ruth", "tom", 0},       {"edwin", "alice", 0},     {"margaret", "alice", 0}, {"robert", "susan", 0},
    {"karin", "susan", 0},    {"robert", "mark", 0},     {"karin", "mark", 0},     {"peter", "grace", 0},
    {"helen", "grace", 0},    {"peter", "david", 0},     {"helen", "david", 0},    {"william", "ruth", 0},
    {"agnes", "ruth", 0},     {"nils", "karin", 0},      {"ingrid", "karin", 0},
};

constexpr int PEOPLE_COUNT = int(sizeof PEOPLE / sizeof PEOPLE[0]);

// Reports a fault on standard error and ends the tool with exit code 1.
[[noreturn]] void fail(const std::string& why) {
    std::string line = "kinsample: " + why + "\n";
    fs_write(2, line.data(), line.size());
    platform_exit(1);
}

std::vector<std::string> split(const char* text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == separator) {
            parts.push_back(part);
            part.clear();
        } else {
            part += *p;
        }
    }
    parts.push_back(part);
    return parts;
}

// A date as the date field reads it, with its qualifier word.
PackedDate sample_date(const char* text) {
    struct Word {
        const char* prefix;
        int qualifier;
    };
    static const Word WORDS[] = {{"abt ", DATE_APPROX}, {"bef ", DATE_BEFORE}, {"aft ", DATE_AFTER}};
    int qualifier = DATE_EXACT;
    for (const Word& word : WORDS) {
        if (std::strncmp(text, word.prefix, std::strlen(word.prefix)) == 0) {
            qualifier = word.qualifier;
            text += std::strlen(word.prefix);
        }
    }
    if (*text == '\0') return 0;
    PackedDate date = date_from_text(text, int(std::strlen(text)), 0);
    if (date_year(date) == 0) fail(std::string("no year in the date \"") + text + "\"");
    return date_with_qualifier(date, qualifier);
}

// The index of the event whose label begins with `label` in the file's table.
int event_named(const char* label) {
    for (int i = 0; i < event_count(&sample_session().family.event_table); ++i)
        if (std::strncmp(sample_session().family.event_table.defs[i].label, label, std::strlen(label)) == 0)
            return i;
    fail(std::string("the event table has no ") + label);
}

// Writes a date event's date and place into the card's event data.
void put_date_event(DeskEntry* entry, int event, const char* date_and_place) {
    if (*date_and_place == '\0') return;
    std::vector<std::string> parts = split(date_and_place, '|');
    uint8_t* data = event_data(&entry->card, event);
    if (data == nullptr) fail("no room for an event");
    card_put_le32(data, sample_date(parts[0].c_str()));
    if (parts.size() > 1) std::snprintf(reinterpret_cast<char*>(data + 4), 25, "%s", parts[1].c_str());
}

// Inserts `bytes` into the card's variable area at `at`.
void insert_bytes(DeskEntry* entry, int at, const std::string& bytes) {
    if (!card_area_resize(entry, at, int(bytes.size())).is_ok()) fail("no room on a card");
    std::memcpy(entry->card.bytes + CARD_HEAD_SIZE + at, bytes.data(), bytes.size());
}

// A new card for the person, its names indexed, on the desk as the card form
// leaves a card it created.
DeskEntry* make_card(const SamplePerson& person) {
    DeskEntry* entry = nullptr;
    if (!card_load(sample_session().family, 0, &entry).is_ok()) fail("no new card");
    std::vector<std::string> names = split(person.names, '|');
    std::string block;
    for (const std::string& name : names) {
        if (name.empty() || name.size() > size_t(NAME_LIMIT)) fail("bad name \"" + name + "\"");
        block += name + '\0';
    }
    insert_bytes(entry, 0, block);
    card_set_names_length(&entry->card, int(block.size()));

    CardRecord* card = &entry->card;
    card_set_sex(card, person.sex == 'M' ? SEX_MALE : person.sex == 'F' ? SEX_FEMALE : SEX_UNKNOWN);
    card_set_birth_date(card, sample_date(person.born));
    card_set_text(card, CARD_BIRTH_PLACE, person.born_at);
    card_set_death_date(card, sample_date(person.died));
    card_set_text(card, CARD_DEATH_PLACE, person.died_at);
    card_set_text(card, CARD_OCCUPATION, person.occupation);
    if (*person.address != '\0') {
        static const CardText ADDRESS_FIELDS[] = {CARD_STREET, CARD_CITY,  CARD_STATE,
                                                  CARD_ZIP,    CARD_PHONE, CARD_COUNTY};
        std::vector<std::string> parts = split(person.address, '|');
        for (size_t i = 0; i < parts.size() && i < 6; ++i)
            card_set_text(card, ADDRESS_FIELDS[i], parts[i].c_str());
    }
    put_date_event(entry, event_named("Chrstn"), person.christened);
    put_date_event(entry, event_named("Burial"), person.buried);
    if (*person.source != '\0') {
        uint8_t* data = event_data(card, event_named("Source"));
        if (data == nullptr) fail("no room for the source");
        std::snprintf(reinterpret_cast<char*>(data), TEXT_EVENT_SIZE, "%s", person.source);
    }
    if (*person.comments != '\0') insert_bytes(entry, comments_offset(card), person.comments);

    Status layout = check_card_layout(card);
    if (!layout.is_ok()) fail("card layout: " + layout.message());
    if (add_card_name_keys(sample_session().family.key_index, card, card_number(card)) != 0)
        fail("the index is full");
    sample_session().family.desk[sample_session().family.desk_count++] = entry;
    return entry;
}

DeskEntry* card_of(const std::vector<DeskEntry*>& cards, const char* id) {
    for (int i = 0; i < PEOPLE_COUNT; ++i)
        if (std::strcmp(PEOPLE[i].id, id) == 0) return cards[size_t(i)];
    fail(std::string("no person \"") + id + "\"");
}

// Appends one half of a marriage to the card's spouse list.
void append_spouse_link(DeskEntry* entry, const SpouseLink& link) {
    int i = card_spouse_count(&entry->card);
    if (!card_area_resize(entry, spouse_link_offset(&entry->card, i), SPOUSE_LINK_SIZE).is_ok()) fail("no room");
    card_set_spouse_count(&entry->card, i + 1);
    if (spouse_link_write(&entry->card, i, &link) != 1) fail("spouse link not written");
}

// Both halves of a marriage; a death is recorded on the survivor's half only,
// with the deceased's death date, as the marriage dialogue records it.
void marry(const std::vector<DeskEntry*>& cards, const SampleMarriage& m) {
    DeskEntry* husband = card_of(cards, m.husband);
    DeskEntry* wife = card_of(cards, m.wife);
    SpouseLink to_wife = {}, to_husband = {};
    to_wife.spouse = card_number(&wife->card);
    to_husband.spouse = card_number(&husband->card);
    to_wife.marriage_date = to_husband.marriage_date = sample_date(m.date);
    std::snprintf(to_wife.marriage_place, sizeof to_wife.marriage_place, "%s", m.place);
    std::memcpy(to_husband.marriage_place, to_wife.marriage_place, sizeof to_wife.marriage_place);
    if (std::strcmp(m.end_reason, "Death") == 0) {
        bool wife_died = std::strcmp(m.died, m.wife) == 0;
        DeskEntry* deceased = wife_died ? wife : husband;
        SpouseLink* survivors_half = wife_died ? &to_wife : &to_husband;
        survivors_half->end = card_death_date(&deceased->card) & DATE_PART_MASK;
        spouse_set_end_reason(survivors_half, 2);
    } else if (*m.end_reason != '\0') {
        int reason = 0;
        for (int r = 0; r < END_REASON_COUNT; ++r)
            if (std::strcmp(END_REASON_NAMES[r], m.end_reason) == 0) reason = r;
        if (reason == 0) fail(std::string("no end reason ") + m.end_reason);
        to_wife.end = to_husband.end = sample_date(m.end_date);
        spouse_set_end_reason(&to_wife, reason);
        spouse_set_end_reason(&to_husband, reason);
    }
    append_spouse_link(husband, to_wife);
    append_spouse_link(wife, to_husband);
}

// The parent link on the child's card and the child link on the parent's.
void link_parent(const std::vector<DeskEntry*>& cards, const SampleParent& p) {
    DeskEntry* parent = card_of(cards, p.parent);
    DeskEntry* child = card_of(cards, p.child);
    KinLink to_parent = {card_number(&parent->card), 0};
    KinLink to_child = {card_number(&child->card), 0};
    kin_set_relation(&to_parent, p.relation);
    kin_set_relation(&to_child, p.relation);

    int i = card_parent_count(&child->card);
    if (!card_area_resize(child, parent_link_offset(&child->card, i), KIN_LINK_SIZE).is_ok()) fail("no room");
    card_set_parent_count(&child->card, i + 1);
    if (parent_link_write(&child->card, i, &to_parent) != 1) fail("parent link not written");

    int j = card_child_count(&parent->card);
    if (!card_area_resize(parent, child_link_offset(&parent->card, j), KIN_LINK_SIZE).is_ok()) fail("no room");
    card_set_child_count(&parent->card, j + 1);
    if (child_link_write(&parent->card, j, &to_child) != 1) fail("child link not written");
}

void remove_pair(const std::string& stem) {
    for (const char* ext : {".CRD", ".KEY"}) {
        std::string name = stem + ext;
        if (fs_exists(name.c_str()) && fs_remove(name.c_str()) != 0) fail("cannot replace " + name);
    }
}

const char USAGE[] = "usage: kinsample FOLDER [STEM]\n"
                     "Writes the sample family as STEM.CRD and STEM.KEY (default SAMPLE) in FOLDER.\n";

int run(int argc, char** argv) {
    if (argc > 1) {
        int answered = answer_command_line_option("kinsample", argv[1], USAGE);
        if (answered >= 0) return answered;
    }
    if (argc < 2) {
        fs_write(2, USAGE, sizeof USAGE - 1);
        return 2;
    }
    std::string stem = argc > 2 ? argv[2] : "SAMPLE";
    if (stem.empty() || stem.size() > size_t(DATA_FILE_NAME_MAX) || stem.find('/') != std::string::npos)
        fail("the stem must be a name of 1 to 43 characters without a directory");
    if (!fs_change_dir(argv[1])) fail(std::string("cannot enter ") + argv[1]);

    std::string why;
    if (!console_open(CONSOLE_VIRTUAL, &why)) fail("no console: " + why);
    install_program_hooks(sample_session()); // the fatal-error and notice hooks, as the program installs them
    screen_init();
    init_run_state(sample_session());
    sample_session().family.filing_quietly = true;
    event_table_default(&sample_session().family.event_table);
    compute_event_layout(sample_session().family);

    // Made under a working name and renamed when whole, so that a failure never
    // leaves a half-written pair under the stem.
    std::string work = "KSAMPLE_";
    remove_pair(work);
    vconsole_push_keys({KEY_ENTER}); // the new file's "File is Empty" notice, if shown
    if (!data_file_create(sample_session().family, work.c_str()).is_ok())
        fail("cannot create the family file");
    vconsole_clear_keys();
    sample_session().family.pair_is_open = true;

    std::vector<DeskEntry*> cards;
    for (const SamplePerson& person : PEOPLE) cards.push_back(make_card(person));
    for (const SampleMarriage& m : MARRIAGES) marry(cards, m);
    for (const SampleParent& p : PARENTS) link_parent(cards, p);
    for (DeskEntry* entry : cards) {
        sort_spouses_of_spouses(sample_session().family, entry);
        sort_parents_of_children(sample_session().family, entry);
        sort_children_of_parents(sample_session().family, entry);
    }
    int marriages = 0, parent_links = 0; // halves counted: each marriage twice
    for (DeskEntry* entry : cards) {
        Status halves = check_link_halves(sample_session().family, card_number(&entry->card));
        if (!halves.is_ok()) fail("link: " + halves.message());
        marriages += card_spouse_count(&entry->card);
        parent_links += card_child_count(&entry->card);
    }
    if (!file_cards(sample_session().family).is_ok()) fail("the cards could not be filed");
    close_data_file_pair(sample_session().family);
    if (sample_session().family.pair_is_open) fail("the pair could not be closed");

    remove_pair(stem);
    for (const char* ext : {".CRD", ".KEY"})
        if (fs_rename((work + ext).c_str(), (stem + ext).c_str()) != 0)
            fail("cannot rename to " + stem + ext);

    char done[160];
    int length = std::snprintf(done, sizeof done,
                               "kinsample: %s.CRD and %s.KEY: %d cards, %d marriages, %d parent links\n",
                               stem.c_str(), stem.c_str(), PEOPLE_COUNT, marriages / 2, parent_links);
    fs_write(1, done, size_t(length));
    console_close();
    return 0;
}

} // namespace
} // namespace kinfolio

int main(int argc, char** argv) {
    return kinfolio::run(argc, argv);
}
