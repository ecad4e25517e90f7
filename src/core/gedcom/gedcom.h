// GEDCOM exchange: reading GEDCOM files of any common flavour (5.5, 5.5.1,
// 5.5.5, 7.0) into a new family file pair, and writing a pair out as GEDCOM
// 5.5.1 or 7.0. The work is done by the program's own card, link and file
// functions, so that an imported pair is exactly what the program writes.
//
// The road of an import:
//   bytes, a chunk at a time --GedcomDecoder--> UTF-8 text --GedcomLineSplitter-->
//   lines --GedcomLineParser--> records (GedcomNode); gedcom_load does all three
//   records --gedcom_plan_build--> one CardPlan per person, links on both sides
//   plans --gedcom_pair_write--> NAME.CRD / NAME.KEY under temporary names, renamed
// Everything that does not reach a card is counted in a GedcomReport.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cards/cards.h"
#include "link_rules/link_rules.h"

namespace kinfolio {

// ---------------------------------------------------------------------------
// gedcom_report.cpp: what an import kept only in part or not at all.
//
// One entry per kind of thing ("INDI.SOUR", "a NAME with more than two
// slashes" ...), with how often it happened and the first few line numbers.
// An entry whose item did not reach the pair counts towards "items not kept";
// the others are notes on what was imported as well as it could be.

constexpr int REPORT_LINES_SHOWN = 5; // line numbers kept per entry

struct GedcomReportEntry {
    std::string kind;       // what happened, in words, or the tag path
    bool not_kept;          // the item did not reach the pair
    int count;              // how often
    std::vector<int> lines; // the first REPORT_LINES_SHOWN line numbers (0 = none)
};

struct GedcomReport {
    std::vector<GedcomReportEntry> entries; // in the order first seen
    std::vector<std::string> notes;         // lines said once, before the entries
    std::string closing;                    // the last line ("" = none)
    std::unordered_map<std::string, size_t> index; // kind (and whether kept) -> entry
};

// Counts one more item of `kind` at `line` (0 when it has none).
void report_item(GedcomReport* report, const std::string& kind, int line, bool not_kept);
// Adds the entries of `from` to the report (counts and lines joined by kind).
void report_merge(GedcomReport* report, const GedcomReport* from);
// The number of items not kept, over every entry.
int report_not_kept(const GedcomReport* report);
// The report as text: the notes, then one line per entry ("INDI.SOUR: 3 not
// kept (lines 12, 40, 77)"), then the closing line; each ends in "\n".
std::string report_text(const GedcomReport* report);

// ---------------------------------------------------------------------------
// gedcom_charset.cpp: from the file's bytes to UTF-8, and UTF-8 to code page 437.
//
// The character set is told by a byte order mark (UTF-8, UTF-16 LE and BE),
// by the zero bytes of UTF-16 without one, else by the CHAR line of the
// header (UTF-8, UNICODE, ANSEL, ANSI / WINDOWS-1252 / CP1252 / ISO-8859-1,
// ASCII, IBMPC / IBM437 / CP437 / IBM850 ...). Without a CHAR line, text that
// is valid UTF-8 is taken as UTF-8, anything else as Windows-1252.

enum GedcomCharset {
    CHARSET_UTF8,
    CHARSET_UTF16LE,
    CHARSET_UTF16BE,
    CHARSET_ANSEL,
    CHARSET_WINDOWS1252,
    CHARSET_ASCII,
    CHARSET_CP437,
};

// The text of the file in UTF-8 (a byte order mark dropped); *charset names
// what was found. Bytes the set does not define become U+FFFD and are
// reported with their line.
std::string gedcom_decode(const std::string& bytes, GedcomCharset* charset, GedcomReport* report);

// The same decoding a piece at a time, for a file read in chunks. begin()
// takes the file's first bytes (at least CHARSET_HEAD_BYTES of them, or the
// whole of a shorter file) and decides the set from them; for a file that
// names no set, `whole_utf8` tells whether all of its bytes are UTF-8 (1, 0),
// or -1 when that is not known and the first bytes decide. decode() then takes
// every byte of the file in order, from the first, and appends its text; a
// character cut by the end of a chunk is kept for the next one.
constexpr size_t CHARSET_HEAD_BYTES = 65536;
class GedcomDecoder {
  public:
    void begin(const std::string& head, int whole_utf8, GedcomReport* report);
    void decode(const char* p, size_t n, bool last, std::string* out);
    GedcomCharset charset() const { return charset_; }

  private:
    GedcomCharset charset_ = CHARSET_UTF8;
    std::string value_;            // the CHAR value, upper case
    GedcomReport* report_ = nullptr;
    size_t skip_ = 0;              // bytes of the byte order mark still to drop
    bool pass_through_ = false;    // UTF-8 after a byte order mark: the bytes as they are
    bool bad_seen_ = false;        // pass_through_: bytes that are not UTF-8 were seen
    std::string held_;             // the start of a character cut by the end of a chunk
    std::vector<uint32_t> marks_;  // ANSEL marks waiting for their letter
    int line_ = 1;                 // the line of the next byte
    bool after_cr_ = false;        // the last byte was a CR
};

// True when the first bytes of a file tell its character set (a byte order
// mark, UTF-16, or a CHAR line naming a set this reader knows).
bool gedcom_charset_told(const std::string& head);
// True when the bytes are UTF-8 so far: `held` keeps the start of a character
// cut by the end of the chunk (pass `last` for the file's last chunk).
bool utf8_check_chunk(const char* p, size_t n, bool last, std::string* held);
// The name of a character set, as the report gives it.
const char* charset_name(GedcomCharset charset);

// UTF-8 text as code page 437 bytes: a letter the code page lacks becomes its
// base letter ("Ł" gives "L"), anything else without a place there "?".
// *replaced counts the characters that were not kept as they were.
std::string utf8_to_cp437(const std::string& text, int* replaced);
// Code page 437 bytes as UTF-8 (the letters and signs of the code page, as the
// screen shows them).
std::string cp437_to_utf8(const std::string& text);

// ---------------------------------------------------------------------------
// gedcom_lines.cpp: the tolerant line reader.
//
// A line is: level, optional @xref@, tag, optional value. Leading white space,
// trailing blanks, blank lines and any line end (CR, LF, CR LF, mixed) are
// taken in stride; CONC and CONT are joined into the value of the line they
// follow ("\n" for CONT). Structure faults are reported with their line
// number: a line without a level is skipped, a level that jumps is taken as one
// deeper than the line before, a missing TRLR is noted.

struct GedcomNode {
    std::string xref;                 // "@I1@" of a record, "" for others
    std::string tag;                  // upper case as written ("NAME", "_UID")
    std::string value;                // CONC/CONT joined; "" when none
    int line;                         // line number in the file, from 1
    std::vector<GedcomNode> children; // the lines one level deeper
};

struct GedcomFile {
    std::vector<GedcomNode> records; // level-0 lines in file order (HEAD and TRLR included)
    bool has_head = false;           // the first record is HEAD
    bool has_trailer = false;        // a TRLR record was seen
    int lines = 0;                   // lines read
    int bad_lines = 0;               // lines that were not GEDCOM
    int persons = 0;                 // INDI records with an id before TRLR (counted even when not kept)
    bool persons_over = false;       // more persons than the reader was to keep: no records kept
};

// What the records read may take before the reading is refused: the bytes of
// their nodes and texts, as the reader counts them (about what they take in
// memory).
constexpr size_t KEPT_BYTES_LIMIT = size_t(1) << 30;

// Anything that takes the lines of a file one at a time, in order.
class GedcomLineSink {
  public:
    virtual ~GedcomLineSink() = default;
    // One line without its line end; `number` counts every line from 1, blank
    // ones too. False ends the reading.
    virtual bool line(const char* p, const char* end, int number) = 0;
};

// Cuts text, given in chunks of any size, into lines at any line end (CR, LF,
// CR LF, mixed; a CR LF cut by the end of a chunk too) for a sink.
class GedcomLineSplitter {
  public:
    explicit GedcomLineSplitter(GedcomLineSink* sink) : sink_(sink) {}
    bool feed(const char* p, size_t n); // false when the sink ended the reading
    bool finish();                      // the last line, when it has no line end
    int lines() const { return line_; }

  private:
    GedcomLineSink* sink_;
    std::string carry_;   // the start of a line cut by the end of a chunk
    int line_ = 0;        // lines given to the sink
    bool skip_lf_ = false; // the last chunk ended in a CR: a LF next is its line end
};

// Counts the persons of a file as its level-0 lines come: INDI records with
// an id before TRLR, each id once until more than `limit` are distinct.
class GedcomPersonCount {
  public:
    explicit GedcomPersonCount(int limit) : limit_(limit) {}
    // A level-0 line (xref and tag as split); nothing counts after TRLR.
    void record(const std::string& xref, const std::string& tag);
    bool over() const { return limit_ > 0 && int(ids_.size()) > limit_; } // more distinct persons than the limit
    bool trailer() const { return trailer_; }
    int count() const { return count_; } // INDI records with an id, duplicates included

  private:
    int limit_;
    int count_ = 0;
    bool trailer_ = false;
    std::unordered_set<std::string> ids_; // at most limit_ + 1 of them
};
// The xref and tag (upper case) of a level-0 line; false for any other line.
bool gedcom_record_line(const char* p, const char* end, std::string* xref, std::string* tag);

// The line-fed reader of records: each line is read as it comes and joins
// the tree; a record is made compact (its values trimmed, no spare room) when
// the next one begins, and nothing of the text is kept but the records.
// With a person limit, the records are dropped once the file has more
// persons than that, and the reader only counts them to the end. More than
// `kept_limit` bytes of records end the reading with *refusal set.
class GedcomLineParser : public GedcomLineSink {
  public:
    GedcomLineParser(GedcomFile* file, GedcomReport* report, int person_limit = 0,
                     size_t kept_limit = KEPT_BYTES_LIMIT);
    bool line(const char* p, const char* end, int number) override;
    // After the last line; `lines` is the number of lines in the file.
    void finish(int lines);
    const std::string& refusal() const { return refusal_; }

  private:
    void close_record();
    GedcomFile* file_;
    GedcomReport* report_;
    size_t kept_limit_;
    size_t kept_ = 0;                 // bytes of the records kept
    std::vector<GedcomNode*> open_;   // open_[k] is the last node of level k
    bool after_trailer_noted_ = false;
    std::string refusal_;
    GedcomPersonCount persons_;
    int records_seen_ = 0;            // level-0 lines read (kept or not)
};

// Reads the records of UTF-8 text; faults go into the report.
void gedcom_parse(const std::string& text, GedcomFile* file, GedcomReport* report);
// The first child of a node with the tag, or nullptr.
const GedcomNode* gedcom_child(const GedcomNode* node, const char* tag);
// The HEAD's GEDC.VERS ("5.5.1", "7.0" ...), "" when none.
std::string gedcom_version(const GedcomFile* file);

// ---------------------------------------------------------------------------
// gedcom_date.cpp: GEDCOM dates and the card's packed date.

// What a GEDCOM date became.
struct GedcomDate {
    PackedDate date; // 0 when no year the card can hold was found
    bool exact;      // the packed date says all the text said (else keep the text)
    std::string why; // for a date not exact: what could not be held, for the report
};

// Reads a GEDCOM date (5.5.1 and 7.0 forms: ABT, CAL, EST, BEF, AFT, BET/AND,
// FROM/TO, INT with its phrase, @#DJULIAN@ and JULIAN, dual years, lower-case
// months) as the nearest date a card holds. A two-digit year is that year.
GedcomDate gedcom_date_read(const std::string& text);
// The phrase of a 5.5.1 date: "INT 1850 (about the flood)" is the date
// "1850" and the phrase "about the flood", "(unreadable)" no date and its
// phrase. False when the text ends in no phrase in brackets.
bool gedcom_date_phrase(const std::string& text, std::string* date, std::string* phrase);
// The 5.5.1 text of a date with a phrase: "INT 1850 (about the flood)", or
// "(unreadable)" without a date; "" when 5.5.1 gives such a date no phrase
// (a range, a period, a qualifier).
std::string gedcom_date_phrase5(const std::string& date, const std::string& phrase);
// The GEDCOM text of a packed date (owner bits ignored): "ABT 4 JUL 1776",
// "BEF 1900", "@#DJULIAN@ 10 FEB 1702" (version 7: "JULIAN 10 FEB 1702").
// "" for 0. A date GEDCOM cannot say (a day without a month, no year) gives
// "" with *unsaid set to the card's own text of it.
std::string gedcom_date_write(PackedDate date, int version, std::string* unsaid);

// ---------------------------------------------------------------------------
// gedcom_comments.cpp: the kept lines of a card's comments.
//
// What a card has no field for is kept as a comment line "HEAD: VALUE" with
// optional parts "; KEY TEXT" (KEY: author, published, page, text, note,
// quality, phrase, type, date, place, where, with, title, form, prefix,
// surname prefix, suffix, nickname, married name). Heads:
//   Name as given / Title / Id / Event / Source / Media
//   Source (EVENT)          a citation of an event of the card
//   Note (EVENT)            a note of an event or a family, all text (no parts)
//   Relation to NAME        a parent relation as the file gave it
//   EVENT date as given / EVENT place as given / EVENT coordinates
//   Not a duplicate of      the duplicate search's mark (a card number); never exported
// A line wider than the editor goes on in lines beginning with two blanks;
// a line break of the text goes on in a line beginning with "  | ".

constexpr char NOTE_HEAD_BEGINS[] = "Note ("; // the beginning of a note line's head

struct KeptLine {
    std::string head;                                       // "Source (Birth)", "Id" ...
    std::string value;                                      // the text after ": " up to the first part
    std::vector<std::pair<std::string, std::string>> parts; // key, text, in order
};

// One line of the comments as the export reads it.
struct CommentItem {
    bool kept;          // a kept line (else free text)
    KeptLine line;      // the kept line read
    std::string text;   // the card's lines as they stand (continuations included)
    std::string joined; // the logical line, continuations joined
};

// True when `head` is one of the kept lines' heads.
bool kept_head_known(const std::string& head);
// False for a head whose line has no parts (a note line: its value is all its text).
bool kept_head_takes_parts(const std::string& head);
// The text of a part ("" when the line has none) and a part added (not when empty).
std::string kept_part(const KeptLine& line, const char* key);
void kept_add(KeptLine* line, const char* key, const std::string& text);
// A kept line as comment text, wrapped to the editor's width (no line end at the end).
std::string kept_line_text(const KeptLine& line);
// The lines of a card's comments ("\n" between lines), each kept line read.
void comment_items(const std::string& comments, std::vector<CommentItem>* items);
// The name kept lines give a person by, from the card's stored name: "First Middle Surname".
std::string kept_person_name(const std::string& stored);

// ---------------------------------------------------------------------------
// gedcom_plan.cpp: the records as cards to be written.
//
// A CardPlan holds everything one card will hold, as the program stores it;
// links name other plans by index until the card numbers are known.

struct PlanEvent {
    int event;         // index in the event table
    PackedDate date;   // date events
    std::string place; // date events: the place; text events: the text (code page 437)
};

struct PlanSpouse {
    int other;          // plan index of the spouse
    PackedDate married; // marriage date
    std::string place;  // marriage place
    PackedDate end;     // end date, bits 0-2 the end reason
};

struct PlanKin {
    int other;    // plan index of the parent or child
    int relation; // 0 Biological, 1 Adopted, 2 Step, 3 Other
};

struct CardPlan {
    std::string xref;               // the INDI's id
    int line;                       // its line
    std::vector<std::string> names; // stored form, primary first (code page 437)
    int sex;                        // SEX_NOT_GIVEN ...
    std::string texts[9];           // the head's texts by CardText (code page 437)
    std::vector<PlanEvent> events;  // birth, death and the event-block events
    std::vector<PlanSpouse> spouses;
    std::vector<PlanKin> parents;
    std::vector<PlanKin> children;
    std::string comments; // code page 437, lines ending in "\n" between them
    int number;           // the card number once counted, 0 before
    int records;          // records the card takes (1 + expansions)
};

struct ImportPlan {
    std::vector<CardPlan> cards; // in file order
    int families;                // FAM records that gave at least one link
    int records;                 // records the cards take in all
    int persons_in_file;         // INDI records in the file
};

// The persons of the file, by index in `records` order.
struct PersonIndex {
    std::vector<const GedcomNode*> persons;  // INDI records, file order
    std::vector<const GedcomNode*> families; // FAM records, file order
};
void person_index_build(const GedcomFile* file, PersonIndex* index, GedcomReport* report);

// Builds one plan per chosen person (`chosen`: indexes into index->persons,
// in import order; empty = everyone) from the records, using the event table
// of the pair to be made, and counts the records the cards will need.
void gedcom_plan_build(FamilyFile& ff, const GedcomFile* file, const PersonIndex* index,
                       const std::vector<int>& chosen, ImportPlan* plan, GedcomReport* report);
// The stored form of a NAME value (cp437, cut to the card's 30 characters,
// *cut set then); oddities go into the report when it is not nullptr.
std::string gedcom_stored_name(const std::string& value, GedcomReport* report, int line, bool* cut);
// The word a kept "Event" line gives a GEDCOM event tag ("RESI": "Residence"),
// nullptr for none; and the tag of a word (letter case ignored).
const char* gedcom_event_word(const std::string& tag);
const char* gedcom_event_tag(const std::string& word);
// The text event the card keeps its source in (its label begins "Source"),
// -1 when the family file has none; and the text a citation's title gives
// that field (code page 437, cut to the field).
int gedcom_source_event(FamilyFile& ff);
std::string gedcom_source_text(const std::string& title);
// The bytes of a card's variable area the plan fills (names, event block,
// links, comments), and the records that take: 1 + expansion records.
int plan_area_bytes(FamilyFile& ff, const CardPlan* card);
int plan_record_count(FamilyFile& ff, const CardPlan* card);

// ---------------------------------------------------------------------------
// gedcom_around.cpp: the persons nearest to one, for a file too large.

struct AroundTree {
    int start;    // the person index the tree was taken from
    int persons;  // persons taken from it
    int distance; // the distance of the last of them from the start
};

struct AroundResult {
    std::vector<int> chosen;       // person indexes, nearest first (ties in file order)
    int left_out;                  // persons of the file not chosen
    int distance;                  // family distance of the last person chosen
    bool found;                    // the start person exists
    std::vector<AroundTree> trees; // the trees taken, the start person's first
    bool whole_last;               // the last tree was taken whole
};

// Breadth-first from person `start` (an xref) over parents, children and
// spouses, then from the next person in file order not yet taken whenever a
// tree runs out, until `max_persons` are chosen (0 = no limit) or the cards
// would need more than `max_records` records. `everyone` is the plan of every person
// of the file (plan index = person index): its links are the family steps, and
// each card is counted with its links to the persons chosen before it.
AroundResult gedcom_around(FamilyFile& ff, const PersonIndex* index, const ImportPlan* everyone,
                           const std::string& start, int max_persons, int max_records);

// ---------------------------------------------------------------------------
// gedcom_import.cpp: a GEDCOM file into a new pair.

struct ImportOptions {
    std::string gedcom_path; // the file to read
    std::string name;        // the pair's stem, in the current folder
    std::string like;        // a pair whose event table the new one takes ("" = built-in)
    std::string around;      // xref to start from ("" = the whole file)
    int max_persons;         // --max (0 = as many as fit)
    int format_minor = 0;    // --format 1.N: the file version 1, N to make; 0 = 1.1 when the tree fits
    bool append = false;     // --append: add the persons to the existing pair
};

// gedcom_format.cpp: the version of the file an import makes.

// The minor version --format names ("1.1" 1, "1.2" 2), 0 for any other text.
int import_format_from_text(const std::string& text);
// The report's line on the version made (made_minor) for `records` card
// records, and why: asked_minor is --format's (0 = none). An import without
// --format that makes a 1.1 file has no such line.
std::string import_format_note(int asked_minor, int made_minor, int records);

// Exit codes of the import and the export.
constexpr int GEDCOM_DONE = 0;    // the pair (or file) was made
constexpr int GEDCOM_REFUSED = 1; // the file was refused
constexpr int GEDCOM_ERROR = 2;   // a usage or file error

// Reads the file and writes the pair NAME.CRD / NAME.KEY (never over an
// existing one; under temporary names until complete). The report holds what
// was not kept and, on refusal, why. *message: a one-line error for exit 2.
int gedcom_import(FamilyFile& ff, const ImportOptions* options, GedcomReport* report, std::string* message);
// Reads the GEDCOM file at `path` and indexes its persons: GEDCOM_DONE, GEDCOM_ERROR
// (*message says why) or GEDCOM_REFUSED (the report's closing line says why: no
// header, no persons, or bytes that are not GEDCOM text).
// With person_limit > 0 a file of more persons is refused as soon as that is
// known, without keeping its records.
int gedcom_read_persons(const std::string& path, GedcomFile* file, PersonIndex* index, GedcomReport* report,
                        std::string* message, int person_limit = 0);
// ---------------------------------------------------------------------------
// gedcom_append.cpp: a GEDCOM file's persons added to an existing pair.

// Adds every person of the file to the pair NAME (which must exist and not be
// open in a program), after keeping NAME.CR~ and NAME.KE~. The report's
// closing line counts the cards added and lists those that look like cards
// already there. Codes as gedcom_import.
int gedcom_append(FamilyFile& ff, const ImportOptions* options, GedcomReport* report, std::string* message);

// The persons of a file, one line each: xref, name, birth year.
std::string gedcom_list(const GedcomFile* file);

// ---------------------------------------------------------------------------
// gedcom_stream.cpp: a GEDCOM file read as a stream, in chunks.

// What a line may hold before the file is refused as no GEDCOM text.
constexpr size_t LINE_BYTES_LIMIT = 1 << 20; // characters of one line
constexpr size_t READ_CHUNK_BYTES = 1 << 20; // bytes read at a time
constexpr long LINE_COUNT_LIMIT = 1L << 27;   // lines of a file (far more than the kept bound lets records have)
// Reads a GEDCOM file into records, a chunk at a time (decoded, cut into
// lines and parsed as it comes): memory goes to the records, not the text.
// 1; 0 with *message when the file cannot be read; -1 with *message (why,
// with the line) when it is refused: a zero byte, a line longer than
// LINE_BYTES_LIMIT, more than LINE_COUNT_LIMIT lines, records of more than
// KEPT_BYTES_LIMIT bytes. With
// person_limit > 0 a file of more persons is read without keeping its records
// (file->persons_over, file->persons counted), at the cost of one quick pass
// over the bytes when the file can be read twice.
int gedcom_load(const std::string& path, GedcomFile* file, GedcomReport* report, std::string* message,
                int person_limit = 0);

// ---------------------------------------------------------------------------
// gedcom_pair.cpp: writing planned cards into a new pair, and reading a pair.

// Creates the pair `stem` in the current folder and writes every planned card
// with its names, events, links and comments, then closes the pair. The
// plan's card numbers must be counted (plan_number_cards). Ok, or NOT_DONE
// with why. The pair is of version 1, version_minor.
Status gedcom_pair_write(FamilyFile& ff, const char* stem, ImportPlan* plan, int version_minor);
// Gives every planned card the number it will get (in order, each followed
// by its expansion records) and the plan its record count.
void plan_number_cards(FamilyFile& ff, ImportPlan* plan);
// Fills a card on the desk from its plan (names, head texts, events, links to
// the plan's card numbers, comments). Ok, or NOT_DONE with why (no message
// when the card had no room).
Status gedcom_plan_fill_card(FamilyFile& ff, DeskEntry* entry, const CardPlan* plan, const ImportPlan* all);
// Reads the event table of the pair `stem` (its card file header). Ok, or
// NOT_DONE with why.
Status pair_event_table(const char* stem, EventTable* table);

// ---------------------------------------------------------------------------
// gedcom_export.cpp: a pair out as GEDCOM.

// Writes the pair `name` as GEDCOM (version 5 = 5.5.1, 7 = 7.0) into `path`
// ("-" = standard output, given as *text instead when text is not nullptr).
// Warnings on what GEDCOM cannot say go into *warnings.
int gedcom_export(FamilyFile& ff, const char* name, const char* path, int version, std::string* text,
                  std::string* warnings, std::string* message);

// The GEDCOM text of cards read from the open pair (the heart of the export,
// for tests): every main card and its links.
// With `unreadable` given, a card that could not be read or was read damaged
// is left out and the first one's number goes into *unreadable (0 = none);
// without it only a card that could not be read is left out.
std::string gedcom_export_text(FamilyFile& ff, int version, const char* date_text, std::string* warnings,
                               int* unreadable = nullptr);

// ---------------------------------------------------------------------------
// gedcom_session.cpp: a run on the core alone.
//
// The tool installs the asker the core reports to (platform/asker.h): a
// BatchAsker, whose questions end the run after gedcom_abandon.

// Sets up what a run needs of the core: the built-in settings (the current
// folder for the card and key files), the desk's tables and the built-in
// event table; its files are opened without disk markers. Ok, or NOT_DONE
// with why.
Status gedcom_start(FamilyFile& ff);
// Names the temporary pair of an import being written ("" = none), which
// gedcom_abandon deletes: gedcom_import sets it while it writes.
void gedcom_set_temp_pair(const std::string& stem);
// Leaves a run that is ending half-way as if it never began: the temporary pair
// is deleted and the disk markers of the open files go.
void gedcom_abandon();

} // namespace kinfolio
