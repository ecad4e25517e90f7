// The relationship rows of the card form: the spouse pairs, the parent lines
// and the child pairs, each first asked "<- Is this entry OK? " and on No
// handed to the link operations; and the offers to add one more member on
// the line after the last of each group.
#include "cardform/cardform.h"

#include "cards/cards.h"
#include "links/links.h"
#include "screen/screen.h"
#include "form/form.h"

#include <cassert>

namespace kinfolio {

// Redraws the card from `line`, or from the window's first visible line when
// that is later.
static void redraw_from(Session& session, int line) {
    int first_visible = current_window->scroll;
    draw_card_image(session, line > first_visible ? line : first_visible);
}

int edit_spouse_row(Session& session, int n) {
    int k = n - first_spouse_line(session);
    if (k % 2 == 1) return MOVE_LINE_UP;
    int i = k / 2;
    int answer = confirm_entry(n);
    if (answer != 'N') return answer == KEY_UP ? KEY_UP : MOVE_PAIR_DOWN;

    int choice = confirm_delete_link();
    if (choice == 'Y') {
        remove_spouse_link(session.family, session.family.current_card, i);
        close_window();
        redraw_from(session, first_spouse_line(session));
        return MOVE_LINE_UP;
    }
    if (choice == 'N') {
        clear_window();
        edit_marriage(session, spouse_link_offset(&session.family.current_card->card, i),
                      session.family.current_card);
    }
    close_window();
    redraw_from(session, first_spouse_line(session));
    return MOVE_PAIR_DOWN;
}

int edit_parent_row(Session& session, int n) {
    int answer = confirm_entry(n);
    if (answer != 'N') return answer;
    int result = remove_parent_link(session, session.family.current_card, n - first_parent_line(session));
    draw_card_image(session, first_parent_line(session));
    return result == 'Y' ? MOVE_SAME_LINE : 'Y';
}

int edit_child_row(Session& session, int n) {
    int answer = confirm_entry(n);
    if (answer != 'N') return answer;
    int k = n - first_child_line(session);
    if (k % 2 == 0) {
        int result = remove_child_link(session, session.family.current_card, k / 2);
        draw_card_image(session, first_parent_line(session));
        return result == 'Y' ? MOVE_SAME_LINE : 'Y';
    }

    open_window(CONFIRM_WINDOW);
    put_text("\nChanges will affect both cards", colours.text_attr);
    put_text("\n\nDo you wish to revise the birth date? ", colours.text_attr);
    int revise = 'N';
    ask_yes_no('N', &revise);
    close_window();
    if (revise != 'Y') return 'Y';
    KinLink link;
    if (child_link_read(&session.family.current_card->card, k / 2, &link))
        edit_child_birth(session, &link, n);
    redraw_from(session, first_child_line(session));
    return MOVE_PAIR_DOWN;
}

// The offer to add a member of `kind`: the dialogue of the link operations,
// then the links. Returns 1 when a member was added, else 0; *key receives the
// key that ended the dialogue.
static int offer_member(Session& session, int kind, int count, int* key) {
    DeskEntry* card = session.family.current_card;
    DeskEntry* member = add_member(session, count > 0, kind, key);
    // Picking or creating the member works through the card screens; the
    // form goes on with its own card.
    session.family.current_card = card;
    if (member != nullptr) link_new_member(session, kind, member);
    close_window();
    return member != nullptr;
}

int offer_new_spouse(Session& session) {
    int key = 0;
    if (offer_member(session, MEMBER_SPOUSE, card_spouse_count(&session.family.current_card->card), &key)) {
        redraw_from(session, first_spouse_line(session));
        return MOVE_PAIR_DOWN;
    }
    if (key == KEY_UP || key == KEY_ESC) return key;
    return -1;
}

int offer_new_parent(Session& session) {
    int key = 0;
    if (offer_member(session, MEMBER_PARENT, card_parent_count(&session.family.current_card->card), &key)) {
        draw_card_image(session, first_parent_line(session));
        return KEY_ENTER;
    }
    if (key == KEY_UP || key == KEY_ESC) return key;
    return -1;
}

int offer_new_child(Session& session) {
    int key = 0;
    if (offer_member(session, MEMBER_CHILD, card_child_count(&session.family.current_card->card), &key)) {
        redraw_from(session, first_child_line(session));
        return key == KEY_UP ? KEY_UP : MOVE_PAIR_DOWN;
    }
    if (key == KEY_UP || key == KEY_ESC) return key;
    return KEY_DOWN;
}

} // namespace kinfolio
