// Long random sequences of adding, altering and removing relationships, the
// questions answered from a random key script: after every step each link has
// its other half with the same data, every list is in its order, no card is
// left pinned, and closing and reopening the file gives the same links.
#include <random>

#include "links/links_fixture.h"
#include "form/form.h"

using namespace kinfolio;

namespace {

// Every random choice, from the people's data to the operation and the keys that answer it, is
// drawn from the one generator, so a seed replays its run and an extra draw anywhere shifts all
// that follow. The test reseeds it, builds a family, then alternates step() with the checks on
// halves, order and pins.
class LinkRandom : public LinksTest {
public:
    std::mt19937 rng;

    // Gives 0 to n - 1, so n must be at least 1; step() tests that a list is not empty before
    // picking from it.
    int pick(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); }

    // Answers for whatever the operation asks: mostly Return (which always
    // moves on), with choices, yes/no letters, digits for dates, steps back
    // and the odd ESC.
    std::vector<int> random_keys() {
        // Repeats are weights: of the 24 entries six are Return and two are '1', and the others
        // appear once each.
        static const int ALPHABET[] = {KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER,     KEY_ENTER,
                                       'Y',       'N',       '1',       '2',       '3',           '4',
                                       '5',       '1',       '9',       '0',       ' ',           'J',
                                       'u',       'n',       KEY_DOWN,  KEY_UP,    KEY_SHIFT_TAB, KEY_ESC};
        std::vector<int> keys;
        for (int i = 0; i < 400; i++)
            keys.push_back(ALPHABET[pick(int(sizeof ALPHABET / sizeof ALPHABET[0]))]);
        return keys;
    }

    static bool linked(int a, int b) {
        // The padding lets the first and last links match as whole words. With the space or slash
        // after the number, card 1 is not found in " P12/0 ".
        std::string links = " " + links_of(a) + " ";
        std::string n = std::to_string(b);
        return links.find(" S" + n + " ") != std::string::npos ||
               links.find(" P" + n + "/") != std::string::npos ||
               links.find(" C" + n + "/") != std::string::npos;
    }

    // Each list of the card is in its order: spouses by marriage date, parents
    // by qualifier and sex, children by birth.
    static void expect_sorted(int number, const std::string& where) {
        DeskEntry* entry = card(number);
        ASSERT_NE(entry, nullptr);
        const CardRecord* c = &entry->card;
        // The lowest value lets the first link pass whatever its key; equal keys may follow each
        // other in either order.
        int32_t last = INT32_MIN;
        SpouseLink s;
        for (int i = 0; i < card_spouse_count(c); i++) {
            ASSERT_TRUE(spouse_link_read(c, i, &s));
            int32_t key = date_sort_key(s.marriage_date);
            EXPECT_LE(last, key) << where << ": spouses of " << number;
            last = key;
        }
        // The links are copied out before other cards are fetched, so the loop below does not
        // depend on this card's entry staying in place while card() reads the parents. The entry
        // is fetched afresh for the children for the same reason.
        std::vector<std::pair<int, uint8_t>> kin;
        KinLink k;
        for (int i = 0; i < card_parent_count(c); i++) {
            ASSERT_TRUE(parent_link_read(c, i, &k));
            kin.push_back({k.number, k.qualifier});
        }
        int last_parent = -1;
        for (auto& p : kin) {
            // The qualifier outranks the sex, which runs from 0 to 3 here: qualifier 0 with sex 3
            // gives 3, below qualifier 1 with sex 0, which gives 4.
            int key = p.second * 4 + card_sex(&card(p.first)->card);
            EXPECT_LE(last_parent, key) << where << ": parents of " << number;
            last_parent = key;
        }
        entry = card(number);
        last = INT32_MIN;
        std::vector<int> children;
        for (int i = 0; i < card_child_count(&entry->card); i++) {
            ASSERT_TRUE(child_link_read(&entry->card, i, &k));
            children.push_back(k.number);
        }
        for (int child : children) {
            // The sort key comes from the child's own card, not from the link.
            int32_t key = date_sort_key(card_birth_date(&card(child)->card));
            EXPECT_LE(last, key) << where << ": children of " << number;
            last = key;
        }
    }

    static std::string all_links(const std::vector<int>& people) {
        std::string all;
        // The separator marks where each card's bytes end, so a link moving from one card to its
        // neighbour still changes the text.
        for (int n : people) all += link_bytes(n) + "|";
        return all;
    }

    // One random operation, run as the card form runs it; a description.
    std::string step(const std::vector<int>& people) {
        int a = people[size_t(pick(int(people.size())))];
        int b = people[size_t(pick(int(people.size())))];
        DeskEntry* current = take(a);
        int op = pick(6);
        std::string what;
        std::function<void()> fn;
        if (op <= 2) {
            // Two draws can name the same person, and a pair already related in any way is left
            // alone, so no step asks for a second link between them.
            if (a == b || linked(a, b)) return "skip";
            int kind = op;
            what = "link " + std::to_string(a) + " " + MEMBER_WORDS[kind] + " " + std::to_string(b);
            // Captured by value because kind, like i in the branches below, is out of scope by the
            // time fn runs inside the flow.
            fn = [=] { link_new_member(session(), kind, desk_take(session().family, b)); };
        } else if (op == 3 && card_spouse_count(&current->card) > 0) {
            int i = pick(card_spouse_count(&current->card));
            what = "marriage " + std::to_string(a) + "#" + std::to_string(i);
            fn = [=] {
                // Only 'Y' removes the marriage; any other answer goes on to edit it in the same
                // window, which the close below takes down on both paths.
                int yes = confirm_delete_link();
                if (yes == 'Y') {
                    remove_spouse_link(session().family, session().family.current_card, i);
                } else {
                    clear_window();
                    edit_marriage(session(), spouse_link_offset(&session().family.current_card->card, i),
                                  session().family.current_card);
                }
                close_window();
            };
        } else if (op == 4 && card_parent_count(&current->card) > 0) {
            int i = pick(card_parent_count(&current->card));
            what = "parent " + std::to_string(a) + "#" + std::to_string(i);
            fn = [=] { remove_parent_link(session(), session().family.current_card, i); };
        } else if (op == 5 && card_child_count(&current->card) > 0) {
            int i = pick(card_child_count(&current->card));
            what = "child " + std::to_string(a) + "#" + std::to_string(i);
            fn = [=] { remove_child_link(session(), session().family.current_card, i); };
        } else {
            // Also reached when the operation drawn needs a list that is empty on this card.
            return "skip";
        }
        FlowResult r = run_flow(
            [&] {
                session().family.current_card = desk_take(session().family, a);
                // Cleared first so that the flag tells only of this operation when it is tested
                // after fn.
                text_changed = false;
                open_window(MEMBER_WINDOW);
                fn();
                close_window();
                // The card form marks its own card after a line that changed it.
                if (text_changed && session().family.current_card)
                    card_mark_changed(session().family.current_card);
                text_changed = false;
            },
            random_keys());
        // An operation still asking after 400 keys counts as a failure.
        EXPECT_FALSE(r.keys_ran_out) << what << r.screen;
        EXPECT_EQ(window_top, 0) << what;
        return what;
    }
};

TEST_F(LinkRandom, EveryLinkKeepsItsOtherHalfThroughLongSequences) {
    for (unsigned seed : {1u, 2u, 3u}) {
        rng.seed(seed);
        fresh_pair();
        std::vector<int> people;
        const char* surnames[] = {"Smith", "Brown", "Jones", "Doe", "Roe", "Grey", "White", "Black"};
        for (int i = 0; i < 8; i++) {
            Person p;
            p.names = {std::string(surnames[i]) + ",Pat "};
            // People 0, 3 and 6 get a second name, so that dialogues also meet cards with more
            // than one.
            if (i % 3 == 0) p.names.push_back(std::string(surnames[i]) + ",Patricia ");
            p.sex = pick(4);
            // About a third have no birth date; the others fall in 1900 to 1979, so children with
            // and without dates get sorted together.
            p.birth_year = pick(3) == 0 ? 0 : 1900 + pick(80);
            people.push_back(add_person(p));
        }
        std::string history;
        for (int n = 0; n < 150; n++) {
            std::string what = step(people);
            // A skipped step changes no links, so it passes over the checks and also the
            // reopening, even when its n is due for one.
            if (what == "skip") continue;
            history += what + "\n";
            expect_halves_sound("seed " + std::to_string(seed) + " after\n" + history);
            for (int person : people) expect_sorted(person, what);
            for (int i = 0; i < session().family.desk_count; i++)
                EXPECT_EQ(session().family.desk[i]->pin_count, 0) << what;
            for (int i = 0; i < session().family.cache_count; i++)
                EXPECT_EQ(session().family.cache[i]->pin_count, 0) << what;
            // A failed EXPECT does not stop the test, and a failed ASSERT in a helper leaves only
            // that helper, so this ends the run at the first bad step with the history still
            // short.
            if (::testing::Test::HasFailure()) return;
            // Due at n = 24, 49 and so on to 149, at most six times a seed.
            if (n % 25 == 24) {
                std::string before = all_links(people);
                reopen();
                ASSERT_EQ(all_links(people), before) << "seed " << seed << " after\n" << history;
            }
        }
    }
}

} // namespace
