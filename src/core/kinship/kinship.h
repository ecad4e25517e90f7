// Kinship: the logic of how people are related, read from the links of their
// cards and never shown on the screen here. How two people are related and
// the path between them, names that sound alike (Daitch-Mokotoff codes),
// cards that look like the same person, and merging two cards into one.
// Above the cards and the family file; the screens that use it live in the
// application tier.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cards/cards.h"

namespace kinfolio {

// ---------------------------------------------------------------------------
// kin_graph.cpp: the people a relationship question walks, read on demand.

// One parent or child link as the walk needs it.
struct KinTie {
    uint16_t number;  // the other card
    uint8_t relation; // 0 Biological, 1 Adopted, 2 Step, 3 Other (fostering)
};

// What the walk knows of one person.
struct KinPerson {
    uint16_t number = 0;
    int sex = SEX_NOT_GIVEN;
    uint16_t birth_year = 0; // 0 = none
    uint16_t death_year = 0; // 0 = none
    std::string name;        // the primary name as stored ("Surname,Given")
    std::vector<KinTie> parents;
    std::vector<KinTie> children;
    std::vector<uint16_t> spouses;
};

// Fills a person by card number: true, or false when there is no such card.
using KinSource = std::function<bool(int number, KinPerson* person)>;

// The people met so far, each read once from the source.
struct KinGraph {
    KinSource source;
    std::map<int, KinPerson> people; // by card number
    std::map<int, bool> missing;     // numbers the source had no card for
};

// The person of card `number`, read from the source the first time; nullptr
// when the source has none. The pointer stays valid while the graph lives.
const KinPerson* kin_person(KinGraph* graph, int number);

// Fills a person from a card in memory: its links, sex, years and primary name.
void kin_person_from_card(const CardRecord* card, KinPerson* person);

// The source that reads the open family file's cards (card_get).
KinSource card_file_kin_source(FamilyFile& ff);

// "Smith,John" as "John Smith", with " (1820-1890)", " (b. 1820)" or
// " (d. 1890)" when the card has years.
std::string kin_display_name(const KinPerson* person, bool with_years);

// ---------------------------------------------------------------------------
// relationship.cpp: how two people are related, every way the links allow.

// How one step of a path is taken, from the person before it.
enum KinMove {
    KIN_START,  // the first person
    KIN_UP,     // to a parent
    KIN_DOWN,   // to a child
    KIN_SPOUSE, // to a spouse
};

// One way two people are related: what the second is to the first, and the
// path of cards from the first up to the common ancestors and down to the
// second.
struct Relationship {
    std::string name;                // "second cousin once removed", "mother-in-law"
    std::vector<uint16_t> path;      // card numbers, the first person first, the second last
    std::vector<uint8_t> moves;      // KinMove into each card of the path (moves[0] KIN_START)
    std::vector<uint8_t> relations;  // the link's relation for KIN_UP / KIN_DOWN moves, else 0
    std::vector<uint16_t> ancestors; // the common ancestors (one, or a couple); none for a
                                     // direct line or a spouse
    int links = 0;                   // steps in the path
};

constexpr int KIN_GENERATION_LIMIT = 24; // generations walked up from either person
constexpr int KIN_PATH_LIMIT = 60;       // ways kept at most

// Every way person `second` is related to person `first` through parent,
// child and spouse links: blood relations through common ancestors, with at
// most one marriage at either end (in-law and step- relations). The closest
// first (fewest links), at most KIN_PATH_LIMIT.
std::vector<Relationship> find_relationships(KinGraph* graph, int first, int second);

// The English for what someone is who lies `up` generations above the first
// person's line and `down` below the common ancestor: (1, 0) father, (1, 1)
// brother, (3, 1) great-uncle, (2, 4) first cousin twice removed. `sex` is the
// second person's sex code. `half` for one shared parent.
std::string kin_blood_name(int up, int down, int sex, bool half);

// ---------------------------------------------------------------------------
// relationship_text.cpp: the words shown and printed for one way.

// "Lena Vale is Ivan Old's wife."
std::string relationship_sentence(KinGraph* graph, const Relationship& way);
// "Common ancestors: Abel Old and Bess Old", or "" for a direct line or a spouse.
std::string relationship_ancestors_line(KinGraph* graph, const Relationship& way);
// The path card by card, one line each: the link to the card before ("son
// of", "mother of", "wife of"; "parents of" down from a couple), the name with
// its years, the card number. The second of a couple of common ancestors has a
// line of its own beginning "and".
std::vector<std::string> relationship_path_lines(KinGraph* graph, const Relationship& way);

// ---------------------------------------------------------------------------
// dm_soundex.cpp: Daitch-Mokotoff soundex codes.

constexpr int DM_CODE_LIMIT = 32; // codes of one name at most (each branching doubles them)

// Every six-digit Daitch-Mokotoff code of a name (letters only count; an
// empty name gives none), each once, in the order the branches make them.
std::vector<std::string> dm_soundex(const char* name);
// False when no code of `name` can be among `codes`, told from its first
// letters alone (a quick test before dm_soundex).
bool dm_may_sound_alike(const std::vector<std::string>& codes, const char* name);
// True when two names share a code.
bool dm_sounds_alike(const std::vector<std::string>& a, const std::vector<std::string>& b);

// ---------------------------------------------------------------------------
// sound_search.cpp: cards by the sound of a surname.

// The surname of a stored name: the text before its comma, without blanks
// around it (the whole text when it has no comma).
std::string surname_of(const char* name);
// Every card with a name (primary or aka) whose surname sounds like
// `surname`'s (the text before a comma, if any), in the order of the
// full-name index, each card once. *status: 0, or the index's error.
std::vector<uint16_t> cards_sounding_like(FamilyFile& ff, const char* surname, int* status);

// ---------------------------------------------------------------------------
// event_search.cpp: cards by the place, year and kind of their events.

struct EventQuery {
    std::string place; // a text the event's place contains (any case); "" = any place
    int from_year = 0; // the first year of the range; 0 = no lower bound
    int to_year = 0;   // the last year; 0 = no upper bound
    int event = -1;    // an event of the file's event table; -1 = every date event
};

// Told how far the scan is: records read so far, of how many.
using ScanProgress = std::function<void(int done, int total)>;

// True when one of the card's date events (the marriage in each spouse link,
// birth, death, the event block's date events) has a place containing the
// text and a year in the range. A whole place kept in the comments ("Birth
// place as given: ...", the import's line for a place longer than the card's
// field) counts as the place of its event.
bool card_matches_events(FamilyFile& ff, const CardRecord* card, const EventQuery& query);
// Every main card of the open file that matches, in number order, reading
// each record of the card file once. *failed counts records that could not
// be read.
std::vector<uint16_t> find_cards_by_events(FamilyFile& ff, const EventQuery& query,
                                           const ScanProgress& progress, int* failed);

// ---------------------------------------------------------------------------
// duplicates.cpp: cards that may describe the same person.

// What the comparison of two cards needs of each.
struct DuplicateFacts {
    uint16_t number = 0;
    int sex = SEX_NOT_GIVEN;
    uint16_t birth_year = 0, death_year = 0;
    std::string surname, given;      // the primary name's two parts, upper case
    std::vector<std::string> sounds; // dm_soundex of the surname
    std::vector<uint16_t> parents, spouses;
    std::vector<uint16_t> relatives;      // parents, spouses and children: never the same person
    std::vector<uint16_t> not_duplicates; // cards this card is marked as not the same as
};

// A pair of cards that may be one person, and why.
struct DuplicatePair {
    uint16_t first, second; // card numbers, first < second
    int score;              // 0..100
    std::string reasons;    // "names sound alike, born within 2 years, same parents"
};

constexpr int DUPLICATE_YEARS = 5;        // birth or death years this far apart may match
constexpr int DUPLICATE_MIN_SCORE = 50;   // pairs scored lower are not listed
constexpr int DUPLICATE_PAIR_LIMIT = 500; // pairs listed at most

// The facts of a card in memory.
void duplicate_facts_from_card(const CardRecord* card, DuplicateFacts* facts);
// The score of a pair (0 when they cannot be one person: different sexes,
// years too far apart, names unalike, or marked as not the same), with the
// reasons.
int duplicate_score(const DuplicateFacts& a, const DuplicateFacts& b, std::string* reasons);
// Every pair scored DUPLICATE_MIN_SCORE or more, highest first (then by card
// numbers), at most DUPLICATE_PAIR_LIMIT. Only pairs that include a card of
// `only` are scored when it is not empty (the cards an import added).
std::vector<DuplicatePair> find_duplicates(const std::vector<DuplicateFacts>& cards,
                                           const std::vector<uint16_t>& only = {});
// The facts of every main card of the open file (read through card_get).
std::vector<DuplicateFacts> duplicate_facts_of_file(FamilyFile& ff);

// ---------------------------------------------------------------------------
// not_duplicate_marks.cpp: the comment line that says two cards are not one.
//
// The mark is a kept line of the comments' grammar (HEAD ": " VALUE, the
// import's kept lines): "Not a duplicate of: 0012", with the other card's
// number, on both cards. GEDCOM export leaves it out: the number means
// something in this file only.

constexpr char NOT_DUPLICATE_HEAD[] = "Not a duplicate of";

// The card numbers (1..card_limit) the comments mark as not the same person.
std::vector<uint16_t> not_duplicate_marks(const char* comments, int card_limit);
// The comments with a mark for `other` added (as a last line), unless it is
// there already.
std::string comments_with_not_duplicate(const char* comments, int other);

// ---------------------------------------------------------------------------
// card_merge.cpp: two cards of one person made one.

// What a merge did and what it warns about.
struct MergeReport {
    std::vector<std::string> warnings; // same sex spouses, ages, links refused ...
    int fields_filled = 0;             // empty fields given the other card's value
    int conflicts = 0;                 // values kept in the comments
    int links_moved = 0;
};

// Merges card `other` into card `keep`, both of the open family file: every
// empty field of keep gets other's value, a differing value is kept in keep's
// comments, other's names become keep's aka names, every link of other moves to
// keep on both sides (a link keep already has, or one to keep itself, is
// dropped; same-sex spouses and implausible ages are warned about), and other
// is deleted. Both cards and every linked card are taken onto the desk and
// marked changed; the caller files them. Returns ok, or MERGE_REFUSED with why
// the merge was refused as its message (nothing changed then).
Status merge_cards(FamilyFile& ff, int keep, int other, MergeReport* report);
constexpr int MERGE_REFUSED = -1300;
// Files every change quietly (the merged card and every card whose link was
// turned), then deletes the other card: ok, or FAILED_TOLD when the filing or
// the deletion failed (the other card then stays, without links, for a later
// filing).
Status finish_merge(FamilyFile& ff, int other);
// ---------------------------------------------------------------------------
// merge_backup.cpp

// Files every change, makes the pair durable, and copies the card file and the
// key file beside themselves as NAME.CR~ and NAME.KE~. Ok, or BACKUP_FAILED
// with why not as its message.
Status keep_backup_pair(FamilyFile& ff);
constexpr int BACKUP_FAILED = -1301;

// Writes `text` as the card's comments, the comment area grown or shrunk to
// fit: true, or false when the card has no room (nothing changed then).
bool card_set_comments(DeskEntry* entry, const std::string& text);

} // namespace kinfolio
