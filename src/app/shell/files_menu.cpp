// The Files menu: saving the changed cards, putting cards away, deleting a
// card, changing to another data file pair, and duplicates and merging.

#include "cards/cards.h"
#include "file_dialogs/file_dialogs.h"
#include "files/files.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "search/search.h"
#include "form/form.h"

namespace kinfolio {

static const char* const FILES_DESCRIPTION[] = {
    "   New cards or cards containing changes are",
    "   saved under \"Save Changes\".",
    " ",
    "   Cards residing on the desktop (the ones you",
    "   see by looking at \"See Cards on Desk\") may",
    "   be put away to clean up the desktop.  This",
    "   does not actually affect the card.  It simply",
    "   makes it so KINFOLIO has to go to the disk if",
    "   you ask for the card again.",
    " ",
    "   Cards may also be deleted.  That means they are",
    "   permanently removed and their numbers are made",
    "   available for re-use by later cards.  Note: You",
    "   will not be permitted to delete a card if it is",
    "   \"linked\" to any other card",
    "   F7 - Import GEDCOM       F8 - Export GEDCOM",
    "",
};

// The two ways of putting cards away, in the order they are offered.
static const char* const PUT_AWAY_CHOICES[] = {"All Cards", "Select Specific Cards"};
enum { PUT_AWAY_ALL = 0, PUT_AWAY_SELECTED = 1 };

// Puts the card in desk slot `slot` away: a New or Changed card is filed
// first (with every other change), unless an earlier filing of this round
// failed. A card whose changes could not be filed stays on the desk: putting
// it away would lose them. Returns true when the slot was emptied (the last
// desk entry has then moved into it).
static bool put_away_slot(Session& session, int slot, bool* filing_failed) {
    DeskEntry* entry = session.family.desk[slot];
    bool unsaved = entry->status == CARD_NEW || entry->status == CARD_CHANGED;
    if (unsaved && *filing_failed) return false;
    int before = session.family.desk_count;
    desk_put_away(session.family, card_number(&entry->card));
    if (session.family.desk_count < before) return true;
    if (unsaved) *filing_failed = true;
    return false;
}

// "All Cards": every desk card, in desk order.
static void put_away_all(Session& session) {
    bool filing_failed = false;
    int slot = 0;
    while (slot < session.family.desk_count)
        if (!put_away_slot(session, slot, &filing_failed)) slot++;
}

// "Select Specific Cards": the cards marked in the desk list. The report list
// is borrowed for the marks and given back as it was.
static void put_away_selected(Session& session) {
    clear_window();
    put_text("\nChoose cards using the arrow keys", colours.text_attr);
    ReportList saved = session.family.report_list;
    report_list_clear(session.family.report_list);
    int position = 0;
    CardSummary summary = {};
    pick_list(session, PICK_SEVERAL, pick_list_desk_prev, pick_list_desk_next, 0, &position, &summary,
              "Cards on Desk");
    bool filing_failed = false;
    for (int i = 0; i < session.family.report_list.count; i++) {
        int slot = desk_index_of(session.family, session.family.report_list.numbers[i]);
        if (slot >= 0) put_away_slot(session, slot, &filing_failed);
    }
    session.family.report_list = saved;
}

// F2 Save Changes.
static void files_save_changes(Session& session) {
    (void)file_cards(session.family);
}

// F3 Put Away Cards.
static void files_put_away(Session& session) {
    clear_window();
    if (session.family.desk_count == 0) {
        put_text(" No cards are on the desk\n PRESS ANY KEY", colours.text_attr);
        get_key();
        return;
    }
    put_text("\nPut away which cards?", colours.text_attr);
    int choice = PUT_AWAY_ALL;
    if (choose_numbered(PUT_AWAY_CHOICES, 2, &choice) == KEY_ESC) return;
    if (choice == PUT_AWAY_ALL)
        put_away_all(session);
    else
        put_away_selected(session);
}

// F4 Delete a Card: the card is chosen through the search menu; the deletion
// asks first and refuses a card that is still linked.
static void files_delete_card(Session& session) {
    if (refuse_read_only_change(session.family)) return;
    set_window_title("Delete a Card", colours.top_line_attr);
    clear_window();
    put_text("Select card to delete", colours.text_attr);
    DeskEntry* entry = pick_card(session, 0, nullptr);
    if (entry != nullptr) card_delete_confirm(session.family, entry);
}

// F5 Get New File: the open pair is closed with its changes filed, then
// another is chosen or created. When the filing fails the pair stays open
// with its cards, and the user stays with it.
static void files_get_new_file(Session& session) {
    close_data_file_pair(session.family);
    if (session.family.pair_is_open) return;
    // The top line names the open file: it must not name the closed one
    // while the next is chosen.
    show_top_line(MENU_TOP_LINE, colours.top_line_attr);
    data_file_ensure_open(session, session.family.data_file_name);
}

static const MenuKey FILES_KEYS[] = {
    {KEY_F2, files_save_changes},         {KEY_F3, files_put_away},
    {KEY_F4, files_delete_card},          {KEY_F5, files_get_new_file},
    {KEY_F6, files_duplicates_and_merge}, {KEY_F7, files_import_gedcom},
    {KEY_F8, files_export_gedcom},
};

static const MenuFrame FILES_MENU = {
    "files",
    "FILES",
    "F2-Save Changes F3-Put Away Cards F4-Delete a Card F5-Get New File F6-Merge",
    FILES_DESCRIPTION,
    FILES_KEYS,
    int(sizeof FILES_KEYS / sizeof FILES_KEYS[0]),
    nullptr,
    false,
};

int files_menu(Session& session) {
    return run_menu_frame(session, &FILES_MENU);
}

} // namespace kinfolio
