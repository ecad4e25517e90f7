// A new family member checked against a card before any link is made: the
// card itself, a card already linked, and the plausibility of sexes and ages.
// The findings come back with the question the user is to be asked.
#include <cstdio>
#include <cstdlib>

#include "link_rules/link_rules.h"

namespace kinfolio {

// Vets a proposed link in three stages, and the first stage to object decides the answer: the same
// card number, a number already in one of the current card's lists, then sexes or birth years that
// don't suit the kind of link. The list stage ignores the kind, so a card listed as a spouse is
// also reported when offered as a child. Both cards are only read, and a default MemberCheck means
// no objection.
const char MEMBER_WORDS[3][7] = {"spouse", "parent", "child"};

int card_birth_year(const CardRecord* card) {
    return date_year(card_birth_date(card));
}

// True when card `number` is among the links of the current card's list.
static bool spouse_listed(const CardRecord* card, int number) {
    return find_spouse_link(card, uint16_t(number)) >= 0;
}
static bool child_listed(const CardRecord* card, int number) {
    KinLink link;
    // A link that can't be read is passed over and the scan goes on, so one bad entry doesn't hide
    // a later match.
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

// The question of a finding, formatted.
static MemberCheck found(MemberFinding finding, const char* format, const char* text, int number) {
    // A long name is cut so that the question fits in 159 characters and its terminator.
    char question[160];
    // The caller must pair a %s format with a non-null text and a %d format with a null one; a
    // format without either ignores the number.
    if (text != nullptr)
        snprintf(question, sizeof question, format, text);
    else
        snprintf(question, sizeof question, format, number);
    MemberCheck check;
    check.finding = finding;
    check.question = question;
    return check;
}

MemberCheck check_member(const CardRecord* mine, const CardRecord* theirs, int kind) {
    int number = card_number(theirs);
    if (number == card_number(mine))
        return found(MEMBER_IS_SELF, "Sorry! Can't link person to self. Try Again? ", nullptr, 0);
    const char* name = card_name(theirs, 0);
    // A null here would make found() pass the number to a %s format.
    if (!name) name = "";
    const char* listed = nullptr;
    if (spouse_listed(mine, number))
        listed = "%s Already Linked as Spouse, Try Again? ";
    else if (child_listed(mine, number))
        listed = "%s Already Linked as Child, Try Again? ";
    else if (parent_listed(mine, number))
        listed = "%s Already Linked as Parent, Try Again? ";
    if (listed) return found(MEMBER_ALREADY_LINKED, listed, name, 0);

    int my_year = card_birth_year(mine);
    int their_year = card_birth_year(theirs);
    // A year of 0 counts as unknown and turns off the age tests, but not the comparison of sexes.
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
        // For example, 1950 against 1920 gives 30; equal years give 0 and go on to the range test.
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
    if (!warning) return MemberCheck();
    return found(MEMBER_IMPLAUSIBLE, warning, nullptr, years_apart);
}

} // namespace kinfolio
