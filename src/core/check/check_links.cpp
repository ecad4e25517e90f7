// The links between cards: every link of a sound card must name a main card
// that holds the other half as often as this card holds this half, and the
// two halves must agree (check_link_halves, run where every card concerned is
// sound); nobody may be their own ancestor.
//
// A link that names no card, a record that is not a card, the card itself, or a
// card without the other half is marked for removal from the card holding it:
// the program repairs such a link the same way when the user deletes it (the
// other card is not touched). Halves that disagree and loops of descent are
// only reported: which card is right is for a person to say.
#include <algorithm>
#include <set>
#include <utility>

#include "check/check.h"
#include "link_rules/link_rules.h"

namespace kinfolio {

namespace {

constexpr int SPOUSES = 0;
constexpr int PARENTS = 1;
constexpr int CHILDREN = 2;
constexpr char LIST_WORDS[3][7] = {"spouse", "parent", "child"};
const int BACK_LIST[3] = {SPOUSES, CHILDREN, PARENTS};

int list_count(const CardRecord* card, int list) {
    if (list == SPOUSES) return card_spouse_count(card);
    return list == PARENTS ? card_parent_count(card) : card_child_count(card);
}

// The card number of link i of a list, or -1 when it cannot be read.
int link_target(const CardRecord* card, int list, int i) {
    if (list == SPOUSES) {
        SpouseLink link;
        return spouse_link_read(card, i, &link) ? link.spouse : -1;
    }
    KinLink link;
    bool read = list == PARENTS ? parent_link_read(card, i, &link) : child_link_read(card, i, &link);
    return read ? link.number : -1;
}

// How many links of a list name `number`.
int links_to(const CardRecord* card, int list, int number) {
    int found = 0;
    for (int i = 0; i < list_count(card, list); i++)
        if (link_target(card, list, i) == number) found++;
    return found;
}

const char* record_words(int kind) {
    switch (kind) {
        case CHECKED_BLANK: return "a blank record";
        case CHECKED_EXPANSION: return "an expansion record";
        case CHECKED_DELETED: return "a deleted record";
        default: return "not a card";
    }
}

// Checks the links of sound card `self`; true when every card they name is
// sound, so that check_link_halves may fetch them all. Cards in a link fault
// go into `faulty`.
bool check_card_links(PairCheck* check, int self, std::set<int>* faulty) {
    const CardRecord* card = &check->cards[self].view;
    bool all_sound = true;
    std::set<std::pair<int, int>> counted; // (list, other card) whose numbers were compared
    for (int list = SPOUSES; list <= CHILDREN; list++) {
        const char* word = LIST_WORDS[list];
        std::vector<int> seen_of_other;
        for (int i = 0; i < list_count(card, list); i++) {
            int other = link_target(card, list, i);
            if (other < 0) { // the layout check has reported it
                all_sound = false;
                continue;
            }
            auto remove = [&]() {
                check->removals.push_back({self, list, i});
                faulty->insert(self);
            };
            if (other == 0 || other > check->count) {
                check_problem(&check->report, "card %d: %s link to card %d, which does not exist", self, word,
                              other);
                remove();
                continue;
            }
            if (other == self) {
                check_problem(&check->report, "card %d is linked to itself as its own %s", self, word);
                remove();
                continue;
            }
            int kind = check->kinds[other];
            if (kind == CHECKED_BLANK || kind == CHECKED_EXPANSION || kind == CHECKED_DELETED) {
                check_problem(&check->report, "card %d: %s link to card %d, which is %s", self, word, other,
                              record_words(kind));
                remove();
                continue;
            }
            if (kind != CHECKED_MAIN || !check->cards[other].sound) { // its own faults are reported
                all_sound = false;
                continue;
            }
            const CardRecord* theirs = &check->cards[other].view;
            int forth = links_to(card, list, other);
            int back = links_to(theirs, BACK_LIST[list], self);
            if (back == 0) {
                check_problem(&check->report, "card %d: %s link to card %d, which holds no link back", self,
                              word, other);
                remove();
                faulty->insert(other);
                continue;
            }
            if (forth != back) {
                faulty->insert(self);
                faulty->insert(other);
            }
            if (forth > back) {
                // The occurrences beyond those the other card answers are removed.
                int occurrence = int(std::count(seen_of_other.begin(), seen_of_other.end(), other)) + 1;
                if (counted.insert({list, other}).second)
                    check_problem(&check->report,
                                  "card %d lists card %d as its %s %d times, card %d answers %d", self, other,
                                  word, forth, other, back);
                if (occurrence > back) check->removals.push_back({self, list, i});
            }
            seen_of_other.push_back(other);
        }
    }
    return all_sound;
}

// Adds the parents of every sound card (from both halves of each link) to the
// graph of descent.
std::vector<std::vector<int>> parent_graph(const PairCheck* check) {
    std::vector<std::set<int>> parents(check->cards.size());
    for (int self = 1; self <= check->count; self++) {
        if (!check->cards[self].sound) continue;
        const CardRecord* card = &check->cards[self].view;
        for (int list = PARENTS; list <= CHILDREN; list++) {
            for (int i = 0; i < list_count(card, list); i++) {
                int other = link_target(card, list, i);
                if (other <= 0 || other > check->count || other == self || !check->cards[other].sound)
                    continue;
                if (list == PARENTS)
                    parents[self].insert(other);
                else
                    parents[other].insert(self);
            }
        }
    }
    std::vector<std::vector<int>> graph(parents.size());
    for (size_t i = 0; i < parents.size(); i++) graph[i].assign(parents[i].begin(), parents[i].end());
    return graph;
}

// Reports every loop of descent: a walk up through parents that comes back.
void check_loops(PairCheck* check) {
    std::vector<std::vector<int>> graph = parent_graph(check);
    std::vector<uint8_t> colour(graph.size(), 0); // 0 not met, 1 on the walk, 2 done
    std::vector<std::pair<int, size_t>> walk;     // card, next parent to try
    for (int start = 1; start <= check->count; start++) {
        if (colour[start] != 0) continue;
        walk.push_back({start, 0});
        colour[start] = 1;
        while (!walk.empty()) {
            int card = walk.back().first;
            size_t next = walk.back().second++;
            if (next >= graph[card].size()) {
                colour[card] = 2;
                walk.pop_back();
                continue;
            }
            int parent = graph[card][next];
            if (colour[parent] == 0) {
                colour[parent] = 1;
                walk.push_back({parent, 0});
            } else if (colour[parent] == 1) {
                size_t from = 0;
                while (walk[from].first != parent) from++;
                std::string path;
                for (size_t k = from; k < walk.size(); k++) {
                    if (k - from == 12) {
                        path += " > ...";
                        break;
                    }
                    path += (k == from ? "" : " > ") + std::to_string(walk[k].first);
                }
                path += " > " + std::to_string(parent);
                check_problem(&check->report, "card %d is their own ancestor (parents: %s)", parent,
                              path.c_str());
            }
        }
    }
}

} // namespace

void check_links(FamilyFile& ff, PairCheck* check) {
    std::set<int> faulty;
    std::vector<int> judged; // sound cards whose linked cards are all sound
    for (int self = 1; self <= check->count; self++) {
        if (!check->cards[self].sound) continue;
        if (check_card_links(check, self, &faulty)) judged.push_back(self);
    }
    // The halves' contents, where both cards can be fetched without a word and
    // no link fault was reported for them already.
    for (int self : judged) {
        if (faulty.count(self)) continue;
        Status halves = check_link_halves(ff, self);
        if (!halves.is_ok()) check_problem(&check->report, "%s", halves.message().c_str());
    }
    desk_clear(ff);
    check_loops(check);
}

} // namespace kinfolio
