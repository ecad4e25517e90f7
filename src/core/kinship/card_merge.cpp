// Two cards of one person made one. The card kept takes every field it lacks
// from the other card, keeps the other's differing values as comment lines,
// takes the other's names as aka names and every link of the other card, on
// both sides: the other half of each link (on the spouse's, parent's or
// child's card) is turned to the kept card, a link the kept card already has
// is dropped, and links to the kept card itself are dropped. Same-sex spouses
// and implausible ages are warned about as the link rules warn about them.
// The other card is left without links, for finish_merge to delete.
#include "kinship/kinship.h"

#include "files/files.h"
#include "storage/storage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kinfolio {

namespace {

constexpr char MONTHS[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A packed date as a comment line shows it: "Abt 12 Mar 1850".
std::string date_text(uint32_t date) {
    // The text is built from year in bits 20 and up, month in 16 to 19, day in 11 to 15 and
    // qualifier in 8 to 10. So 0x73A36100 gives year 1850, month 3, day 12 and qualifier 1: "Abt
    // 12 Mar 1850". Bits 0 to 7 do not show.
    static constexpr char QUALIFIERS[4][5] = {"", "Abt ", "Bef ", "Aft "};
    int year = int(date >> 20), month = int((date >> 16) & 15), day = int((date >> 11) & 31);
    int qualifier = int((date >> 8) & 7);
    // Qualifiers 4 to 7 fit the three bits but have no entry in the table, so they add no prefix
    // instead of reading past it.
    std::string text = qualifier < 4 ? QUALIFIERS[qualifier] : "";
    if (day) text += std::to_string(day) + " ";
    // Four bits can hold 0 and 13 to 15 too. Those add nothing, and a zero day or year is left out
    // the same way, so a date of year alone reads "1850". The trailing blank of a date without a
    // year is trimmed afterwards.
    if (month >= 1 && month <= 12) text += std::string(MONTHS[month - 1]) + " ";
    if (year) text += std::to_string(year);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Gives 0 for an undated card, which the age checks take as unknown.
int year_of(uint32_t date) {
    return int(date >> 20);
}

// Tells an event field that was not filled in: its bytes are all zero.
bool all_zero(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; i++)
        if (p[i]) return false;
    return true;
}

std::string display_of(const CardRecord* card) {
    KinPerson person;
    kin_person_from_card(card, &person);
    return kin_display_name(&person, false);
}

// Removes `size` bytes at variable-area offset `at` and lowers a count.
bool remove_link_bytes(DeskEntry* entry, int at, int size) {
    return card_area_resize(entry, at, -size).is_ok();
}

// The position of the link to card `number` in the parent or child list, or -1. Links that cannot
// be read are passed over but still count in the position, so the result fits the read, write and
// remove calls.
int find_kin(const CardRecord* card, bool parents, int number) {
    int count = parents ? card_parent_count(card) : card_child_count(card);
    KinLink link;
    for (int i = 0; i < count; i++) {
        bool ok = parents ? parent_link_read(card, i, &link) : child_link_read(card, i, &link);
        if (ok && link.number == number) return i;
    }
    return -1;
}

// The bytes go first and the count drops only when that worked, so a failed resize leaves count
// and bytes in step. Links after `i` move down by one, so positions found earlier in this list no
// longer hold.
bool remove_spouse(DeskEntry* entry, int i) {
    if (!remove_link_bytes(entry, spouse_link_offset(&entry->card, i), SPOUSE_LINK_SIZE)) return false;
    card_set_spouse_count(&entry->card, card_spouse_count(&entry->card) - 1);
    return true;
}

bool remove_kin(DeskEntry* entry, bool parents, int i) {
    CardRecord* card = &entry->card;
    int at = parents ? parent_link_offset(card, i) : child_link_offset(card, i);
    if (!remove_link_bytes(entry, at, KIN_LINK_SIZE)) return false;
    if (parents)
        card_set_parent_count(card, card_parent_count(card) - 1);
    else
        card_set_child_count(card, card_child_count(card) - 1);
    return true;
}

// Opens a gap at the end of the spouse list, where link number `count` would start, then raises
// the count and fills the gap. The offset has to be taken with the old count, and the new link is
// written at index `count`, the last one once the count is raised.
bool append_spouse(DeskEntry* entry, const SpouseLink& link) {
    CardRecord* card = &entry->card;
    int count = card_spouse_count(card);
    if (!card_area_resize(entry, spouse_link_offset(card, count), SPOUSE_LINK_SIZE).is_ok()) return false;
    card_set_spouse_count(card, count + 1);
    return spouse_link_write(card, count, &link) == 1;
}

// Works as append_spouse does, on the parent list or the child list. The link goes in as given, so
// its name choice must already fit the card it points to.
bool append_kin(DeskEntry* entry, bool parents, const KinLink& link) {
    CardRecord* card = &entry->card;
    int count = parents ? card_parent_count(card) : card_child_count(card);
    int at = parents ? parent_link_offset(card, count) : child_link_offset(card, count);
    if (!card_area_resize(entry, at, KIN_LINK_SIZE).is_ok()) return false;
    if (parents) {
        card_set_parent_count(card, count + 1);
        return parent_link_write(card, count, &link) == 1;
    }
    card_set_child_count(card, count + 1);
    return child_link_write(card, count, &link) == 1;
}

// Holds a card on the desk, pinned, for the merge's time.
struct Held {
    // Null when the card could not be had. The caller must test this before using the card, and
    // the destructor then has nothing to unpin.
    DeskEntry* entry = nullptr;
    Held(FamilyFile& ff, int number) {
        entry = desk_take(ff, number);
        if (entry) card_pin(entry);
    }
    ~Held() {
        if (entry) card_unpin(entry);
    }
    // A copy would unpin the same entry a second time when it went out of scope.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

// The age checks of a new parent-child link between a parent born in
// `parent_year` and a child born in `child_year` (0 = unknown).
void warn_ages(int parent_year, int child_year, const std::string& parent, const std::string& child,
               MergeReport* report) {
    // Without both years the difference means nothing: an unknown parent year of 0 would look like
    // an age of some 1800 years.
    if (parent_year == 0 || child_year == 0) return;
    char line[160];
    if (parent_year > child_year) {
        snprintf(line, sizeof line, "Warning! %s is older than the parent %s", child.c_str(), parent.c_str());
        // The line is cut to fit its 160 bytes, so very long names shorten the warning and do not
        // overrun the buffer.
        report->warnings.push_back(line);
    } else if (child_year - parent_year < 12 || child_year - parent_year > 60) {
        // Ages from 12 to 60 pass without a word. With a parent born in 1850, children of 1862 and
        // 1910 are accepted, while 1861 (11 years) and 1911 (61 years) are warned about. Equal
        // years come here as age 0. Only the years count, not months or days.
        snprintf(line, sizeof line, "Warning! Parent age at birth: %d years (%s, child %s)",
                 child_year - parent_year, parent.c_str(), child.c_str());
        report->warnings.push_back(line);
    }
}

} // namespace

// Replaces the comment text in place by growing or shrinking the card's variable area by the
// difference in length. False when the card has no readable comments or no room; nothing is copied
// then.
bool card_set_comments(DeskEntry* entry, const std::string& text) {
    CardRecord* card = &entry->card;
    const char* old = card_comments(card);
    if (old == nullptr) return false;
    int at = comments_offset(card);
    int old_length = int(strlen(old)), new_length = int(text.size());
    int delta = new_length - old_length;
    // Growth opens the gap just before the old closing zero, and shrinking cuts the bytes just
    // before it, so the zero ends up right after the new text and need not be copied. From 5
    // characters to 2, the 3 bytes at at + 2 go and the zero moves from at + 5 to at + 2.
    if (delta > 0 && !card_area_resize(entry, at + old_length, delta).is_ok()) return false;
    if (delta < 0 && !card_area_resize(entry, at + new_length, delta).is_ok()) return false;
    memcpy(card->bytes + CARD_HEAD_SIZE + at, text.data(), text.size());
    return true;
}

// The refusals all come before the first change to either card. From there on the merge runs to
// its end, and what finds no room or has no counterpart becomes a warning in the report, so an OK
// status does not mean that everything was carried over. Nothing is filed here; finish_merge does
// that and deletes the other card.
Status merge_cards(FamilyFile& ff, int keep, int other, MergeReport* report) {
    *report = MergeReport();
    if (keep == other) return Status(MERGE_REFUSED, "A card cannot be merged with itself");
    // Both stay pinned until the function returns, because `k` and `o` point into their desk
    // entries while further cards are taken to the desk for the links.
    Held kept(ff, keep), gone(ff, other);
    if (kept.entry == nullptr || gone.entry == nullptr)
        return Status(MERGE_REFUSED, "Both cards must be on the desk to be merged");
    CardRecord* k = &kept.entry->card;
    CardRecord* o = &gone.entry->card;
    if (!check_card_layout(k).is_ok() || !check_card_layout(o).is_ok())
        return Status(MERGE_REFUSED, "A damaged card cannot be merged");
    // One person is never their own forebear: a way between the two without
    // a common ancestor and without a marriage is a direct line.
    {
        // Brothers and sisters meet in a shared parent, so their way names an ancestor and passes.
        // Two spouses pass by the marriage move, and the link between them is dropped further
        // down.
        KinGraph graph{card_file_kin_source(ff), {}, {}};
        for (const Relationship& way : find_relationships(&graph, keep, other)) {
            bool married = false;
            for (uint8_t move : way.moves) married = married || move == KIN_SPOUSE;
            if (way.ancestors.empty() && !married)
                return Status(MERGE_REFUSED, "A person cannot be merged with an ancestor or a descendant");
        }
    }
    const std::string keep_name = display_of(k), other_name = display_of(o);
    std::vector<std::string> conflicts;

    // Sex, dates and the head's texts.
    if (card_sex(k) == SEX_NOT_GIVEN && card_sex(o) != SEX_NOT_GIVEN) {
        card_set_sex(k, card_sex(o));
        report->fields_filled++;
    } else if (card_sex(o) != SEX_NOT_GIVEN && card_sex(o) != card_sex(k)) {
        // The kept card's value stands; the other's is only noted, to become a comment line at the
        // end. Dates, texts and events follow the same rule.
        conflicts.push_back(std::string("Sex: ") + SEX_CHARS[card_sex(o)]);
    }
    struct DateField {
        uint32_t (*get)(const CardRecord*);
        void (*set)(CardRecord*, uint32_t);
        const char* label;
    };
    const DateField dates[] = {{card_birth_date, card_set_birth_date, "Birth"},
                               {card_death_date, card_set_death_date, "Death"}};
    for (const DateField& d : dates) {
        uint32_t mine = d.get(k), theirs = d.get(o);
        if (mine == 0 && theirs != 0) {
            d.set(k, theirs);
            report->fields_filled++;
        } else if (theirs != 0 && theirs != mine) {
            // The whole packed values are compared, so "1850" and "Abt 1850" count as different
            // and the second is noted.
            conflicts.push_back(std::string(d.label) + " date: " + date_text(theirs));
        }
    }
    // Indexed by the same number as CardText, so the labels must stay in the order of that enum.
    static constexpr char TEXT_LABELS[CARD_TEXT_COUNT][12] = {
        "Street", "City", "State", "Zip", "Phone", "County", "Occup", "Birth place", "Death place"};
    for (int f = 0; f < CARD_TEXT_COUNT; f++) {
        char mine[32], theirs[32];
        card_text(k, CardText(f), mine, sizeof mine);
        card_text(o, CardText(f), theirs, sizeof theirs);
        if (mine[0] == 0 && theirs[0] != 0) {
            card_set_text(k, CardText(f), theirs);
            report->fields_filled++;
        } else if (theirs[0] != 0 && strcmp(mine, theirs) != 0) {
            // The comparison is exact: a text that differs only in capitals is noted as a
            // conflict, unlike the names below, which are matched without regard to case.
            conflicts.push_back(std::string(TEXT_LABELS[f]) + ": " + theirs);
        }
    }
    // The events kept in the event block.
    int events = event_count(&ff.event_table);
    for (int i = 0; i < events && i < EVENT_DEF_LIMIT; i++) {
        // The marriage event and events without a place in the block (a negative offset) are left
        // out.
        if (i == ff.marriage_event || ff.event_offset[i] < 0) continue;
        uint8_t* mine = event_data(k, i);
        uint8_t* theirs = event_data(o, i);
        if (mine == nullptr || theirs == nullptr) continue;
        bool text_event = ff.event_table.defs[i].type == EVENT_TEXT;
        size_t size = text_event ? TEXT_EVENT_SIZE : DATE_EVENT_SIZE;
        if (all_zero(theirs, size) || memcmp(mine, theirs, size) == 0) continue;
        if (all_zero(mine, size)) {
            // An event is taken over whole, date and place together. When the kept card has just
            // one of the two, the event is not empty and the other's version goes to the
            // conflicts.
            memcpy(mine, theirs, size);
            report->fields_filled++;
            continue;
        }
        // The label is taken as exactly 7 characters, with no need of a closing zero, and its
        // padding blanks are cut off.
        std::string label(ff.event_table.defs[i].label, 7);
        while (!label.empty() && label.back() == ' ') label.pop_back();
        char text[32];
        // A date event starts with its packed date in four bytes, and the place follows; a text
        // event is text from its first byte.
        const uint8_t* place = text_event ? theirs : theirs + 4;
        snprintf(text, sizeof text, "%.25s", reinterpret_cast<const char*>(place));
        std::string value = text_event ? text : date_text(card_le32(theirs)) + (text[0] ? " " : "") + text;
        conflicts.push_back(label + ": " + value);
    }

    // The other card's names as aka names; index choices map onto the kept card's names.
    std::vector<int> name_map;
    // Builds the map from the other card's name positions to the kept card's. If the kept card has
    // names A, B and the other has B, C, then C is added as the third and the map is {1, 2}, given
    // that NAME_CHOICE_LIMIT is above 2.
    for (int i = 0; i < card_name_count(o); i++) {
        std::string name = card_name(o, i);
        int found = -1;
        for (int j = 0; j < card_name_count(k); j++)
            if (strcasecmp(card_name(k, j), name.c_str()) == 0) found = j;
        if (found < 0) {
            int length = card_names_length(k);
            int count = card_name_count(k);
            // The extra byte is the closing zero. With 240 bytes in use a name of 14 characters
            // still fits, at 255, and one of 15 does not.
            if (length + int(name.size()) + 1 > 255 || count >= NAME_CHOICE_LIMIT * 4) {
                report->warnings.push_back("No room on the card for the name " + name);
            } else if (card_area_resize(kept.entry, length, int(name.size()) + 1).is_ok()) {
                memcpy(k->bytes + CARD_HEAD_SIZE + length, name.c_str(), name.size() + 1);
                card_set_names_length(k, length + int(name.size()) + 1);
                found = count;
                // The added name has to lead to the kept card in the key index too. When the index
                // is full the name stays on the card and only the warning tells of it.
                if (add_name_keys(ff.key_index, name.c_str(), keep) != 0)
                    report->warnings.push_back("INDEX FULL: " + name);
            }
        }
        // A name that found no place, or lies beyond what a link's choice may hold, falls back to
        // 0, the first name.
        name_map.push_back(found < 0 || found >= NAME_CHOICE_LIMIT ? 0 : found);
    }
    auto mapped = [&](int choice) {
        return choice >= 0 && choice < int(name_map.size()) ? name_map[size_t(choice)] : 0;
    };

    // Spouses.
    for (int i = 0; i < card_spouse_count(o); i++) {
        SpouseLink link;
        if (!spouse_link_read(o, i, &link)) continue;
        if (link.spouse == keep) {
            // Only the kept card's half is taken out here; the other card's half goes with its
            // whole link block below.
            int mine = find_spouse_link(k, uint16_t(other));
            if (mine >= 0) remove_spouse(kept.entry, mine);
            report->warnings.push_back("The two cards were linked as spouses: that link is dropped");
            continue;
        }
        Held spouse(ff, link.spouse);
        if (spouse.entry == nullptr) {
            report->warnings.push_back("Spouse card # " + std::to_string(link.spouse) +
                                       " cannot be had: link dropped");
            continue;
        }
        CardRecord* s = &spouse.entry->card;
        int theirs = find_spouse_link(s, uint16_t(other));
        int already = find_spouse_link(k, link.spouse);
        if (already >= 0) {
            // The kept card already has this spouse, so turning the spouse's link would leave two
            // links to the kept card there. It is removed instead, and the kept card's own link
            // stays as it was.
            if (theirs >= 0) remove_spouse(spouse.entry, theirs);
        } else if (theirs < 0) {
            report->warnings.push_back("A one-sided spouse link to " + display_of(s) + " is dropped");
        } else {
            SpouseLink back;
            // The link is read, altered and written back so that its other fields survive. Its
            // name choice picks among the names of the card it points to, hence the mapping;
            // `link` points to the spouse, whose names did not change, and is appended as it is.
            spouse_link_read(s, theirs, &back);
            back.spouse = uint16_t(keep);
            spouse_set_name_choice(&back, mapped(spouse_name_choice(&back)));
            spouse_link_write(s, theirs, &back);
            if (!append_spouse(kept.entry, link)) {
                report->warnings.push_back("No room for the spouse " + display_of(s));
                continue;
            }
            report->links_moved++;
            if (card_sex(k) != SEX_NOT_GIVEN && card_sex(k) == card_sex(s))
                report->warnings.push_back("Warning! Both are same sex: " + keep_name + " and " +
                                           display_of(s));
            // These are the kept card's values after the filling above, so a birth date or sex
            // taken from the other card is checked as well. Years 80 apart pass, 81 are warned
            // about.
            int a = year_of(card_birth_date(k)), b = year_of(card_birth_date(s));
            if (a && b && std::abs(a - b) > 80)
                report->warnings.push_back("Warning! Age difference: " + std::to_string(std::abs(a - b)) +
                                           " years (" + display_of(s) + ")");
        }
        card_mark_changed(spouse.entry);
    }
    // Parents, then children.
    for (int side = 0; side < 2; side++) {
        // `parents` says which list of the merged cards is being read; the relative's half is in
        // the opposite list, hence `!parents` for the relative's card.
        bool parents = side == 0;
        int count = parents ? card_parent_count(o) : card_child_count(o);
        for (int i = 0; i < count; i++) {
            KinLink link;
            if (!(parents ? parent_link_read(o, i, &link) : child_link_read(o, i, &link))) continue;
            if (link.number == keep || link.number == other) continue; // a damaged link to itself
            Held relative(ff, link.number);
            if (relative.entry == nullptr) {
                report->warnings.push_back("Card # " + std::to_string(link.number) +
                                           " cannot be had: link dropped");
                continue;
            }
            CardRecord* r = &relative.entry->card;
            int theirs = find_kin(r, !parents, other); // the other half: in a parent's child list
            int already = find_kin(k, parents, link.number);
            if (already >= 0) {
                // As with spouses, a relative linked to both cards loses the link to the other
                // one, so that the kept card is listed there once.
                if (theirs >= 0) remove_kin(relative.entry, !parents, theirs);
            } else if (theirs < 0) {
                report->warnings.push_back("A one-sided link to " + display_of(r) + " is dropped");
            } else {
                KinLink back;
                if (parents)
                    child_link_read(r, theirs, &back);
                else
                    parent_link_read(r, theirs, &back);
                back.number = uint16_t(keep);
                kin_set_name_choice(&back, mapped(kin_name_choice(&back)));
                if (parents)
                    child_link_write(r, theirs, &back);
                else
                    parent_link_write(r, theirs, &back);
                if (!append_kin(kept.entry, parents, link)) {
                    report->warnings.push_back("No room for the link to " + display_of(r));
                    continue;
                }
                report->links_moved++;
                int mine = year_of(card_birth_date(k)), their_year = year_of(card_birth_date(r));
                if (parents)
                    warn_ages(their_year, mine, display_of(r), keep_name, report);
                else
                    warn_ages(mine, their_year, keep_name, display_of(r), report);
            }
            card_mark_changed(relative.entry);
        }
    }
    // The other card keeps no link.
    int links_bytes = SPOUSE_LINK_SIZE * card_spouse_count(o) +
                      KIN_LINK_SIZE * (card_parent_count(o) + card_child_count(o));
    // The link blocks lie in the bytes in use: taking them out cannot fail.
    if (links_bytes > 0) (void)card_area_resize(gone.entry, spouse_link_offset(o, 0), -links_bytes);
    // The counts are cleared only after they have served to measure the cut, which takes the
    // spouse, parent and child links out as one run of bytes.
    card_set_spouse_count(o, 0);
    card_set_parent_count(o, 0);
    card_set_child_count(o, 0);

    // Comments: the kept card's, the other's differing values, the other's own.
    std::string comments = card_comments(k) ? card_comments(k) : "";
    char heading[96];
    // Card 7 is written as 0007. A long name is cut to the heading's 96 bytes, which can cost the
    // closing bracket and colon.
    snprintf(heading, sizeof heading, "Merged with card %04d (%s)%s", other, other_name.c_str(),
             conflicts.empty() ? "" : ":");
    if (!comments.empty() && comments.back() != '\n') comments += '\n';
    comments += heading;
    // Each differing value stands on its own line, set in by one blank under the heading, as in "
    // Birth date: Abt 12 Mar 1850"; the other card's own comments follow after these.
    for (const std::string& line : conflicts) comments += "\n " + line;
    const char* theirs = card_comments(o);
    if (theirs && theirs[0]) comments += std::string("\n") + theirs;
    report->conflicts = int(conflicts.size());
    if (!card_set_comments(kept.entry, comments))
        report->warnings.push_back("No room for the merged comments");
    // Has to come after `comments` is put together, as `theirs` points into this card's own text.
    card_set_comments(gone.entry, "");

    card_mark_changed(kept.entry);
    card_mark_changed(gone.entry);
    return Status();
}

// Files the changed cards first and deletes only when that worked. In the opposite order a failed
// filing could leave relatives on file that still point to a deleted card, and the merged values
// would be on no filed card.
Status finish_merge(FamilyFile& ff, int other) {
    Status filed = file_cards_quietly(ff);
    if (!filed.is_ok()) return filed;
    // The pins of merge_cards ended with its return, so the card is taken to the desk anew.
    DeskEntry* entry = desk_take(ff, other);
    if (entry == nullptr) return Status(FAILED_TOLD);
    return card_delete(ff, entry);
}

} // namespace kinfolio
