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

// A question in the question style (a box with the attention tone) and a
// yes/no answer. True for Yes; an answer ended with ESC is never a Yes.
static bool ask_question(int default_answer, const char* question) {
    wait_box(7, "%s", question);
    int answer = default_answer;
    int key = ask_yes_no(default_answer, &answer);
    wait_box(0);
    return key != KEY_ESC && answer == 'Y';
}

// What the checks decided about a member.
enum CheckResult { CHECK_ACCEPT, CHECK_AGAIN, CHECK_GIVE_UP };

// The checks of a chosen member against the current card, in their order. The
// self and already-linked questions offer another try (Yes) or give up; the
// plausibility warnings accept the member on Yes and choose again otherwise.
static CheckResult ask_about_member(const DeskEntry* current, const DeskEntry* member, int kind) {
    MemberCheck check = check_member(&current->card, &member->card, kind);
    switch (check.finding) {
        case MEMBER_SOUND: return CHECK_ACCEPT;
        case MEMBER_IS_SELF:
        case MEMBER_ALREADY_LINKED:
            return ask_question('Y', check.question.c_str()) ? CHECK_AGAIN : CHECK_GIVE_UP;
        case MEMBER_IMPLAUSIBLE: break;
    }
    return ask_question('N', check.question.c_str()) ? CHECK_ACCEPT : CHECK_AGAIN;
}

// Gets the member's card the way the user answered: 'Y' from the search menu,
// 'N' created anew. nullptr when none was had; *result is then set.
static DeskEntry* get_member_card(Session& session, int answer, int* result) {
    if (answer == 'Y') {
        DeskEntry* member = pick_card(session, 0, nullptr);
        if (!member) *result = NO_CARD_CHOSEN;
        return member;
    }
    CardSummary summary = {};
    int key = card_create(session, &summary);
    *result = key;
    if (key != KEY_ENTER || session.family.desk_count == 0) return nullptr;
    return session.family
        .desk[session.family.desk_count - 1]; // the creation dialogue put the new card last on the desk
}

DeskEntry* add_member(Session& session, bool additional, int kind, int* result) {
    assert(result);
    assert(kind >= MEMBER_SPOUSE && kind <= MEMBER_CHILD);
    assert(session.family.current_card);
    DeskEntry* current = session.family.current_card;
    open_window(MEMBER_WINDOW);
    int answer = 'N';
    {
        HelpTopicScope help(session, "edit card/EVENTS AND FAMILY"); // the page on a card's relatives
        put_formatted(colours.text_attr, "Enter data for %s %s? ", additional ? "additional" : "a",
                      MEMBER_WORDS[kind]);
        *result = ask_yes_no('N', &answer);
    }
    if (*result == KEY_ESC || answer != 'Y') return nullptr;

    clear_window();
    put_formatted(colours.text_attr, "Is there already a card for this %s? ", MEMBER_WORDS[kind]);
    session.help_topic = "add member";
    *result = ask_yes_no('Y', &answer);
    if (*result == KEY_ESC) return nullptr;
    answer = to_upper(answer);
    if (answer != 'Y' && answer != 'N') return nullptr;

    // The current card must stay in memory while other cards are read.
    card_pin(current);
    DeskEntry* member = nullptr;
    for (;;) {
        member = get_member_card(session, answer, result);
        if (!member) break;
        card_pin(member);
        CheckResult check = ask_about_member(current, member, kind);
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
