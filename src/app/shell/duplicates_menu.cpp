// F6 Merge in the Files menu: finding cards that may be one person, comparing
// a pair side by side, marking it "not a duplicate", and merging two cards.
// Before the first merge of a session the backup pair NAME.CR~ / NAME.KE~ is
// kept; after a merge every change is filed and the other card deleted.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cards/cards.h"
#include "files/files.h"
#include "file_dialogs/file_dialogs.h"
#include "form/form.h"
#include "kinship/kinship.h"
#include "links/links.h"
#include "screen/screen.h"
#include "search/search.h"
#include "shell/shell.h"

namespace kinfolio {

// The menu, the list, the comparison and the merge report all use this one rectangle, so each
// screen covers the one below it. A function that opens it has to close it again on each way out,
// or the caller goes on writing in the wrong window.
static const ScreenRect DUPLICATES_WINDOW = {1, 2, 78, 22};
// The order matters: files_duplicates_and_merge takes choice 0 for the search and the other one
// for the direct merge.
static const char* const MERGE_CHOICES[] = {"Find possible duplicates", "Merge two cards"};

// The name comes back as a string of its own, so callers may fetch further cards while they hold
// it. A card that cannot be fetched gives a text such as "card 12" instead, which lets the lists
// and messages go on without a check.
static std::string person_name(Session& session, int number) {
    DeskEntry* entry = card_get(session.family, number);
    if (entry == nullptr) return "card " + std::to_string(number);
    KinPerson person;
    kin_person_from_card(&entry->card, &person);
    return kin_display_name(&person, false);
}

// Digits of a card number on these screens: four in a file of up to 2040
// cards, five in an enlarged one (numbers up to 65535), zero-filled alike.
static int number_digits(const Session& session) {
    return session.family.file_version_minor == FILE_VERSION_WIDE_MINOR ? 5 : 4;
}

// Both bounds belong to the window, hence the + 1: inner rows 3 to 21 make 19 lines. The result is
// for whichever window is current, so open the intended one before asking.
static int window_height() {
    return current_window->inner.bottom - current_window->inner.top + 1;
}

// Puts the sorted order back on every list a merge touched.
static void sort_after_merge(Session& session, int keep) {
    DeskEntry* kept = card_get(session.family, keep);
    if (kept == nullptr) return;
    // The kept card's entry is still needed after the calls below have fetched other cards, so it
    // stays pinned until the last of them is done.
    card_pin(kept);
    sort_children_of_parents(session.family, kept);
    sort_parents_of_children(session.family, kept);
    KinLink kin;
    SpouseLink spouse;
    // Here the sort starts from a relative. The first child is enough, because going through its
    // parents leads back to the kept card's own list of children; the first parent and the first
    // spouse serve the same way below. A missing relative or an unreadable link just skips that
    // sort.
    if (card_child_count(&kept->card) > 0 && child_link_read(&kept->card, 0, &kin))
        if (DeskEntry* child = card_get(session.family, kin.number))
            sort_children_of_parents(session.family, child);
    if (card_parent_count(&kept->card) > 0 && parent_link_read(&kept->card, 0, &kin))
        if (DeskEntry* parent = card_get(session.family, kin.number))
            sort_parents_of_children(session.family, parent);
    if (card_spouse_count(&kept->card) > 0 && spouse_link_read(&kept->card, 0, &spouse))
        if (DeskEntry* husband_or_wife = card_get(session.family, spouse.spouse))
            sort_spouses_of_spouses(session.family, husband_or_wife);
    card_unpin(kept);
}

// Merges card `other` into card `keep`: the backup first (once a session),
// then the merge, its report, the filing and the deletion. True when merged.
static bool run_merge(Session& session, int keep, int other) {
    // The backup is tied to the name of the data file, so a second merge in the same file skips it
    // while a different file gets its own. The name is noted only after the backup succeeded; a
    // failed backup stops the merge before any card is touched and is tried again next time.
    if (strcmp(session.backup_kept_for, session.family.data_file_name) != 0) {
        Status backup = keep_backup_pair(session.family);
        if (!backup.is_ok()) {
            message_box("%s", backup.message().c_str());
            return false;
        }
        snprintf(session.backup_kept_for, sizeof session.backup_kept_for, "%s", session.family.data_file_name);
    }
    // Both names are read now because the report needs them after the merge, when the other card
    // may already be deleted.
    std::string keep_name = person_name(session, keep), other_name = person_name(session, other);
    MergeReport report;
    Status merged = merge_cards(session.family, keep, other, &report);
    if (!merged.is_ok()) {
        message_box("%s", merged.message().c_str());
        return false;
    }
    // Sorting comes before finish_merge so that the restored order is part of what gets filed.
    sort_after_merge(session, keep);
    // A failed deletion does not undo the merge: the function still returns true, and the report
    // adds a line about the card that stayed.
    bool deleted = finish_merge(session.family, other).is_ok();

    open_window(DUPLICATES_WINDOW);
    set_window_title("Cards Merged", colours.top_line_attr);
    const int digits = number_digits(session);
    put_formatted(colours.text_attr, "\n Card %0*d (%s) is merged into card %0*d (%s).", digits, other,
                  other_name.c_str(), digits, keep, keep_name.c_str());
    put_formatted(colours.text_attr, "\n %d fields filled, %d values kept in the comments, %d links moved.",
                  report.fields_filled, report.conflicts, report.links_moved);
    if (!deleted)
        put_formatted(colours.entry_attr, "\n Card %0*d could not be deleted: it stays without links.",
                      digits, other);
    int shown = 0;
    for (const std::string& warning : report.warnings) {
        if (shown++ >= window_height() - 6) break;
        put_formatted(colours.text_attr, "\n %.74s", warning.c_str());
    }
    put_text("\n\n PRESS ANY KEY", colours.text_attr);
    get_key();
    close_window();
    return true;
}

// One side of the comparison: a few lines about the card.
static std::vector<std::string> card_lines(Session& session, int number) {
    // Builds the text from top to bottom in the order it is shown, so the same details of two
    // cards line up until a differing number of other names, parents or spouses shifts them.
    std::vector<std::string> lines;
    DeskEntry* entry = card_get(session.family, number);
    if (entry == nullptr) return {"Card " + std::to_string(number) + " cannot be read"};
    card_pin(entry);
    const CardRecord* card = &entry->card;
    char line[80], date[DATE_TEXT_SIZE], text[32];
    const char* name = card_name(card, 0);
    snprintf(line, sizeof line, "%.36s", name ? name : "");
    lines.push_back(line);
    snprintf(line, sizeof line, "Card %0*d  Sex:%c", number_digits(session), number, SEX_CHARS[card_sex(card)]);
    lines.push_back(line);
    // Both dates follow the style of the file's birth event, the death date too. A file without a
    // birth event falls back to the day-first form.
    int style = session.family.birth_event >= 0
                    ? session.family.event_table.defs[session.family.birth_event].type
                    : EVENT_DATE_DAY_FIRST;
    format_date(date, card_birth_date(card), style);
    lines.push_back(std::string("Birth ") + date);
    card_text(card, CARD_BIRTH_PLACE, text, sizeof text);
    lines.push_back(std::string("      Place:") + text);
    format_date(date, card_death_date(card), style);
    lines.push_back(std::string("Death ") + date);
    card_text(card, CARD_DEATH_PLACE, text, sizeof text);
    lines.push_back(std::string("      Place:") + text);
    card_text(card, CARD_OCCUPATION, text, sizeof text);
    lines.push_back(std::string("Occup: ") + text);
    // Name 0 already heads the list, so this starts at 1 and stops after two more: a card with
    // four names shows names 1 and 2 here.
    for (int i = 1; i < card_name_count(card) && i < 3; i++)
        lines.push_back(std::string("aka: ") + card_name(card, i));
    // Only the numbers are collected while the card is pinned. person_name fetches other cards, so
    // the names are looked up after the unpin, when nothing points into this card any more.
    std::vector<int> parents, spouses;
    KinLink kin;
    SpouseLink spouse;
    for (int i = 0; i < card_parent_count(card) && parent_link_read(card, i, &kin); i++)
        parents.push_back(kin.number);
    for (int i = 0; i < card_spouse_count(card) && spouse_link_read(card, i, &spouse); i++)
        spouses.push_back(spouse.spouse);
    int children = card_child_count(card);
    card_unpin(entry);
    for (int p : parents) lines.push_back("Parent: " + person_name(session, p));
    for (int s : spouses) lines.push_back("Spouse: " + person_name(session, s));
    lines.push_back("Children: " + std::to_string(children));
    return lines;
}

// The result tells the list what to do: BACK leaves it as it is, MARKED drops the one pair, MERGED
// makes it search again. BACK also covers a mark or a merge that failed.
enum CompareResult { COMPARE_BACK, COMPARE_MARKED, COMPARE_MERGED };

// Marks the pair "not a duplicate" on both cards.
static bool mark_not_duplicate(Session& session, int a, int b) {
    // Runs once in each direction, so that each card names the other: for cards 12 and 40, card 12
    // gets a mark for 40 and card 40 one for 12.
    for (auto [one, other] : {std::pair{a, b}, std::pair{b, a}}) {
        DeskEntry* entry = desk_take(session.family, one);
        if (entry == nullptr) return false;
        if (!card_set_comments(entry, comments_with_not_duplicate(card_comments(&entry->card), other))) {
            message_box("No room on card # %d for the mark", one);
            return false;
        }
        card_mark_changed(entry);
    }
    return true;
}

// The two cards of a pair side by side.
static CompareResult compare_pair(Session& session, const DuplicatePair& pair) {
    open_window(DUPLICATES_WINDOW);
    set_window_title("Compare Cards", colours.top_line_attr);
    CompareResult result = COMPARE_BACK;
    for (;;) {
        session.help_topic = "compare cards";
        show_top_line("ESC - Previous Menu", colours.top_line_attr);
        show_bottom_line("M - Merge   N - Not a Duplicate   ESC - Back to the List",
                         colours.bottom_line_attr);
        clear_window();
        std::vector<std::string> left = card_lines(session, pair.first),
                                 right = card_lines(session, pair.second);
        move_to(0, 1);
        put_formatted(colours.entry_attr, "Score %d", pair.score);
        // The reasons on two lines at most, broken after a comma.
        std::string reasons = pair.reasons, second;
        // With the last fitting comma at position 60, the first line keeps characters 0 to 60,
        // comma included, and the second starts at 62, past the blank.
        if (reasons.size() > 74) {
            size_t cut = reasons.rfind(", ", 74);
            if (cut == std::string::npos) cut = 74;
            second = reasons.substr(cut + 2 <= reasons.size() ? cut + 2 : cut);
            reasons = reasons.substr(0, cut + 1);
        }
        move_to(1, 1);
        put_formatted(colours.text_attr, "%.74s", reasons.c_str());
        move_to(2, 1);
        put_formatted(colours.text_attr, "%.74s", second.c_str());
        int rows = window_height() - 4;
        for (int i = 0; i < rows && (i < int(left.size()) || i < int(right.size())); i++) {
            move_to(i + 4, 1);
            put_formatted(colours.text_attr, "%-37.37s", i < int(left.size()) ? left[size_t(i)].c_str() : "");
            move_to(i + 4, 39);
            put_formatted(colours.text_attr, "%-37.37s",
                          i < int(right.size()) ? right[size_t(i)].c_str() : "");
        }
        int key = to_upper(get_key());
        if (key == KEY_ESC || key == KEY_ENTER) break;
        if (key == 'N') {
            if (mark_not_duplicate(session, pair.first, pair.second)) result = COMPARE_MARKED;
            break;
        }
        if (key == 'M') {
            clear_window();
            std::string first =
                person_name(session, pair.first) + " (card " + std::to_string(pair.first) + ")";
            std::string second =
                person_name(session, pair.second) + " (card " + std::to_string(pair.second) + ")";
            // These pointers lead into the two strings above, which must live until the choice is
            // made.
            const char* items[2] = {first.c_str(), second.c_str()};
            put_text("\nKeep which card? The other is merged into it", colours.text_attr);
            int chosen = 0;
            // ESC here only gives up the merge: the loop draws the comparison again.
            if (choose_numbered(items, 2, &chosen) == KEY_ESC) continue;
            int keep = chosen == 0 ? pair.first : pair.second, other = chosen == 0 ? pair.second : pair.first;
            // The report opens a window of its own, so the comparison's window is closed first.
            // This path returns directly and must not reach the close at the end as well.
            close_window();
            return run_merge(session, keep, other) ? COMPARE_MERGED : COMPARE_BACK;
        }
        beep(ATTENTION_TONE);
    }
    close_window();
    return result;
}

// Draws its notice in whatever window is current: the menu's for the first search, the list's for
// a search after a merge.
static std::vector<DuplicatePair> search_duplicates(Session& session) {
    clear_window();
    put_text("\n Comparing the cards ...", colours.text_attr);
    show_bottom_line("Comparing the cards", colours.bottom_line_attr);
    return find_duplicates(duplicate_facts_of_file(session.family));
}

// The list of possible duplicates, highest score first.
static void find_possible_duplicates(Session& session) {
    if (file_is_empty_notice(session.family)) return;
    std::vector<DuplicatePair> pairs = search_duplicates(session);
    open_window(DUPLICATES_WINDOW);
    set_window_title("Possible Duplicates", colours.top_line_attr);
    int at = 0, top = 0;
    for (;;) {
        // Tested on each pass and not just once, since marking or merging the last pair can empty
        // the list while it is open.
        if (pairs.empty()) {
            clear_window();
            put_text("\n No possible duplicates found\n PRESS ANY KEY", colours.text_attr);
            get_key();
            break;
        }
        // The selection keeps its place when the list shrinks. If the last of five pairs (at 4) is
        // removed, four remain and it moves to 3.
        if (at >= int(pairs.size())) at = int(pairs.size()) - 1;
        int rows = window_height() - 2;
        if (at < top) top = at;
        // Scrolls just far enough to show the selection: with 10 rows and top 0, moving to pair 10
        // makes top 1.
        if (at >= top + rows) top = at - rows + 1;
        session.help_topic = "duplicates";
        show_top_line("ESC - Previous Menu", colours.top_line_attr);
        show_bottom_line("\x19 - Down   \x18 - Up   RTN - Compare   ESC - Done", colours.bottom_line_attr);
        clear_window();
        // Five-digit numbers take their column from the name before them, so
        // that the second pair of columns starts where it does for four.
        const int digits = number_digits(session), name_width = 32 - digits;
        move_to(0, 1);
        put_text(digits == 4 ? "Score  Card  Name                          Card  Name"
                             : "Score  Card   Name                         Card   Name",
                 colours.text_attr);
        for (int row = 0; row < rows && top + row < int(pairs.size()); row++) {
            const DuplicatePair& p = pairs[size_t(top + row)];
            move_to(row + 2, 1);
            put_formatted(top + row == at ? colours.entry_attr : colours.text_attr,
                          "%4d   %0*d  %-*.*s  %0*d  %-*.*s", p.score, digits, p.first, name_width,
                          name_width, person_name(session, p.first).c_str(), digits, p.second, name_width,
                          name_width, person_name(session, p.second).c_str());
        }
        int key = get_key();
        if (key == KEY_ESC) break;
        if (key == KEY_DOWN || key == KEY_TAB) {
            if (at + 1 < int(pairs.size()))
                at++;
            else
                beep(ATTENTION_TONE);
        } else if (key == KEY_UP || key == KEY_SHIFT_TAB) {
            if (at > 0)
                at--;
            else
                beep(ATTENTION_TONE);
        } else if (key == KEY_ENTER) {
            // compare_pair holds a reference into this list, so the list may be changed only after
            // it has returned.
            CompareResult result = compare_pair(session, pairs[size_t(at)]);
            if (result == COMPARE_MARKED) pairs.erase(pairs.begin() + at);
            // Other pairs may name the card that was just merged away, and the kept card has new
            // contents to compare, so removing one pair would not be enough.
            if (result == COMPARE_MERGED) pairs = search_duplicates(session);
        } else {
            beep(ATTENTION_TONE);
        }
    }
    close_window();
}

// Two cards named through the search menu, the first kept.
static void merge_two_cards(Session& session) {
    clear_window();
    put_text("\n Choose the card to keep", colours.text_attr);
    DeskEntry* kept = pick_card(session, 0, nullptr);
    if (kept == nullptr) return;
    // Only the number is carried past the second choice, because picking another card fetches
    // cards and the first entry is not pinned.
    int keep = card_number(&kept->card);
    clear_window();
    put_text("\n Choose the card to merge into it", colours.text_attr);
    DeskEntry* merged = pick_card(session, 0, nullptr);
    if (merged == nullptr) return;
    int other = card_number(&merged->card);
    clear_window();
    put_formatted(colours.text_attr,
                  "\n Merge card %0*d (%s)\n into card %0*d (%s)?\n The first card is deleted. ",
                  number_digits(session), other, person_name(session, other).c_str(), number_digits(session),
                  keep, person_name(session, keep).c_str());
    // The answer starts as No, and anything but 'Y' leaves both cards as they are.
    int answer = 'N';
    ask_yes_no('N', &answer);
    if (answer == 'Y') run_merge(session, keep, other);
}

void files_duplicates_and_merge(Session& session) {
    // Both checks come before the window opens, so a refusal returns with nothing to close. The
    // read-only check has to follow the opening, as it looks at the file that is open.
    if (!data_file_ensure_open(session, session.family.data_file_name)) return;
    if (refuse_read_only_change(session.family)) return;
    open_window(DUPLICATES_WINDOW);
    set_window_title("Duplicates and Merging", colours.top_line_attr);
    session.help_topic = "merge cards";
    show_bottom_line("", colours.bottom_line_attr);
    put_text("\n What would you like to do?", colours.text_attr);
    int chosen = 0;
    int key = choose_numbered(MERGE_CHOICES, 2, &chosen);
    if (key != KEY_ESC) {
        if (chosen == 0)
            find_possible_duplicates(session);
        else
            merge_two_cards(session);
    }
    close_window();
}

} // namespace kinfolio
