// Choosing a new member: the questions, the checks against the current card
// with their thresholds and texts, and what each answer does.
#include "links/links_fixture.h"
#include "form/form.h"

using namespace kinfolio;

namespace {

// Drives add_member with scripted keys and checks the question on the screen, the member chosen
// and the result code. pick_keys builds the script, a test appends its answers, and run_add plays
// it to the end of the dialogue; screen_at_key plays a script that stops short and gives the
// screen at that point. add_member takes the current card from the session and returns a choice
// without linking it. Links are written by link_new_member, which the setup and the last test
// call.
class AddMember : public LinksTest {
public:
    // The keys that say Yes to "Enter data for ...", Yes to "Is there already
    // a card ...", and choose card `number` from the number list.
    static std::vector<int> pick_keys(int number) {
        // The second Enter takes the default Yes of the second question, and F4 leads to the
        // number list. For card 12 the script is Y, Enter, Enter, F4, 1, 2, Enter, Enter. It ends
        // where a check would ask its question, so answers can simply be appended.
        std::vector<int> keys = {'Y', KEY_ENTER, KEY_ENTER, KEY_F4};
        for (char c : std::to_string(number)) keys.push_back(uint8_t(c));
        keys.push_back(KEY_ENTER); // the number
        keys.push_back(KEY_ENTER); // the list's first line
        return keys;
    }
    // Another choice after "Try Again": the search menu once more.
    static std::vector<int> again_keys(int number) {
        // Try Again leads back to the search menu, not to the two opening questions, so this is
        // pick_keys without its first three keys.
        std::vector<int> keys = {KEY_F4};
        for (char c : std::to_string(number)) keys.push_back(uint8_t(c));
        keys.push_back(KEY_ENTER);
        keys.push_back(KEY_ENTER);
        return keys;
    }

    // Runs add_member for current card `current` with the keys; the member's
    // number (0 for none) and the result code.
    static FlowResult run_add(int current, int kind, const std::vector<int>& keys, int* member, int* result) {
        *member = -1;
        *result = -1;
        // member starts at -1 and is set after add_member returns, so a flow cut short cannot pass
        // for 0, which means no member.
        return run_flow(
            [&] {
                // add_member has no parameter for the current card, so the session must hold it
                // before the call.
                session().family.current_card = desk_take(session().family, current);
                DeskEntry* chosen = add_member(session(), false, kind, result);
                *member = chosen ? card_number(&chosen->card) : 0;
                close_window();
            },
            keys);
    }
};

// Two people and the one question that choosing the second as this kind of relative must raise.
// The text is searched for on the screen as it stands, double spaces included.
struct CheckCase {
    const char* what;
    int kind;
    Person current;
    Person member;
    const char* question; // nullptr: no question
};

// The limits lie between neighbouring cases: spouses 80 years apart pass and 81 asks; a parent
// aged 12 or 60 at the birth passes, 11 and 61 ask. A missing birth year skips the age check. Two
// men 90 years apart get the sex question and no age question after it. Two unknown sexes count as
// the same, but two sexes not given do not, so that pair goes on to the age check.
TEST_F(AddMember, PlausibilityChecksAskTheirQuestionsAtTheirThresholds) {
    const CheckCase cases[] = {
        {"spouses 81 years apart",
         MEMBER_SPOUSE,
         {{"A,A "}, SEX_MALE, 1900},
         {{"B,B "}, SEX_FEMALE, 1981},
         "Age difference: 81 years. Is this correct spouse? "},
        {"spouses 80 years apart",
         MEMBER_SPOUSE,
         {{"A,A "}, SEX_MALE, 1981},
         {{"B,B "}, SEX_FEMALE, 1901},
         nullptr},
        {"spouses both male",
         MEMBER_SPOUSE,
         {{"A,A "}, SEX_MALE, 1900},
         {{"B,B "}, SEX_MALE, 1990},
         "Warning! Both are same sex.  Is this correct spouse? "},
        {"spouses both of unknown sex",
         MEMBER_SPOUSE,
         {{"A,A "}, SEX_UNKNOWN, 0},
         {{"B,B "}, SEX_UNKNOWN, 0},
         "Warning! Both are same sex.  Is this correct spouse? "},
        {"spouses both without sex",
         MEMBER_SPOUSE,
         {{"A,A "}, SEX_NOT_GIVEN, 1900},
         {{"B,B "}, SEX_NOT_GIVEN, 1982},
         "Age difference: 82 years. Is this correct spouse? "},
        {"spouses without sex, close in age",
         MEMBER_SPOUSE,
         {{"A,A "}, SEX_NOT_GIVEN, 1900},
         {{"B,B "}, SEX_NOT_GIVEN, 1902},
         nullptr},
        {"parent 12 years older",
         MEMBER_PARENT,
         {{"A,A "}, SEX_MALE, 1950},
         {{"B,B "}, SEX_FEMALE, 1938},
         nullptr},
        {"parent 11 years older",
         MEMBER_PARENT,
         {{"A,A "}, SEX_MALE, 1950},
         {{"B,B "}, SEX_FEMALE, 1939},
         "Parent age at birth: 11 years. Is this correct parent? "},
        {"parent 60 years older",
         MEMBER_PARENT,
         {{"A,A "}, SEX_MALE, 1950},
         {{"B,B "}, SEX_MALE, 1890},
         nullptr},
        {"parent 61 years older",
         MEMBER_PARENT,
         {{"A,A "}, SEX_MALE, 1950},
         {{"B,B "}, SEX_MALE, 1889},
         "Parent age at birth: 61 years. Is this correct parent? "},
        {"parent born after the child",
         MEMBER_PARENT,
         {{"A,A "}, SEX_MALE, 1950},
         {{"B,B "}, SEX_MALE, 1955},
         "Child older than parent. Is this correct parent? "},
        {"parent without a birth year",
         MEMBER_PARENT,
         {{"A,A "}, SEX_MALE, 1950},
         {{"B,B "}, SEX_MALE, 0},
         nullptr},
        {"child 11 years younger",
         MEMBER_CHILD,
         {{"A,A "}, SEX_MALE, 1900},
         {{"B,B "}, SEX_MALE, 1911},
         "Parent age at birth: 11 years. Is this correct child? "},
        {"child born before the parent",
         MEMBER_CHILD,
         {{"A,A "}, SEX_MALE, 1900},
         {{"B,B "}, SEX_MALE, 1899},
         "Parent younger than child. Is this correct child? "},
        {"child 30 years younger",
         MEMBER_CHILD,
         {{"A,A "}, SEX_MALE, 1900},
         {{"B,B "}, SEX_MALE, 1930},
         nullptr},
    };
    for (const CheckCase& c : cases) {
        fresh_pair();
        int a = add_person(c.current);
        int b = add_person(c.member);
        int member = 0, result = 0;
        if (!c.question) {
            // The bare script must be enough here: an unexpected question would wait for one more
            // key, and keys_ran_out would tell.
            FlowResult r = run_add(a, c.kind, pick_keys(b), &member, &result);
            EXPECT_FALSE(r.keys_ran_out) << c.what << r.screen;
            EXPECT_EQ(member, b) << c.what;
            continue;
        }
        // The script ends as the question appears, so the screen shows it unanswered. The same two
        // cards serve the runs below, which works because add_member leaves no link between them.
        std::string screen = screen_at_key(
            [&] {
                session().family.current_card = desk_take(session().family, a);
                add_member(session(), false, c.kind, &result);
            },
            pick_keys(b));
        EXPECT_NE(screen.find(c.question), std::string::npos) << c.what << "\n" << screen;
        // Yes accepts the member; no further question.
        FlowResult r = run_add(a, c.kind, join(pick_keys(b), {'Y', KEY_ENTER}), &member, &result);
        EXPECT_FALSE(r.keys_ran_out) << c.what << r.screen;
        EXPECT_EQ(member, b) << c.what;
        // No goes back to the search menu; leaving it chooses no card.
        r = run_add(a, c.kind, join(pick_keys(b), {KEY_ENTER, KEY_ESC}), &member, &result);
        // The answer was a bare Enter, so No is the default of these questions, whereas Enter at
        // Try Again means Yes.
        EXPECT_FALSE(r.keys_ran_out) << c.what << r.screen;
        EXPECT_EQ(member, 0) << c.what;
        EXPECT_EQ(result, NO_CARD_CHOSEN) << c.what;
    }
}

// John's links are made first, since the checks look for the chosen card among them. For the three
// linked people the kind asked for differs from the existing link, and the text must name the
// link: Ann, chosen as a child, is reported as Spouse.
TEST_F(AddMember, SelfAndLinkedCardsAskToTryAgain) {
    int john = add_person({{"Smith,John "}, SEX_MALE, 1920});
    int ann = add_person({{"Jones,Ann "}, SEX_FEMALE, 1921});
    int tom = add_person({{"Smith,Tom "}, SEX_MALE, 1950});
    int bob = add_person({{"Smith,Bob "}, SEX_MALE, 1890});
    in_window(
        john, [&] { link_new_member(session(), MEMBER_SPOUSE, desk_take(session().family, ann)); },
        marriage_keys("", "", '1'));
    in_window(john, [&] { link_new_member(session(), MEMBER_CHILD, desk_take(session().family, tom)); },
              {KEY_ENTER, 'N', KEY_ENTER});
    in_window(john, [&] { link_new_member(session(), MEMBER_PARENT, desk_take(session().family, bob)); },
              {KEY_ENTER});

    struct Case {
        int chosen;
        int kind;
        const char* question;
    };
    const Case cases[] = {
        {john, MEMBER_CHILD, "Sorry! Can't link person to self. Try Again? "},
        {ann, MEMBER_CHILD, "Jones,Ann  Already Linked as Spouse, Try Again? "},
        {tom, MEMBER_SPOUSE, "Smith,Tom  Already Linked as Child, Try Again? "},
        {bob, MEMBER_CHILD, "Smith,Bob  Already Linked as Parent, Try Again? "},
    };
    for (const Case& c : cases) {
        int result = 0, member = 0;
        std::string screen = screen_at_key(
            [&] {
                session().family.current_card = desk_take(session().family, john);
                add_member(session(), true, c.kind, &result);
            },
            pick_keys(c.chosen));
        EXPECT_NE(screen.find(c.question), std::string::npos) << c.question << "\n" << screen;
        // No ends the dialogue without a member.
        FlowResult r = run_add(john, c.kind, join(pick_keys(c.chosen), {'N', KEY_ENTER}), &member, &result);
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        // With no keys left, N and its Enter were really read; a dialogue that ended sooner would
        // also give no member.
        EXPECT_EQ(r.keys_left, 0u);
        EXPECT_EQ(member, 0);
        EXPECT_EQ(result, NO_CARD_CHOSEN);
    }
    // Yes (the default) chooses again: this time a card that fits.
    int kate = add_person({{"Doe,Kate "}, SEX_FEMALE, 1955});
    int member = 0, result = 0;
    FlowResult r = run_add(john, MEMBER_CHILD, join(join(pick_keys(john), {KEY_ENTER}), again_keys(kate)),
                           &member, &result);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(member, kate);
    // Kate was chosen but does not appear here, because a choice alone changes no links.
    EXPECT_EQ(links_of(john),
              "S" + std::to_string(ann) + " P" + std::to_string(bob) + "/0 C" + std::to_string(tom) + "/0");
}

TEST_F(AddMember, QuestionsAndTheirAnswers) {
    int john = add_person({{"Smith,John "}, SEX_MALE, 1920});
    int result = 0, member = 0;
    std::string screen = screen_at_key(
        [&] {
            session().family.current_card = desk_take(session().family, john);
            add_member(session(), true, MEMBER_CHILD, &result);
        },
        {});
    EXPECT_NE(screen.find("Enter data for additional child? "), std::string::npos) << screen;
    screen = screen_at_key(
        [&] {
            session().family.current_card = desk_take(session().family, john);
            add_member(session(), false, MEMBER_PARENT, &result);
        },
        {'Y', KEY_ENTER});
    EXPECT_NE(screen.find("Is there already a card for this parent? "), std::string::npos) << screen;
    EXPECT_STREQ(session().help_topic, "add member");

    // The default No to the first question, ESC at the second: no member, the key as result.
    FlowResult r = run_add(john, MEMBER_SPOUSE, {KEY_ENTER}, &member, &result);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(member, 0);
    EXPECT_EQ(result, KEY_ENTER);
    r = run_add(john, MEMBER_SPOUSE, {'Y', KEY_ENTER, KEY_ESC}, &member, &result);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(member, 0);
    EXPECT_EQ(result, KEY_ESC);
    // Leaving the search menu without a card: result 4.
    r = run_add(john, MEMBER_SPOUSE, {'Y', KEY_ENTER, KEY_ENTER, KEY_ESC}, &member, &result);
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(member, 0);
    EXPECT_EQ(result, NO_CARD_CHOSEN);
    EXPECT_EQ(links_of(john), "");
}

TEST_F(AddMember, NoCardYetCreatesTheMember) {
    int john = add_person({{"Smith,John "}, SEX_MALE, 1920});
    // N at the second question leads to entering a new card instead of the search menu. The script
    // must fit that entry exactly, as keys_left has to be 0, so a change in its fields means a
    // change in these keys.
    std::vector<int> keys = {'Y', KEY_ENTER, 'N', KEY_ENTER};
    keys = join(keys, join(keys_of("Doe"), {KEY_ENTER}));
    keys = join(keys, join(keys_of("Jane"), {KEY_ENTER, KEY_ENTER}));
    keys = join(keys, {'F', KEY_ENTER});
    keys = join(keys, join(keys_of("1925"), {KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER}));
    int member = 0, result = 0;
    FlowResult r = run_add(john, MEMBER_SPOUSE, keys, &member, &result);
    ASSERT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(r.keys_left, 0u);
    // A number above John's rules out both 0, for no member, and John himself before the card is
    // looked up.
    ASSERT_GT(member, john);
    DeskEntry* jane = desk_find(session().family, member);
    ASSERT_NE(jane, nullptr);
    EXPECT_STREQ(card_name(&jane->card, 0), "Doe,Jane ");
    EXPECT_EQ(card_sex(&jane->card), SEX_FEMALE);
    // The new card is on the desk and not yet filed.
    EXPECT_EQ(jane->status, CARD_NEW);

    // The same with a new card of the same sex: the warning, and No creates again.
    keys = {'Y', KEY_ENTER, 'N', KEY_ENTER};
    keys = join(keys, join(keys_of("Doe"), {KEY_ENTER}));
    keys = join(keys, join(keys_of("Jim"), {KEY_ENTER, KEY_ENTER}));
    // Jim gets no birth year, so no age question can come up beside the sex warning.
    keys = join(keys, {'M', KEY_ENTER, KEY_ENTER, KEY_ENTER});
    std::string screen = screen_at_key(
        [&] {
            session().family.current_card = desk_take(session().family, john);
            add_member(session(), false, MEMBER_SPOUSE, &result);
        },
        keys);
    EXPECT_NE(screen.find("Warning! Both are same sex.  Is this correct spouse? "), std::string::npos)
        << screen;
    // One more Enter takes the default No, and the dialogue goes on to another prompt instead of
    // ending.
    screen = screen_at_key(
        [&] {
            session().family.current_card = desk_take(session().family, john);
            add_member(session(), false, MEMBER_SPOUSE, &result);
        },
        join(keys, {KEY_ENTER}));
    EXPECT_NE(screen.find("Select subject individual for card"), std::string::npos) << screen;
}

} // namespace

// A card counts each of its link lists in one byte: a list of 255 links takes
// no more, and both cards stay as they were instead of the count wrapping to 0.
TEST_F(AddMember, AFullLinkCountTakesNoMoreLinks) {
    int father = add_person({{"Smith,John "}, SEX_MALE, 1900});
    int son = add_person({{"Smith,Tom "}, SEX_MALE, 1930});
    // The links go in raw and on one side, to numbers 1000 to 1254, for which this test makes no
    // cards. That is enough, as the refusal depends on the count.
    for (int i = 0; i < LINK_COUNT_LIMIT; i++) add_raw_link(father, RAW_CHILD, 1000 + i);
    ASSERT_EQ(card_child_count(&card(father)->card), LINK_COUNT_LIMIT);
    const std::string father_before = links_of(father);
    const std::string son_before = links_of(son);
    int linked = -1;
    std::string screen = screen_at_key(
        [&] {
            session().family.current_card = desk_take(session().family, father);
            // in_window is handed its current card, but here the card and the window are set up by
            // hand. This run stops at the message, so linked is tested after the next one.
            open_window(MEMBER_WINDOW);
            linked = link_new_member(session(), MEMBER_CHILD, desk_take(session().family, son));
        },
        {});
    EXPECT_NE(screen.find("No room for more relationships on this card"), std::string::npos) << screen;
    // The space answers the message and lets link_new_member return; 0 then means that nothing was
    // linked.
    FlowResult r = in_window(
        father, [&] { linked = link_new_member(session(), MEMBER_CHILD, desk_take(session().family, son)); },
        {' '});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(linked, 0);
    EXPECT_EQ(card_child_count(&card(father)->card), LINK_COUNT_LIMIT);
    // Both cards are compared because a link has two halves: one left on the son alone would name
    // a father who does not list him.
    EXPECT_EQ(links_of(father), father_before);
    EXPECT_EQ(links_of(son), son_before);
}
