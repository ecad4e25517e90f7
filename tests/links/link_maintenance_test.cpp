// Keeping the two halves alike: the marriage dialogue on both cards, deleting
// and altering links on both, and repairing links whose other half is missing.
#include "links/links_fixture.h"
#include "form/form.h"
#include "support/status_checks.h"

using namespace kinfolio;

namespace {

// Fixture for work on links that already exist. A test builds a couple or a damaged card, drives
// the real dialogue with a list of keys, then reads the stored links of both cards. The number of
// keys is checked along with the result: keys_ran_out means the flow wanted more than it was
// given, and keys_left above 0 means it wanted fewer.
class LinkMaintenance : public LinksTest {
public:
    // Card numbers, set by married_couple or by the test itself. They start at 0, which names no
    // card.
    int john = 0, mary = 0;

    // John and Mary, married in 1945 and filed (both cards Saved).
    void married_couple(const std::vector<std::string>& john_names = {"Smith,John "},
                        const std::vector<std::string>& mary_names = {"Brown,Mary "}) {
        john = add_person({john_names, SEX_MALE, 1920});
        mary = add_person({mary_names, SEX_FEMALE, 1922});
        // Date, place and reason. '1' is Still Married, so no end date is asked for and none is
        // passed.
        std::vector<int> keys = marriage_keys("1945", "Boston", '1');
        // The names shown: a question for each card with more than one.
        if (john_names.size() > 1) keys.insert(keys.begin(), KEY_ENTER);
        // The extra Enters go in front because the name questions come before the date. With two
        // names on each card the run begins Enter, Enter, and each takes the first name, index 0.
        if (mary_names.size() > 1) keys.insert(keys.begin(), KEY_ENTER);
        FlowResult r = in_window(
            john, [&] { link_new_member(session(), MEMBER_SPOUSE, desk_take(session().family, mary)); },
            keys);
        // The ASSERT macros leave the enclosing function without a value, so this helper has to
        // stay void.
        ASSERT_FALSE(r.keys_ran_out) << r.screen;
        // Filing sets both cards to Saved, so that CARD_CHANGED later on comes from the step under
        // test.
        ASSERT_TRUE(status_ok(file_all()));
    }

    // The marriage dialogue on John's link, in the question window.
    FlowResult edit_johns_marriage(const std::vector<int>& keys) {
        return in_window(
            john,
            [&] {
                // The offset is worked out inside the lambda, from the current card at the moment
                // the dialogue starts. Index 0 is John's first spouse link.
                edit_marriage(session(), spouse_link_offset(&session().family.current_card->card, 0),
                              session().family.current_card);
            },
            keys);
    }
};

// The editing is done from John's card, so whatever turns up in Mary's link got there through
// edit_marriage. The menu digit is one above the stored reason: '4' is stored as 3 and '1' as 0.
TEST_F(LinkMaintenance, DivorceAndStillMarriedAreRecordedOnBothCards) {
    married_couple({"Smith,John ", "Smith,Jack "}, {"Brown,Mary ", "Smith,Mary "});
    // Mary's card shows John's second name; John's card keeps showing Mary's first.
    FlowResult r =
        edit_johns_marriage(join({KEY_ENTER, KEY_DOWN, KEY_ENTER},
                                 join({KEY_DOWN, KEY_DOWN, '4', KEY_ENTER},
                                      join(keys_of("2 Feb 1960"), {KEY_ENTER, KEY_ENTER, KEY_ENTER}))));
    // What the keys did: Enter kept Mary's first name on John's card, Down and Enter moved to
    // John's second name for Mary's card, two Downs passed the date and the place, '4' and Enter
    // chose divorce, and the typed end date was closed with three Enters.
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(r.keys_left, 0u);
    // These are copies, so they have to be read again after the next edit.
    SpouseLink his = spouse_link(john, 0), hers = spouse_link(mary, 0);
    EXPECT_EQ(spouse_end_reason(&his), 3);
    EXPECT_EQ(spouse_end_reason(&hers), 3);
    // The end field packs the reason together with the date, so the date must be masked out before
    // it is compared with a plain one.
    EXPECT_EQ(his.end & DATE_PART_MASK, date_make(1960, 2, 2, DATE_EXACT, false));
    EXPECT_EQ(hers.end & DATE_PART_MASK, his.end & DATE_PART_MASK);
    EXPECT_EQ(spouse_name_choice(&his), 0);
    // The choice on a link is an index into the other person's names: 1 on Mary's link is
    // Smith,Jack.
    EXPECT_EQ(spouse_name_choice(&hers), 1);
    // A year typed alone leaves month and day at 0, and passing the field with Down keeps that
    // value.
    EXPECT_EQ(his.marriage_date, date_make(1945, 0, 0, DATE_EXACT, false));
    EXPECT_STREQ(hers.marriage_place, "Boston");
    EXPECT_EQ(status_of(mary), CARD_CHANGED);

    // Still Married again: on both cards; the name choices stay.
    r = edit_johns_marriage({KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_DOWN, '1', KEY_ENTER});
    // The second Enter accepted the preset, which by now is John's second name; had the question
    // started on the first name again, Mary's link would fall back to 0. Still Married finishes
    // the dialogue with no end date to type.
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(r.keys_left, 0u);
    his = spouse_link(john, 0);
    hers = spouse_link(mary, 0);
    EXPECT_EQ(spouse_end_reason(&his), 0);
    EXPECT_EQ(spouse_end_reason(&hers), 0);
    EXPECT_EQ(spouse_name_choice(&hers), 1);
    expect_halves_sound("after the dialogue");
}

// A death is stored in two places: as the end of the survivor's marriage and as the death date on
// the dead person's own card.
TEST_F(LinkMaintenance, DeathOfASpouseEndsOnlyTheSurvivorsLink) {
    married_couple();
    // Mary dies: her death date is the one typed; only John's link carries the end.
    FlowResult r = edit_johns_marriage(join({KEY_DOWN, KEY_DOWN, '3', KEY_ENTER, '2', KEY_ENTER},
                                            join(keys_of("5 May 1970"), {KEY_ENTER, KEY_ENTER, KEY_ENTER})));
    // With one name on each card the keys start at the date. '3' is death, stored as 2, and the
    // '2' after it picks Mary, as '1' picks John further down.
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(r.keys_left, 0u);
    PackedDate died = date_make(1970, 5, 5, DATE_EXACT, false);
    SpouseLink his = spouse_link(john, 0), hers = spouse_link(mary, 0);
    EXPECT_EQ(spouse_end_reason(&his), 2);
    EXPECT_EQ(his.end & DATE_PART_MASK, died);
    // The whole field is compared, without the mask: neither a reason nor a date may be there.
    EXPECT_EQ(hers.end, 0u);
    EXPECT_EQ(card_death_date(&card(mary)->card), died);
    // The date typed for Mary must not reach John's own card.
    EXPECT_EQ(card_death_date(&card(john)->card), 0u);
    EXPECT_EQ(status_of(mary), CARD_CHANGED);

    // John dies too, his death date already on his card: it is the preset, and
    // Mary's link carries it.
    DeskEntry* jd = take(john);
    // The date is put straight on the card, so the dialogue finds it there without it being typed.
    card_set_death_date(&jd->card, date_make(1980, 1, 1, DATE_EXACT, false));
    // Enter takes the reason as it stands, since John's link already says death. '1' names John,
    // and the last Down leaves the preset date of 1 Jan 1980 in place.
    r = edit_johns_marriage({KEY_DOWN, KEY_DOWN, KEY_ENTER, '1', KEY_ENTER, KEY_DOWN});
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(r.keys_left, 0u);
    hers = spouse_link(mary, 0);
    EXPECT_EQ(spouse_end_reason(&hers), 2);
    EXPECT_EQ(hers.end & DATE_PART_MASK, date_make(1980, 1, 1, DATE_EXACT, false));

    // screen_at_key gives the screen as it stands when the keys are used up and the next one is
    // awaited. Three keys end this run at the question that follows the reason. The lambda sets
    // the current card and opens the window itself, which in_window is not there to do.
    std::string screen = screen_at_key(
        [&] {
            session().family.current_card = desk_take(session().family, john);
            open_window(MEMBER_WINDOW);
            edit_marriage(session(), spouse_link_offset(&session().family.current_card->card, 0),
                          session().family.current_card);
        },
        {KEY_DOWN, KEY_DOWN, KEY_ENTER});
    EXPECT_NE(screen.find("Death of which spouse?"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Smith,John"), std::string::npos) << screen;
}

// Stepping back past the date finds no name question, so the dialogue comes to the date again and
// the new text is typed there. Three Enters then finish the date, Down passes the place and Enter
// accepts the preset reason.
TEST_F(LinkMaintenance, UpStepsBackThroughTheDialogue) {
    married_couple();
    // Date, place, reason (Shift+Tab there), back to the place, back to the
    // date, back to the names (none to ask): a new date over the old one.
    FlowResult r = edit_johns_marriage(
        join({KEY_DOWN, KEY_DOWN, KEY_SHIFT_TAB, KEY_UP, KEY_UP},
             join(keys_of("01 Jan 1946"), {KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_ENTER})));
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(r.keys_left, 0u);
    // Mary's half is read although the editing was done from John's card; 1 Jan 1946 replaces the
    // bare year 1945.
    EXPECT_EQ(spouse_link(mary, 0).marriage_date, date_make(1946, 1, 1, DATE_EXACT, false));
    expect_halves_sound("after Up");
}

// Editing a marriage writes to both cards, so it needs the matching link on the other one. Here
// John names Mary but she has no link back, and the dialogue ends at a message.
TEST_F(LinkMaintenance, ABrokenSpouseLinkCannotBeEdited) {
    john = add_person({{"Smith,John "}, SEX_MALE, 1920});
    mary = add_person({{"Brown,Mary "}, SEX_FEMALE, 1922});
    // Writes John's half alone, where link_new_member would have made both.
    add_raw_link(john, RAW_SPOUSE, mary);
    std::string before = link_bytes(john);
    std::string screen = screen_at_key(
        [&] {
            session().family.current_card = desk_take(session().family, john);
            open_window(MEMBER_WINDOW);
            edit_marriage(session(), spouse_link_offset(&session().family.current_card->card, 0),
                          session().family.current_card);
        },
        {});
    EXPECT_NE(screen.find("Error in spouse linkage, can't modify"), std::string::npos) << screen;
    // One Enter answers the message and ends the flow. Had a question of the dialogue followed,
    // the keys would have run out.
    FlowResult r = edit_johns_marriage({KEY_ENTER});
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(link_bytes(john), before);
    // The refusal does not repair the pair either: Mary gets no link back.
    EXPECT_EQ(links_of(mary), "");
}

// The removal is given John's card and the index of his link; the partner is found through the
// number stored in that link.
TEST_F(LinkMaintenance, RemovingASpouseTakesBothHalves) {
    married_couple();
    // No keys are supplied, so any question or message here would show up as keys_ran_out.
    FlowResult r =
        run_flow([&] { remove_spouse_link(session().family, desk_take(session().family, john), 0); }, {});
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(links_of(john), "");
    EXPECT_EQ(links_of(mary), "");
    // Both cards were Saved before. Both must be marked, so that the shortened lists are written
    // for the two of them.
    EXPECT_EQ(status_of(john), CARD_CHANGED);
    EXPECT_EQ(status_of(mary), CARD_CHANGED);
    // The links had been filed before they were removed, so reading the cards back shows that the
    // file itself lost both halves.
    reopen();
    EXPECT_EQ(links_of(john), "");
    EXPECT_EQ(links_of(mary), "");
}

// The same pair is handled from either end: remove_parent_link works from the son's card and
// remove_child_link from the father's. The return value tells how it went: KEY_ENTER after No
// twice, KEY_ESC after leaving, 'M' after altering, 'Y' after deleting.
TEST_F(LinkMaintenance, DeleteOrAlterAParentLink) {
    // Two names for the father and one for the son, so a single name question comes up, both in
    // linking and in altering.
    int father = add_person({{"Smith,John ", "Smith,Jack "}, SEX_MALE, 1920});
    int son = add_person({{"Smith,Tom "}, SEX_MALE, 1950});
    // One Enter for the father's name and one for the relation, both left at the first choice.
    in_window(father, [&] { link_new_member(session(), MEMBER_CHILD, desk_take(session().family, son)); },
              {KEY_ENTER, KEY_ENTER});
    ASSERT_TRUE(status_ok(file_all()));
    std::string father_before = link_bytes(father), son_before = link_bytes(son);

    // With no keys the run stops at the first question. With one Enter, as below, it stops at the
    // second, so a plain Enter means No to deletion.
    std::string screen =
        screen_at_key([&] { remove_parent_link(session(), desk_take(session().family, son), 0); }, {});
    EXPECT_NE(screen.find("Changes will affect both cards"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Do you wish to delete this relationship? "), std::string::npos) << screen;
    screen = screen_at_key([&] { remove_parent_link(session(), desk_take(session().family, son), 0); },
                           {KEY_ENTER});
    EXPECT_NE(screen.find("Do you wish to alter the relationsip? "), std::string::npos) << screen;

    // No to both questions: nothing changes, nothing is marked.
    int result = 0;
    FlowResult r =
        run_flow([&] { result = remove_parent_link(session(), desk_take(session().family, son), 0); },
                 {KEY_ENTER, KEY_ENTER});
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(result, KEY_ENTER);
    EXPECT_EQ(link_bytes(father), father_before);
    EXPECT_EQ(link_bytes(son), son_before);
    // Saved is the state file_all left, so walking through both questions must not mark a card.
    EXPECT_EQ(status_of(father), CARD_SAVED);
    EXPECT_EQ(status_of(son), CARD_SAVED);
    // The flow has to close the windows it opened, also when nothing was changed.
    EXPECT_EQ(window_top, 0);
    // ESC at the first question: ESC, nothing changes.
    r = run_flow([&] { result = remove_child_link(session(), desk_take(session().family, father), 0); },
                 {KEY_ESC});
    EXPECT_EQ(result, KEY_ESC);
    EXPECT_EQ(status_of(father), CARD_SAVED);

    // Alter: the father's second name on the son's card, relation Step.
    r = run_flow([&] { result = remove_child_link(session(), desk_take(session().family, father), 0); },
                 {KEY_ENTER, 'Y', KEY_ENTER, '2', KEY_ENTER, '3', KEY_ENTER});
    // Enter declined deletion, 'Y' and Enter agreed to alter, '2' took the father's second name
    // and '3' the third relation. Both are stored counting from 0, as 1 and 2.
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(r.keys_left, 0u);
    EXPECT_EQ(result, 'M');
    KinLink up = {};
    ASSERT_TRUE(parent_link_read(&card(son)->card, 0, &up));
    // links_of prints the number and the relation but not the name choice, so that is read from
    // the link itself.
    EXPECT_EQ(kin_name_choice(&up), 1);
    // P stands for a parent and C for a child, followed by the card number and the stored
    // relation: /2 is Step on both cards.
    EXPECT_EQ(links_of(son), "P" + std::to_string(father) + "/2");
    EXPECT_EQ(links_of(father), "C" + std::to_string(son) + "/2");
    EXPECT_EQ(status_of(father), CARD_CHANGED);
    EXPECT_EQ(status_of(son), CARD_CHANGED);

    // Delete: both halves and both counts.
    r = run_flow([&] { result = remove_parent_link(session(), desk_take(session().family, son), 0); },
                 {'Y', KEY_ENTER});
    // 'Y' and Enter settled the first question, and the one about altering did not follow.
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(result, 'Y');
    EXPECT_EQ(links_of(son), "");
    EXPECT_EQ(links_of(father), "");
    expect_halves_sound("after the deletion");
    reopen();
    EXPECT_EQ(links_of(son), "");
    EXPECT_EQ(links_of(father), "");
}

// A damaged link, the messages its removal shows (answering each with a key),
// and what becomes of the card.
struct RepairCase {
    // Printed with a failure, since all the cases share one test body.
    const char* what;
    LinksTest::RawList list;
    // The real number is known only once the case's file is built, so the table holds a code that
    // the build step turns into a card number.
    int target;                        // 0 card 0, -1 beyond the file, -2 deleted, -3 expansion, -4 one-sided
    // The count also sets how many keys the full run gets, one for each message.
    std::vector<std::string> messages; // in order; "%d" is the target's number
};

// The card numbers the link messages name take the digits of the file's own
// numbers: four in a 1.1 file, five once it is enlarged.
TEST_F(LinkMaintenance, TheMessagesNameCardsWithTheDigitsOfTheFile) {
    for (bool enlarged : {false, true}) {
        SCOPED_TRACE(enlarged);
        fresh_pair();
        if (enlarged) {
            ASSERT_TRUE(status_ok(file_enlarge_open(session().family)));
        }
        int owner = add_person({{"Smith,John "}, SEX_MALE, 1920});
        // Three past the highest number in the file, so there is no record to find.
        int lost = session().family.highest_number + 3;
        // Two kinds of damage for two different calls: card 0 as a spouse for the removal, a
        // number past the end as a parent for the sort.
        add_raw_link(owner, RAW_SPOUSE, 0);
        add_raw_link(owner, RAW_PARENT, lost);
        std::string screen = screen_at_key(
            [&] { remove_spouse_link(session().family, desk_take(session().family, owner), 0); }, {});
        // #0000 is also the beginning of #00000, so this check holds at either width; the next one
        // tells them apart.
        EXPECT_NE(screen.find("Removing link to invalid spouse #0000"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("Removing link to invalid spouse #00000") != std::string::npos, enlarged) << screen;
        screen = screen_at_key(
            [&] { sort_children_of_parents(session().family, desk_take(session().family, owner)); },
            {KEY_ENTER}); // past "Card # N does not exist"
        // The # pins down where the digits start: a lost number of 7 gives #0007 or #00007, and
        // neither text contains the other.
        char missing[40];
        snprintf(missing, sizeof missing, "Can't find card #%0*d", enlarged ? 5 : 4, lost);
        EXPECT_NE(screen.find(missing), std::string::npos) << screen;
        snprintf(missing, sizeof missing, "Can't find card #%05d", lost);
        EXPECT_EQ(screen.find(missing) != std::string::npos, enlarged) << screen;
    }
}

// A link that leads nowhere still has to come off the card at hand. A failed lookup tells why,
// then that there is no match, then which link goes. Card 0 leads straight to the last of these,
// and a one-sided link has a single message of its own.
TEST_F(LinkMaintenance, DamagedLinksAreRemovedFromTheCardAtHand) {
    // The link messages use %04d because these files are not enlarged. A deleted card is reported
    // as an expansion card, in the same words as a real expansion record.
    const RepairCase cases[] = {
        {"spouse card 0", RAW_SPOUSE, 0, {"Removing link to invalid spouse #0000"}},
        {"child card 0", RAW_CHILD, 0, {"Removing link to invalid child #0000"}},
        {"parent card 0", RAW_PARENT, 0, {"Removing link to invalid parent #0000"}},
        {"spouse beyond the file",
         RAW_SPOUSE,
         -1,
         {"Card # %d does not exist", "No match found for card # %d",
          "Removing link to invalid spouse #%04d"}},
        {"parent deleted",
         RAW_PARENT,
         -2,
         {"Card # %d is an expansion card", "No match found for card # %d",
          "Removing link to invalid parent #%04d"}},
        {"child an expansion record",
         RAW_CHILD,
         -3,
         {"Card # %d is an expansion card", "No match found for card # %d",
          "Removing link to invalid child #%04d"}},
        {"spouse one-sided",
         RAW_SPOUSE,
         -4,
         {"Bad Link Spouse's Card - Check Their Card For Invalid Spouse"}},
        {"parent one-sided", RAW_PARENT, -4, {"Bad Link Parent's Card - Check Their Card For Invalid Child"}},
        {"child one-sided", RAW_CHILD, -4, {"Bad Link Child's Card - Check Their Card For Invalid Parent"}},
    };
    for (const RepairCase& c : cases) {
        int owner = 0, target = 0;
        std::string other_before;
        // Builds the case from nothing. It runs before each screen and again before the full run,
        // since an earlier run may already have removed the link.
        auto build = [&] {
            fresh_pair();
            owner = add_person({{"Smith,John "}, SEX_MALE, 1920});
            int other = add_person({{"Brown,Mary "}, SEX_FEMALE, 1922});
            // The long comment is there to push this card into an expansion record, which the -3
            // case uses as its target.
            int big = add_person({{"Long,Comment "}, SEX_FEMALE, 1922});
            DeskEntry* b = take(big);
            int at = comments_offset(&b->card);
            // The area is resized at the comment's place first, so that the 600 bytes written next
            // have room of their own.
            ASSERT_TRUE(card_area_resize(b, at, 600).is_ok());
            memset(b->card.bytes + CARD_HEAD_SIZE + at, 'c', 600);
            // Filed before the damaged link is added, so the target of a one-sided link is still
            // Saved when it is checked at the end.
            ASSERT_TRUE(status_ok(file_all()));
            if (c.target == 0) target = 0;
            if (c.target == -1) target = session().family.highest_number + 7;
            // The card goes through card_delete, so its number still lies within the file but no
            // longer stands for a card.
            if (c.target == -2) {
                FlowResult r = run_flow(
                    [&] {
                        ASSERT_TRUE(
                            status_ok(card_delete(session().family, desk_take(session().family, other))));
                    },
                    {});
                ASSERT_FALSE(r.keys_ran_out) << r.screen;
                target = other;
            }
            // This number is in use as well, but by a continuation of the long card and not by a
            // person.
            if (c.target == -3) target = expansion_number(card(big)->expansions);
            if (c.target == -4) target = other;
            // Written on the owner alone; the other side knows nothing of it.
            add_raw_link(owner, c.list, target);
            // Just the one-sided case points at a person's card, so just there are links to
            // compare afterwards.
            other_before = c.target == -4 ? link_bytes(other) : "";
        };
        // Picks the removal that fits the damaged list. Index 0 is the damaged link, as the owner
        // has no other.
        auto remove = [&] {
            DeskEntry* entry = desk_take(session().family, owner);
            if (c.list == RAW_SPOUSE) remove_spouse_link(session().family, entry, 0);
            if (c.list == RAW_PARENT) remove_parent_link(session(), entry, 0);
            if (c.list == RAW_CHILD) remove_child_link(session(), entry, 0);
        };
        // Message m is on the screen after m Enters. A case with three messages is therefore built
        // four times: for runs with 0, 1 and 2 Enters to see the screens, then for the full run
        // with 3.
        for (size_t m = 0; m < c.messages.size(); m++) {
            build();
            char text[120];
            // The message itself is the format. One without a conversion ignores the extra
            // argument.
            snprintf(text, sizeof text, c.messages[m].c_str(), target);
            std::string screen = screen_at_key(remove, std::vector<int>(m, KEY_ENTER));
            EXPECT_NE(screen.find(text), std::string::npos) << c.what << ": " << text << "\n" << screen;
        }
        build();
        FlowResult r = run_flow(remove, std::vector<int>(c.messages.size(), KEY_ENTER));
        ASSERT_FALSE(r.keys_ran_out) << c.what << r.screen;
        EXPECT_EQ(r.keys_left, 0u) << c.what;
        EXPECT_EQ(links_of(owner), "") << c.what;
        // An empty list is not enough: what remains of the card must still have a valid layout.
        EXPECT_TRUE(status_ok(check_card_layout(&card(owner)->card))) << c.what;
        // The other card exists but holds no matching half, so it must be neither altered nor
        // marked.
        if (c.target == -4) {
            EXPECT_EQ(link_bytes(target), other_before) << c.what;
            EXPECT_EQ(status_of(target), CARD_SAVED) << c.what;
        }
    }
}

// A failed read is not the same as an absent card. A number beyond the file gets its link removed
// after "No match found"; a record that exists but comes back short must leave both halves in
// place, or a passing disk error would cost a good link.
TEST_F(LinkMaintenance, ALinkedCardThatCannotBeReadChangesNothing) {
    married_couple();
    ASSERT_TRUE(status_ok(file_all()));
    reopen(); // nothing in memory: Mary's card must be read from the file
    std::string before = link_bytes(john);
    // John has to be in memory before the fault is set, so that the read it hits is Mary's and not
    // his.
    ASSERT_NE(take(john), nullptr);
    // Mary's record comes back short: "No match found", and nothing else.
    fs_inject_fault(FS_OP_READ, 1, 0, true);
    std::string screen = screen_at_key(
        [&] { remove_spouse_link(session().family, desk_take(session().family, john), 0); }, {});
    EXPECT_NE(screen.find("No match found for card # " + std::to_string(mary)), std::string::npos) << screen;
    // Set anew, because the second run has to meet the same failed read.
    fs_inject_fault(FS_OP_READ, 1, 0, true);
    FlowResult r = run_flow(
        [&] { remove_spouse_link(session().family, desk_take(session().family, john), 0); }, {KEY_ENTER});
    // Cleared before the checks, as links_of(mary) needs her card from the file.
    fs_clear_faults();
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(r.keys_left, 0u);
    EXPECT_EQ(link_bytes(john), before);
    EXPECT_EQ(links_of(mary), "S" + std::to_string(john));
}

} // namespace

namespace {

// Takes over married_couple and the two card numbers; a class of its own gives these tests their
// own suite name.
class LinkScreens : public LinkMaintenance {};

TEST_F(LinkScreens, MarriageDialogueLinesOverlayTheirPrompts) {
    married_couple();
    // Three Enters finish the typed date and the fourth accepts Boston, so the run stops at the
    // list of reasons with the two earlier lines still on the screen.
    std::string screen = screen_at_key(
        [&] {
            session().family.current_card = desk_take(session().family, john);
            open_window(MEMBER_WINDOW);
            edit_marriage(session(), spouse_link_offset(&session().family.current_card->card, 0),
                          session().family.current_card);
        },
        join(keys_of("12 Jun 1945"), {KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER}));
    // The date's qualifier label covers the end of its prompt.
    EXPECT_NE(screen.find("Enter marriage Date:  12 Jun 1945"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Enter marriage place Boston"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Select reason:"), std::string::npos) << screen;
    EXPECT_NE(screen.find(" 1 - Still Married"), std::string::npos) << screen;
    EXPECT_NE(screen.find(" 2 - Annuled"), std::string::npos) << screen;
}

TEST_F(LinkScreens, LinksToMissingCardsAreSkippedWithAMessage) {
    // A parent whose child list names a card beyond the file: sorting her
    // children tells which card is missing and sorts it last; the cross link
    // offered to a new spouse says there is no data.
    int mother = 0, older = 0, husband = 0, missing = 0;
    // The missing child is written as a raw link, since link_new_member has to be handed a real
    // card.
    auto build = [&] {
        fresh_pair();
        mother = add_person({{"Smith,Ann "}, SEX_FEMALE, 1920});
        older = add_person({{"Smith,Old "}, SEX_MALE, 1940});
        husband = add_person({{"Smith,Bob "}, SEX_MALE, 1918});
        missing = session().family.highest_number + 5;
        add_raw_link(mother, RAW_CHILD, missing);
    };
    build();
    // The one Enter answers the relation; the sort that follows then looks up the children and
    // reports the missing one.
    std::string screen = screen_at_key(
        [&] {
            session().family.current_card = desk_take(session().family, mother);
            open_window(MEMBER_WINDOW);
            link_new_member(session(), MEMBER_CHILD, desk_take(session().family, older));
        },
        {KEY_ENTER});
    EXPECT_NE(screen.find("Card # " + std::to_string(missing) + " does not exist"), std::string::npos)
        << screen;

    // The first run stopped in the middle of sorting, so the next begins on a fresh file.
    build();
    // Four Enters are a supply and not a count; keys_left is not checked for this run.
    FlowResult r = in_window(
        mother, [&] { link_new_member(session(), MEMBER_CHILD, desk_take(session().family, older)); },
        std::vector<int>(4, KEY_ENTER));
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    // The real child comes first although the missing one was in the list before it.
    EXPECT_EQ(links_of(mother), "C" + std::to_string(older) + "/0 C" + std::to_string(missing) + "/0");
    // Goes on from the list just checked, so the older child is offered to the husband first and
    // the missing one after him.
    screen = screen_at_key(
        [&] {
            session().family.current_card = desk_take(session().family, mother);
            open_window(MEMBER_WINDOW);
            link_new_member(session(), MEMBER_SPOUSE, desk_take(session().family, husband));
        },
        join(marriage_keys("", "", '1'),
             {KEY_ENTER /* the older child: Yes */, KEY_ENTER /* relation */,
              KEY_ENTER /* sorting: card missing */, KEY_ENTER /* the missing child: card missing */}));
    EXPECT_NE(screen.find("NO DATA -PRESS ANY KEY"), std::string::npos) << screen;
}

// A child list is ordered by dates kept on other cards. Changing a child's birth date therefore
// calls for a new sort on the parent's card, which sort_children_of_parents reaches from the
// child.
TEST_F(LinkScreens, ABirthDateChangedResortsTheChildrenUnlessMemoryIsShort) {
    int mother = add_person({{"Smith,Ann "}, SEX_FEMALE, 1920});
    int a = add_person({{"Smith,Al "}, SEX_MALE, 1950});
    int b = add_person({{"Smith,Bo "}, SEX_MALE, 1955});
    // One Enter for the relation. The mother has no husband, so no cross link is offered.
    for (int child : {a, b})
        in_window(mother,
                  [&] { link_new_member(session(), MEMBER_CHILD, desk_take(session().family, child)); },
                  {KEY_ENTER});
    std::string sorted = "C" + std::to_string(a) + "/0 C" + std::to_string(b) + "/0";
    ASSERT_EQ(links_of(mother), sorted);
    // Al's birth year becomes 1960, as the card form changes it.
    DeskEntry* al = take(a);
    // Moves Al behind Bo, 1960 against 1955. The mother's list does not follow until a sort
    // succeeds.
    card_set_birth_date(&al->card, date_make(1960, 0, 0, DATE_EXACT, false));
    run_flow([&] { card_mark_changed(al); }, {});

    // No memory for the sorting tables: the order stays, and the user is told.
    mem_set_budget(size_t(1) << 30);
    // Bytes in use are the budget less what is available. With 1000 in use, 2^30 - 1000 are
    // available and used becomes 1000; the next budget of 1004 leaves 4 bytes, too few for the
    // tables.
    size_t used = (size_t(1) << 30) - mem_available();
    mem_set_budget(used + 4);
    FlowResult r =
        run_flow([&] { sort_children_of_parents(session().family, desk_take(session().family, a)); },
                 std::vector<int>(6, KEY_ENTER));
    std::string screen = r.screen;
    // Raised again before the checks, so that they do not run short themselves.
    mem_set_budget(size_t(1) << 30);
    EXPECT_FALSE(r.keys_ran_out) << screen;
    // Without its tables the sort leaves the list whole and in the old order, even though the
    // dates now say otherwise.
    EXPECT_EQ(links_of(mother), sorted);
    // The last message of that run was the one about the sorting tables.
    size_t answered = 6 - r.keys_left;
    // Guards the subtraction below: answered is unsigned, so 0 - 1 would ask for an enormous
    // number of keys.
    ASSERT_GE(answered, 1u);
    // The same short budget and the same unsorted list bring the same messages. One key fewer than
    // were used stops at the last of them: with keys_left at 5, answered is 1 and no key is given.
    mem_set_budget(used + 4);
    screen =
        screen_at_key([&] { sort_children_of_parents(session().family, desk_take(session().family, a)); },
                      std::vector<int>(answered - 1, KEY_ENTER));
    mem_set_budget(size_t(1) << 30);
    EXPECT_NE(screen.find("Sorting Out of Memory "), std::string::npos) << screen;

    // With memory: Bo first.
    r = run_flow([&] { sort_children_of_parents(session().family, desk_take(session().family, a)); }, {});
    // No keys were given: a sort that succeeds has nothing to say.
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(links_of(mother), "C" + std::to_string(b) + "/0 C" + std::to_string(a) + "/0");
    EXPECT_EQ(status_of(mother), CARD_CHANGED);

    // A parent link naming no card: the sort says so and goes on.
    int lost = session().family.highest_number + 3;
    // Added beside Al's good link to his mother. The Enter passes the message that the card does
    // not exist, and the one after it is checked.
    add_raw_link(a, RAW_PARENT, lost);
    screen = screen_at_key(
        [&] { sort_children_of_parents(session().family, desk_take(session().family, a)); }, {KEY_ENTER});
    // Pads to four digits: a lost number of 7 becomes 10007, and dropping the first character
    // leaves 0007.
    EXPECT_NE(screen.find("Can't find card #" + std::to_string(10000 + lost).substr(1)), std::string::npos)
        << screen;
}

} // namespace
