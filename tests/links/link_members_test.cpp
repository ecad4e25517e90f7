// Making relationships: both halves written, both cards marked changed, the
// names and relation asked, the cross links offered, the lists sorted, and
// everything the same after the file is closed and opened again.
#include "links/links_fixture.h"
#include "form/form.h"
#include "support/status_checks.h"

using namespace kinfolio;

namespace {

// Fixture for making new links. The tests call link_new_member with a kind of relation and the
// other card while the first card is current, feed it the answers as keys, and compare the lists
// on both cards. Several then reopen the file and compare the link bytes with those taken before.
class LinkMembers : public LinksTest {};

// The marriage dialogue runs once, on John's card, yet date, place, end and reason must be found
// alike on Mary's.
TEST_F(LinkMembers, SpouseLinkIsStoredOnBothCardsWithTheSameMarriage) {
    int john = add_person({{"Smith,John "}, SEX_MALE, 1920});
    int mary = add_person({{"Brown,Mary "}, SEX_FEMALE, 1922});
    // Filing first makes both cards Saved, so CARD_CHANGED afterwards shows that linking marked
    // them.
    ASSERT_TRUE(status_ok(file_all()));

    int linked = 0;
    // One name on each card means no name question, so the marriage answers are the whole run. '4'
    // is divorce, which also asks for an end date, the last argument.
    FlowResult r = in_window(
        john, [&] { linked = link_new_member(session(), MEMBER_SPOUSE, desk_take(session().family, mary)); },
        marriage_keys("12 Jun 1945", "Boston", '4', "3 Mar 1960"));
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(r.keys_left, 0u);
    // The result is 1 when the link is made; the tests with a full file get 0.
    EXPECT_EQ(linked, 1);

    // S and the partner's number; a spouse link has no relation to print after a slash.
    EXPECT_EQ(links_of(john), "S" + std::to_string(mary));
    EXPECT_EQ(links_of(mary), "S" + std::to_string(john));
    SpouseLink his = spouse_link(john, 0);
    SpouseLink hers = spouse_link(mary, 0);
    EXPECT_EQ(his.marriage_date, date_make(1945, 6, 12, DATE_EXACT, false));
    EXPECT_STREQ(his.marriage_place, "Boston");
    EXPECT_EQ(hers.marriage_date, his.marriage_date);
    EXPECT_STREQ(hers.marriage_place, "Boston");
    // Divorce: the same end date and reason on both cards.
    EXPECT_EQ(spouse_end_reason(&his), 3);
    // The menu counts from 1 and the link from 0, so '4' reads back as 3.
    EXPECT_EQ(spouse_end_reason(&hers), 3);
    // The end field holds the reason as well, so the mask picks out the date.
    EXPECT_EQ(his.end & DATE_PART_MASK, date_make(1960, 3, 3, DATE_EXACT, false));
    EXPECT_EQ(hers.end & DATE_PART_MASK, his.end & DATE_PART_MASK);
    EXPECT_EQ(status_of(john), CARD_CHANGED);
    EXPECT_EQ(status_of(mary), CARD_CHANGED);
    expect_halves_sound("after the marriage");

    // Taken before closing, for reopen drops the cards in memory and reads them back. The test
    // files nothing by hand after linking, so closing has to write the changed cards.
    std::string before_john = link_bytes(john), before_mary = link_bytes(mary);
    reopen();
    EXPECT_EQ(link_bytes(john), before_john);
    EXPECT_EQ(link_bytes(mary), before_mary);
    expect_halves_sound("after reopening");
}

// Each half says which of the other person's names to show: the son's card holds a choice among
// the father's names, the father's card one among the son's. The relation is the same on both.
TEST_F(LinkMembers, ParentAndChildLinksCarryTheNamesAndRelationChosen) {
    int father = add_person({{"Smith,John ", "Smith,Jack ", "Smyth,Johannes "}, SEX_MALE, 1920});
    int son = add_person({{"Smith,Tom ", "Smith,Thomas "}, SEX_MALE, 1950});
    // The current card is the father; the member is his child. Names: the
    // parent's third name on the child's card, the child's second name on the
    // father's; relation Adopted.
    std::vector<int> keys = {'3', KEY_ENTER, '2', KEY_ENTER, '2', KEY_ENTER};
    int linked = 0;
    FlowResult r = in_window(
        father, [&] { linked = link_new_member(session(), MEMBER_CHILD, desk_take(session().family, son)); },
        keys);
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(linked, 1);

    // One is read from the son's card and leads up to the father, the other from the father's card
    // and leads down to the son.
    KinLink up = {}, down = {};
    ASSERT_TRUE(parent_link_read(&card(son)->card, 0, &up));
    ASSERT_TRUE(child_link_read(&card(father)->card, 0, &down));
    EXPECT_EQ(up.number, father);
    EXPECT_EQ(down.number, son);
    // The digits typed count from 1 and the stored values from 0: '3' became name choice 2, the
    // first '2' became choice 1 and the last '2' relation 1.
    EXPECT_EQ(kin_name_choice(&up), 2);
    EXPECT_EQ(kin_name_choice(&down), 1);
    EXPECT_EQ(kin_relation(&up), 1);
    EXPECT_EQ(kin_relation(&down), 1);
    expect_halves_sound("after the child");

    std::string before = link_bytes(son) + link_bytes(father);
    reopen();
    EXPECT_EQ(link_bytes(son) + link_bytes(father), before);
}

// The result is an index counted from 0, and the last argument of choose_name is the index to
// start on.
TEST_F(LinkMembers, ChooseNameAsksOnlyForCardsWithSeveralNames) {
    int one = add_person({{"Smith,John "}});
    int many = add_person({{"Smith,John ", "Smith,Jack "}});
    int chosen = -1;
    // The starting index 5 is out of range, but with one name there is nothing to ask and the
    // result is 0.
    FlowResult r =
        in_window(one, [&] { chosen = choose_name("Parent", desk_take(session().family, one), 5); }, {});
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(chosen, 0);
    // An index beyond the names starts on the first: Down moves to the second.
    r = in_window(many, [&] { chosen = choose_name("Parent", desk_take(session().family, many), 9); },
                  {KEY_DOWN, KEY_ENTER});
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(chosen, 1);
    // in_window is not used here, so the lambda sets the current card and opens the window itself
    // before the question is drawn.
    std::string screen = screen_at_key(
        [&] {
            session().family.current_card = desk_take(session().family, many);
            open_window(MEMBER_WINDOW);
            choose_name("Spouse", session().family.current_card, 0);
        },
        {});
    EXPECT_NE(screen.find("Use which name for Spouse:"), std::string::npos) << screen;
    EXPECT_NE(screen.find(" 2 - Smith,Jack"), std::string::npos) << screen;
}

// When a card with children gets a new spouse, the children are offered to the spouse as cross
// links. Enter means Yes to this question, unlike the ones about deleting or altering a link,
// where it means No.
TEST_F(LinkMembers, SecondSpouseIsOfferedTheChildrenOfTheFirstMarriage) {
    int john = add_person({{"Smith,John "}, SEX_MALE, 1920});
    int ann = add_person({{"Jones,Ann "}, SEX_FEMALE, 1921});
    int kid = add_person({{"Smith,Kid "}, SEX_MALE, 1950});
    int kate = add_person({{"Doe,Kate "}, SEX_FEMALE, 1930});
    // John and Ann, then their child (offered to Ann as well: Yes).
    FlowResult r = in_window(
        john, [&] { link_new_member(session(), MEMBER_SPOUSE, desk_take(session().family, ann)); },
        marriage_keys("", "", '1'));
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    // John is married by now, so linking the child leads on to his wife: one Enter for John's
    // relation, one for Yes to Ann, one for hers.
    r = in_window(
        john, [&] { link_new_member(session(), MEMBER_CHILD, desk_take(session().family, kid)); },
        {KEY_ENTER /* relation */, KEY_ENTER /* cross link to Ann: Yes */, KEY_ENTER /* relation */});
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(r.keys_left, 0u);
    // Both relations were left at the first choice, Biological, which is stored as 0.
    EXPECT_EQ(links_of(kid), "P" + std::to_string(john) + "/0 P" + std::to_string(ann) + "/0");

    // The question names the new spouse and the child.
    std::string screen = screen_at_key(
        [&] {
            session().family.current_card = desk_take(session().family, john);
            open_window(MEMBER_WINDOW);
            link_new_member(session(), MEMBER_SPOUSE, desk_take(session().family, kate));
        },
        marriage_keys("", "", '1'));
    EXPECT_NE(screen.find("Show relationship between"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Doe,Kate"), std::string::npos) << screen;
    EXPECT_NE(screen.find("and Smith,Kid ?"), std::string::npos) << screen;

    // Again on a fresh file: answering Yes makes Kate a (step) parent of the child.
    fresh_pair();
    // The old numbers belong to the file that was replaced, so all four cards are added again.
    john = add_person({{"Smith,John "}, SEX_MALE, 1920});
    ann = add_person({{"Jones,Ann "}, SEX_FEMALE, 1921});
    kid = add_person({{"Smith,Kid "}, SEX_MALE, 1950});
    kate = add_person({{"Doe,Kate "}, SEX_FEMALE, 1930});
    in_window(
        john, [&] { link_new_member(session(), MEMBER_SPOUSE, desk_take(session().family, ann)); },
        marriage_keys("", "", '1'));
    // 'N' turns Ann down, so the child starts out with John as sole parent and Kate's link is easy
    // to tell apart.
    in_window(john, [&] { link_new_member(session(), MEMBER_CHILD, desk_take(session().family, kid)); },
              {KEY_ENTER, 'N', KEY_ENTER});
    EXPECT_EQ(links_of(kid), "P" + std::to_string(john) + "/0");
    // After the marriage answers, Enter says Yes to the child and '3' chooses Step, stored as 2.
    r = in_window(
        john, [&] { link_new_member(session(), MEMBER_SPOUSE, desk_take(session().family, kate)); },
        join(marriage_keys("", "", '1'), {KEY_ENTER, '3', KEY_ENTER}));
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(r.keys_left, 0u);
    EXPECT_EQ(links_of(kid), "P" + std::to_string(john) + "/0 P" + std::to_string(kate) + "/2");
    // Kate's card gets two links out of one call: the marriage, and the child from the cross link.
    EXPECT_EQ(links_of(kate), "S" + std::to_string(john) + " C" + std::to_string(kid) + "/2");
    expect_halves_sound("after the second marriage");
}

// The offer works from the child's side too: John becomes Tom's parent, and because John has a
// wife she is offered as the other parent.
TEST_F(LinkMembers, NewParentIsOfferedAsChildOfTheParentsSpouse) {
    int tom = add_person({{"Smith,Tom "}, SEX_MALE, 1950});
    int john = add_person({{"Smith,John "}, SEX_MALE, 1920});
    int ann = add_person({{"Jones,Ann "}, SEX_FEMALE, 1921});
    // The marriage has to be there first, or John would have no spouse to offer.
    in_window(
        john, [&] { link_new_member(session(), MEMBER_SPOUSE, desk_take(session().family, ann)); },
        marriage_keys("", "", '1'));
    FlowResult r =
        in_window(tom, [&] { link_new_member(session(), MEMBER_PARENT, desk_take(session().family, john)); },
                  {KEY_ENTER /* relation */, KEY_ENTER /* Ann too: Yes */, KEY_ENTER});
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(r.keys_left, 0u);
    // John (M) before Ann (F): both Biological.
    EXPECT_EQ(links_of(tom), "P" + std::to_string(john) + "/0 P" + std::to_string(ann) + "/0");
    expect_halves_sound("after the parents");
}

// A new link goes where the order of its list wants it, so the links are made here out of order on
// purpose. Children are ordered by birth date, parents by relation and then by sex, spouses by
// marriage date.
TEST_F(LinkMembers, ListsAreKeptInTheirOrder) {
    int mother = add_person({{"Smith,Ann "}, SEX_FEMALE, 1920});
    int first = add_person({{"Smith,First "}, SEX_MALE, 1952});
    int second = add_person({{"Smith,Second "}, SEX_MALE, 1950});
    // Year 0 stands for a card without a birth date.
    int third = add_person({{"Smith,Third "}, SEX_MALE, 0});
    for (int child : {first, second, third})
        in_window(mother,
                  [&] { link_new_member(session(), MEMBER_CHILD, desk_take(session().family, child)); },
                  {KEY_ENTER});
    // The undated child comes before 1950 and 1952, as an empty date is the lowest value. A child
    // whose card does not exist is treated differently and goes last.
    EXPECT_EQ(links_of(mother), "C" + std::to_string(third) + "/0 C" + std::to_string(second) + "/0 C" +
                                    std::to_string(first) + "/0");

    // Parents: an adoptive mother, then the birth mother, then the father.
    int child = add_person({{"Smith,Child "}, SEX_FEMALE, 1960});
    int adoptive = add_person({{"Doe,Adele "}, SEX_FEMALE, 1930});
    int birth_mother = add_person({{"Roe,Beth "}, SEX_FEMALE, 1935});
    int father = add_person({{"Smith,Frank "}, SEX_MALE, 1930});
    // '2' is Adopted, stored as 1. She is linked first and has to end up last.
    in_window(child,
              [&] { link_new_member(session(), MEMBER_PARENT, desk_take(session().family, adoptive)); },
              {'2', KEY_ENTER});
    in_window(child,
              [&] { link_new_member(session(), MEMBER_PARENT, desk_take(session().family, birth_mother)); },
              {KEY_ENTER});
    in_window(child, [&] { link_new_member(session(), MEMBER_PARENT, desk_take(session().family, father)); },
              {KEY_ENTER});
    // The relation decides first, which puts the two 0s before the 1. Between the two Biological
    // parents the man comes first.
    EXPECT_EQ(links_of(child), "P" + std::to_string(father) + "/0 P" + std::to_string(birth_mother) + "/0 P" +
                                   std::to_string(adoptive) + "/1");

    // Spouses by marriage date: a marriage of 1950 added after one of 1960
    // comes first; an undated one before both.
    int man = add_person({{"Brown,Bob "}, SEX_MALE, 1925});
    int wife60 = add_person({{"Grey,Gail "}, SEX_FEMALE, 1930});
    int wife50 = add_person({{"White,Wendy "}, SEX_FEMALE, 1928});
    int undated = add_person({{"Black,Bea "}, SEX_FEMALE, 1927});
    // Linked as 1960, 1950, undated, the exact reverse of the order expected. There are no
    // children to offer, so the marriage answers are the whole run.
    in_window(
        man, [&] { link_new_member(session(), MEMBER_SPOUSE, desk_take(session().family, wife60)); },
        marriage_keys("1960", "", '1'));
    in_window(
        man, [&] { link_new_member(session(), MEMBER_SPOUSE, desk_take(session().family, wife50)); },
        marriage_keys("1950", "", '1'));
    in_window(
        man, [&] { link_new_member(session(), MEMBER_SPOUSE, desk_take(session().family, undated)); },
        marriage_keys("", "", '1'));
    EXPECT_EQ(links_of(man),
              "S" + std::to_string(undated) + " S" + std::to_string(wife50) + " S" + std::to_string(wife60));
    expect_halves_sound("after sorting");

    // One card for each kind of list, joined into one string, so a change of order in any of the
    // three would show after reopening.
    std::string before = link_bytes(mother) + link_bytes(child) + link_bytes(man);
    reopen();
    EXPECT_EQ(link_bytes(mother) + link_bytes(child) + link_bytes(man), before);
}

// The link needs more room than the card has, so the card must grow by an expansion record without
// losing a byte of the long comment.
TEST_F(LinkMembers, ALinkOnAnExactlyFullCardAddsAnExpansionRecord) {
    int parent = add_person({{"Smith,John "}, SEX_MALE, 1920});
    int child = add_person({{"Smith,Tom "}, SEX_MALE, 1950});
    DeskEntry* full = take(parent);
    // Comments up to the last byte but the terminating zero.
    int at = comments_offset(&full->card);
    // One byte is kept for the closing zero. With a capacity of 400 and the comment at 100, fill
    // is 299: bytes 100 to 398 are text and 399 is the zero.
    int fill = full->card.capacity - at - 1;
    ASSERT_TRUE(card_area_resize(full, at, fill).is_ok());
    memset(full->card.bytes + CARD_HEAD_SIZE + at, 'c', size_t(fill));
    // The count leaves out the closing zero, so capacity - 1 means exactly full.
    ASSERT_EQ(card_area_used(&full->card), full->card.capacity - 1);
    // The card must start without an expansion record, or the count of 1 later on would prove
    // nothing.
    ASSERT_EQ(card_entry_expansion_count(full), 0);

    FlowResult r = in_window(
        parent, [&] { link_new_member(session(), MEMBER_CHILD, desk_take(session().family, child)); },
        {KEY_ENTER});
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    // The entry is fetched again after the growth instead of going on with the earlier pointer.
    DeskEntry* grown = card(parent);
    EXPECT_EQ(card_entry_expansion_count(grown), 1);
    EXPECT_EQ(grown->card.capacity, MAIN_AREA_SIZE + EXPANSION_AREA_SIZE);
    EXPECT_EQ(links_of(parent), "C" + std::to_string(child) + "/0");
    // A comment cut short, or one that lost its closing zero, would give another length.
    EXPECT_EQ(strlen(card_comments(&grown->card)), size_t(fill));

    std::string before = link_bytes(parent);
    reopen();
    EXPECT_EQ(card_entry_expansion_count(card(parent)), 1);
    EXPECT_EQ(link_bytes(parent), before);
    EXPECT_EQ(strlen(card_comments(&card(parent)->card)), size_t(fill));
    expect_halves_sound("after the growth");
}

TEST_F(LinkMembers, FileIsFullLeavesBothCardsAsTheyWere) {
    // The other card needs an expansion record and the file has no number left:
    // the link is made on neither card. For a spouse and a child the current
    // card gets its room first and gives it back; for a parent the other card
    // fails first.
    int mine = 0, theirs = 0;
    // Fills the other card and leaves the current one with room, then files both, so that they
    // start Saved.
    auto build = [&] {
        fresh_pair();
        mine = add_person({{"Smith,John "}, SEX_MALE, 1920});
        theirs = add_person({{"Jones,Ann "}, SEX_FEMALE, 1950});
        DeskEntry* full = take(theirs);
        int at = comments_offset(&full->card);
        int fill = full->card.capacity - at - 1;
        ASSERT_TRUE(card_area_resize(full, at, fill).is_ok());
        memset(full->card.bytes + CARD_HEAD_SIZE + at, 'c', size_t(fill));
        ASSERT_TRUE(status_ok(file_all()));
    };
    // The length is given outright, because a zero byte inside the record would end a plain C
    // string. Comparing head and main area whole brings out any trace of a half-made link, not
    // just a change in the lists.
    auto record = [&](int number) {
        return std::string(reinterpret_cast<char*>(card(number)->card.bytes),
                           CARD_HEAD_SIZE + MAIN_AREA_SIZE);
    };
    for (int kind : {MEMBER_SPOUSE, MEMBER_CHILD, MEMBER_PARENT}) {
        build();
        int real_highest = session().family.highest_number;
        // Makes it look as if the last number were taken. The real figure is put back straight
        // after the run, before the cards are read or the file is replaced.
        session().family.highest_number = CARD_LIMIT;
        // With no keys at all the run already stops at the message, so room is secured before the
        // names, the marriage or the relation are asked about.
        std::string screen = screen_at_key(
            [&] {
                session().family.current_card = desk_take(session().family, mine);
                open_window(MEMBER_WINDOW);
                link_new_member(session(), kind, desk_take(session().family, theirs));
            },
            {});
        session().family.highest_number = real_highest;
        EXPECT_NE(screen.find("FILE IS FULL"), std::string::npos) << screen;

        // The screen run was broken off in the middle of linking, so the full run gets fresh
        // cards.
        build();
        std::string mine_before = record(mine), theirs_before = record(theirs);
        real_highest = session().family.highest_number;
        session().family.highest_number = CARD_LIMIT;
        // Neither 0 nor 1, so the 0 expected below must have come from the call.
        int linked = -1;
        FlowResult r = in_window(
            mine, [&] { linked = link_new_member(session(), kind, desk_take(session().family, theirs)); },
            {KEY_ENTER, 'N', KEY_ENTER /* not enlarged */});
        session().family.highest_number = real_highest;
        ASSERT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(r.keys_left, 0u);
        EXPECT_EQ(linked, 0) << "kind " << kind;
        // Includes the room the current card was given for a spouse or a child and had to hand
        // back.
        EXPECT_EQ(record(mine), mine_before) << "kind " << kind;
        EXPECT_EQ(record(theirs), theirs_before) << "kind " << kind;
        // Room taken and given back must not count as a change.
        EXPECT_EQ(status_of(mine), CARD_SAVED);
        EXPECT_EQ(status_of(theirs), CARD_SAVED);
    }
}

TEST_F(LinkMembers, OneNumberLeftForTwoFullCardsMakesNoLink) {
    // Both cards are exactly full and the file has one number left: the first
    // card gets it and its expansion record, the second gets none. No link is
    // made; the first card keeps the empty record and is filed with it, so
    // that the file holds every record it counts.
    int mine = add_person({{"Smith,John "}, SEX_MALE, 1920});
    int theirs = add_person({{"Jones,Ann "}, SEX_FEMALE, 1950});
    for (int n : {mine, theirs}) {
        DeskEntry* full = take(n);
        int at = comments_offset(&full->card);
        int fill = full->card.capacity - at - 1;
        ASSERT_TRUE(card_area_resize(full, at, fill).is_ok());
        memset(full->card.bytes + CARD_HEAD_SIZE + at, 'c', size_t(fill));
    }
    ASSERT_TRUE(status_ok(file_all()));
    // Links are compared here and not whole records, as the first card is meant to change by
    // gaining an empty record.
    std::string mine_before = link_bytes(mine), theirs_before = link_bytes(theirs);
    // One below the limit, so a single number can still be given out. It is not put back
    // afterwards, because the new record now bears that last number.
    session().family.highest_number = CARD_LIMIT - 1;
    int linked = -1;
    FlowResult r = in_window(
        mine,
        [&] { linked = link_new_member(session(), MEMBER_SPOUSE, desk_take(session().family, theirs)); },
        {KEY_ENTER /* Warning! only room */, KEY_ENTER /* FILE IS FULL */, 'N',
         KEY_ENTER /* not enlarged */});
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(r.keys_left, 0u);
    EXPECT_EQ(linked, 0);
    EXPECT_EQ(link_bytes(mine), mine_before);
    EXPECT_EQ(link_bytes(theirs), theirs_before);
    EXPECT_EQ(card_entry_expansion_count(card(mine)), 1);
    // Marked although it has no new link: the expansion record was added and has to be written.
    // The other card got nothing and stays Saved.
    EXPECT_EQ(status_of(mine), CARD_CHANGED);
    EXPECT_EQ(status_of(theirs), CARD_SAVED);

    reopen();
    EXPECT_EQ(card_entry_expansion_count(card(mine)), 1);
    EXPECT_EQ(link_bytes(mine), mine_before);
    EXPECT_EQ(links_of(theirs), "");
}

// The mirror of the offer after a second marriage: here the children come with the new spouse, and
// the current card is asked to become their parent.
TEST_F(LinkMembers, TheNewSpousesChildrenAreOfferedToTheCurrentCard) {
    int john = add_person({{"Smith,John "}, SEX_MALE, 1920});
    int kate = add_person({{"Doe,Kate "}, SEX_FEMALE, 1925});
    int her_son = add_person({{"Doe,Dan "}, SEX_MALE, 1950});
    in_window(kate, [&] { link_new_member(session(), MEMBER_CHILD, desk_take(session().family, her_son)); },
              {KEY_ENTER});
    std::string screen = screen_at_key(
        [&] {
            session().family.current_card = desk_take(session().family, john);
            open_window(MEMBER_WINDOW);
            link_new_member(session(), MEMBER_SPOUSE, desk_take(session().family, kate));
        },
        marriage_keys("", "", '1'));
    EXPECT_NE(screen.find("    Smith,John"), std::string::npos) << screen;
    EXPECT_NE(screen.find("and Doe,Dan ?"), std::string::npos) << screen;
    // The run stopped at the cross link question, so the help topic set for it is still in place.
    EXPECT_STREQ(session().help_topic, "cross link");

    // The stopped run had already gone through the marriage, so the run that answers the question
    // starts on a new file.
    fresh_pair();
    john = add_person({{"Smith,John "}, SEX_MALE, 1920});
    kate = add_person({{"Doe,Kate "}, SEX_FEMALE, 1925});
    her_son = add_person({{"Doe,Dan "}, SEX_MALE, 1950});
    in_window(kate, [&] { link_new_member(session(), MEMBER_CHILD, desk_take(session().family, her_son)); },
              {KEY_ENTER});
    // Enter says Yes to her son and '3' chooses Step, stored as 2 on both halves.
    FlowResult r = in_window(
        john, [&] { link_new_member(session(), MEMBER_SPOUSE, desk_take(session().family, kate)); },
        join(marriage_keys("", "", '1'), {KEY_ENTER, '3', KEY_ENTER}));
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(r.keys_left, 0u);
    EXPECT_EQ(links_of(john), "S" + std::to_string(kate) + " C" + std::to_string(her_son) + "/2");
    // His Biological mother before his Step father.
    EXPECT_EQ(links_of(her_son), "P" + std::to_string(kate) + "/0 P" + std::to_string(john) + "/2");
    expect_halves_sound("after the step-father");
}

} // namespace
