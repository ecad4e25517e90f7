// Adding a family member: the questions that lead to the other person's card
// (an existing one from the search menu, or a new one), and the checks that
// catch a wrong choice before any link is made.
#include <cassert>
#include <cstdlib>

#include "links/links.h"
#include "screen/screen.h"
#include "search/search.h"
#include "form/form.h"

namespace kinfolio {

const char* const MEMBER_WORDS[3] = {"spouse", "parent", "child"};

int card_birth_year(const CardRecord* card) {
    return date_year(card_birth_date(card));
}

// A question in the question style (a box with the attention tone) and a
// yes/no answer. True for Yes; an answer ended with ESC is never a Yes.
static bool ask_question(int default_answer, const char* format, const char* text, int number) {
    if (text)
        wait_box(7, format, text);
    else
        wait_box(7, format, number);
    int answer = default_answer;
    int key = ask_yes_no(default_answer, &answer);
    wait_box(0);
    return key != KEY_ESC && answer == 'Y';
}

// True when card `number` is among the links of the current card's list.
static bool spouse_listed(const CardRecord* card, int number) {
    return find_spouse_link(card, uint16_t(number)) >= 0;
}
static bool child_listed(const CardRecord* card, int number) {
    KinLink link;
    for (int i = 0; i < card_child_count(card); i++)
        if (child_link_read(card, i, &link) && link.number == number) return true;
    return false;
}
static bool parent_listed(const CardRecord* card, int number) {
    KinLink link;
    for (int i = 0; i < card_parent_count(card); i++)
        if (parent_link_read(card, i, &link) && link.number == number) return true;
    return false;
}

// What the checks decided about a member.
enum CheckResult { CHECK_ACCEPT, CHECK_AGAIN, CHECK_GIVE_UP };

// The checks of a chosen member against the current card, in their order. The
// self and already-linked questions offer another try (Yes) or give up; the
// plausibility warnings accept the member on Yes and choose again otherwise.
static CheckResult check_member(const DeskEntry* current, const DeskEntry* member, int kind) {
    const CardRecord* mine = &current->card;
    const CardRecord* theirs = &member->card;
    int number = card_number(theirs);
    if (number == card_number(mine))
        return ask_question('Y', "Sorry! Can't link person to self. Try Again? ", nullptr, 0) ? CHECK_AGAIN
                                                                                              : CHECK_GIVE_UP;
    const char* name = card_name(theirs, 0);
    if (!name) name = "";
    const char* listed = nullptr;
    if (spouse_listed(mine, number))
        listed = "%s Already Linked as Spouse, Try Again? ";
    else if (child_listed(mine, number))
        listed = "%s Already Linked as Child, Try Again? ";
    else if (parent_listed(mine, number))
        listed = "%s Already Linked as Parent, Try Again? ";
    if (listed) return ask_question('Y', listed, name, 0) ? CHECK_AGAIN : CHECK_GIVE_UP;

    int my_year = card_birth_year(mine);
    int their_year = card_birth_year(theirs);
    bool years = my_year != 0 && their_year != 0;
    const char* warning = nullptr;
    int years_apart = 0;
    if (kind == MEMBER_SPOUSE) {
        int my_sex = card_sex(mine);
        if (my_sex != SEX_NOT_GIVEN && my_sex == card_sex(theirs)) {
            warning = "Warning! Both are same sex.  Is this correct spouse? ";
        } else if (years && std::abs(my_year - their_year) > SPOUSE_AGE_GAP_LIMIT) {
            warning = "Age difference: %d years. Is this correct spouse? ";
            years_apart = std::abs(my_year - their_year);
        }
    } else if (kind == MEMBER_PARENT && years) {
        years_apart = my_year - their_year;
        if (their_year > my_year)
            warning = "Child older than parent. Is this correct parent? ";
        else if (years_apart < PARENT_AGE_MIN || years_apart > PARENT_AGE_MAX)
            warning = "Parent age at birth: %d years. Is this correct parent? ";
    } else if (kind == MEMBER_CHILD && years) {
        years_apart = their_year - my_year;
        if (my_year > their_year)
            warning = "Parent younger than child. Is this correct child? ";
        else if (years_apart < PARENT_AGE_MIN || years_apart > PARENT_AGE_MAX)
            warning = "Parent age at birth: %d years. Is this correct child? ";
    }
    if (!warning) return CHECK_ACCEPT;
    return ask_question('N', warning, nullptr, years_apart) ? CHECK_ACCEPT : CHECK_AGAIN;
}

// Gets the member's card the way the user answered: 'Y' from the search menu,
// 'N' created anew. nullptr when none was had; *result is then set.
static DeskEntry* get_member_card(int answer, int* result) {
    if (answer == 'Y') {
        DeskEntry* member = pick_card(0, nullptr);
        if (!member) *result = NO_CARD_CHOSEN;
        return member;
    }
    CardSummary summary = {};
    int key = card_create(&summary);
    *result = key;
    if (key != KEY_ENTER || session().family.desk_count == 0) return nullptr;
    return session().family.desk[session().family.desk_count -
                                 1]; // the creation dialogue put the new card last on the desk
}

DeskEntry* add_member(bool additional, int kind, int* result) {
    assert(result);
    assert(kind >= MEMBER_SPOUSE && kind <= MEMBER_CHILD);
    assert(session().family.current_card);
    DeskEntry* current = session().family.current_card;
    open_window(MEMBER_WINDOW);
    put_formatted(colours.text_attr, "Enter data for %s %s? ", additional ? "additional" : "a",
                  MEMBER_WORDS[kind]);
    int answer = 'N';
    *result = ask_yes_no('N', &answer);
    if (*result == KEY_ESC || answer != 'Y') return nullptr;

    clear_window();
    put_formatted(colours.text_attr, "Is there already a card for this %s? ", MEMBER_WORDS[kind]);
    help_topic = "add member";
    *result = ask_yes_no('Y', &answer);
    if (*result == KEY_ESC) return nullptr;
    answer = to_upper(answer);
    if (answer != 'Y' && answer != 'N') return nullptr;

    // The current card must stay in memory while other cards are read.
    card_pin(current);
    DeskEntry* member = nullptr;
    for (;;) {
        member = get_member_card(answer, result);
        if (!member) break;
        card_pin(member);
        CheckResult check = check_member(current, member, kind);
        card_unpin(member);
        if (check == CHECK_ACCEPT) break;
        member = nullptr;
        if (check == CHECK_GIVE_UP) {
            *result = NO_CARD_CHOSEN;
            break;
        }
    }
    card_unpin(current);
    return member;
}

} // namespace kinfolio
