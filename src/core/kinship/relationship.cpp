// How two people are related. Each person's ancestors are walked up from them
// with the paths that reach each one; a common ancestor of the two whose paths
// meet nowhere below it is a way they are related, named by the generations on
// either side (up from the first, down to the second). A marriage at either end
// makes the in-law and step- relations: a spouse's blood relatives, a blood
// relative's spouse, a parent's spouse who is not a parent and a spouse's child
// who is not one's own.
#include "kinship/kinship.h"

#include <algorithm>
#include <cassert>
#include <set>

namespace kinfolio {

namespace {

constexpr int PATHS_PER_ANCESTOR = 4; // ways up to one ancestor kept (pedigree collapse)
constexpr size_t PATHS_WALKED_LIMIT = 40000;

// A way up from a person to one ancestor: nodes[0] the person, nodes.back()
// the ancestor; relations[i] the relation of the link from nodes[i] up to
// nodes[i + 1].
struct UpPath {
    std::vector<uint16_t> nodes;
    std::vector<uint8_t> relations;
};
using Ancestors = std::map<int, std::vector<UpPath>>;

// Every ancestor of `start` (itself included, at no distance) with up to
// PATHS_PER_ANCESTOR ways to it, generation by generation.
Ancestors ancestors_of(KinGraph* graph, int start) {
    Ancestors found;
    if (kin_person(graph, start) == nullptr) return found;
    UpPath self;
    self.nodes.push_back(uint16_t(start));
    found[start].push_back(self);
    std::vector<UpPath> frontier{self};
    size_t walked = 1;
    for (int generation = 0; generation < KIN_GENERATION_LIMIT && !frontier.empty(); generation++) {
        std::vector<UpPath> next;
        for (const UpPath& path : frontier) {
            const KinPerson* person = kin_person(graph, path.nodes.back());
            if (person == nullptr) continue;
            for (const KinTie& parent : person->parents) {
                if (kin_person(graph, parent.number) == nullptr) continue;
                // A loop of descent (a damaged file) is never followed round.
                if (std::find(path.nodes.begin(), path.nodes.end(), parent.number) != path.nodes.end())
                    continue;
                std::vector<UpPath>& ways = found[parent.number];
                if (ways.size() >= PATHS_PER_ANCESTOR || walked >= PATHS_WALKED_LIMIT) continue;
                UpPath longer = path;
                longer.nodes.push_back(parent.number);
                longer.relations.push_back(parent.relation);
                ways.push_back(longer);
                next.push_back(longer);
                walked++;
            }
        }
        frontier.swap(next);
    }
    return found;
}

const Ancestors& ancestors_cached(KinGraph* graph, std::map<int, Ancestors>* cache, int person) {
    auto found = cache->find(person);
    if (found != cache->end()) return found->second;
    return cache->emplace(person, ancestors_of(graph, person)).first->second;
}

int sex_index(int sex) {
    return sex == SEX_MALE ? 0 : sex == SEX_FEMALE ? 1 : 2;
}

constexpr char PARENT_WORDS[][7] = {"father", "mother", "parent"};
constexpr char CHILD_WORDS[][9] = {"son", "daughter", "child"};
constexpr char SIBLING_WORDS[][8] = {"brother", "sister", "sibling"};
constexpr char UNCLE_WORDS[][14] = {"uncle", "aunt", "uncle or aunt"};
constexpr char NEPHEW_WORDS[][16] = {"nephew", "niece", "nephew or niece"};
const char* const SPOUSE_WORDS[] = {"husband", "wife", "spouse"};
constexpr char ORDINALS[][9] = {"first",   "second", "third", "fourth", "fifth",    "sixth",
                                "seventh", "eighth", "ninth", "tenth",  "eleventh", "twelfth"};
constexpr char TIMES[][12] = {"once",      "twice",       "three times", "four times", "five times",
                              "six times", "seven times", "eight times", "nine times", "ten times"};

std::string greats(int count) {
    std::string text;
    for (int i = 0; i < count; i++) text += "great-";
    return text;
}

std::string ordinal(int n) {
    if (n >= 1 && n <= int(sizeof ORDINALS / sizeof *ORDINALS)) return ORDINALS[n - 1];
    const char* suffix = (n % 100 >= 11 && n % 100 <= 13) ? "th"
                         : n % 10 == 1                    ? "st"
                         : n % 10 == 2                    ? "nd"
                         : n % 10 == 3                    ? "rd"
                                                          : "th";
    return std::to_string(n) + suffix;
}

std::string times(int n) {
    if (n >= 1 && n <= int(sizeof TIMES / sizeof *TIMES)) return TIMES[n - 1];
    return std::to_string(n) + " times";
}

// The weakest kind of link on a path: step over fostering (Other) over
// adoption over blood.
int path_kind(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    static const int RANK[KIN_RELATION_COUNT] = {0, 1, 3, 2}; // by relation code
    int kind = 0;
    for (const std::vector<uint8_t>* list : {&a, &b})
        for (uint8_t relation : *list) {
            int r = relation < KIN_RELATION_COUNT ? relation : 3;
            if (RANK[r] > RANK[kind]) kind = r;
        }
    return kind;
}

// The name with the kind of link in front: "step-father", "adoptive father",
// "adopted son", "foster mother".
std::string with_kind(const std::string& name, int kind, bool descendant) {
    switch (kind) {
        case 1: return (descendant ? "adopted " : "adoptive ") + name;
        case 2: return "step-" + name;
        case 3: return "foster " + name;
        default: return name;
    }
}

bool has_node(const std::vector<uint16_t>& nodes, int number) {
    return std::find(nodes.begin(), nodes.end(), number) != nodes.end();
}

// True when the two paths share a node below the ancestor (their last node):
// a nearer common ancestor then names the relation.
bool meet_below(const UpPath& a, const UpPath& b) {
    for (size_t i = 0; i + 1 < a.nodes.size(); i++)
        for (size_t j = 0; j + 1 < b.nodes.size(); j++)
            if (a.nodes[i] == b.nodes[j]) return true;
    return false;
}

// Half blood: the two children of the common ancestors on either side share
// one parent, and each has another the other lacks. A parent missing from a
// card is not taken for a different one.
bool half_blood(KinGraph* graph, int child_a, int child_b) {
    const KinPerson* a = kin_person(graph, child_a);
    const KinPerson* b = kin_person(graph, child_b);
    if (a == nullptr || b == nullptr) return false;
    int shared = 0;
    bool only_a = false, only_b = false;
    for (const KinTie& pa : a->parents) {
        bool in_b = false;
        for (const KinTie& pb : b->parents) in_b = in_b || pb.number == pa.number;
        if (in_b)
            shared++;
        else
            only_a = true;
    }
    for (const KinTie& pb : b->parents) {
        bool in_a = false;
        for (const KinTie& pa : a->parents) in_a = in_a || pa.number == pb.number;
        if (!in_a) only_b = true;
    }
    return shared == 1 && only_a && only_b;
}

} // namespace

std::string kin_blood_name(int up, int down, int sex, bool half) {
    assert(up >= 0 && down >= 0);
    int s = sex_index(sex);
    std::string name;
    if (up == 0 && down == 0) return "the same person";
    if (down == 0) {
        name = up == 1 ? PARENT_WORDS[s] : greats(up - 2) + "grand" + PARENT_WORDS[s];
    } else if (up == 0) {
        name = down == 1 ? CHILD_WORDS[s] : greats(down - 2) + "grand" + CHILD_WORDS[s];
    } else if (up == 1 && down == 1) {
        name = SIBLING_WORDS[s];
    } else if (up == 1) {
        name = greats(down - 2) + NEPHEW_WORDS[s];
    } else if (down == 1) {
        name = greats(up - 2) + UNCLE_WORDS[s];
    } else {
        int degree = std::min(up, down) - 1;
        int removed = std::abs(up - down);
        name = ordinal(degree) + " cousin";
        if (removed > 0) name += " " + times(removed) + " removed";
        return half ? "half " + name : name;
    }
    return half ? "half-" + name : name;
}

std::vector<Relationship> find_relationships(KinGraph* graph, int first, int second) {
    std::vector<Relationship> found;
    const KinPerson* a = kin_person(graph, first);
    const KinPerson* b = kin_person(graph, second);
    if (a == nullptr || b == nullptr || first == second) return found;
    const int second_sex = b->sex;
    std::vector<uint16_t> first_spouses = a->spouses;
    std::vector<uint16_t> second_spouses = b->spouses;

    std::map<int, Ancestors> cache;
    // Where a path may begin and end: the person, or across one marriage.
    struct End {
        int person;
        bool via_spouse;
    };
    std::vector<End> starts{{first, false}}, ends{{second, false}};
    for (uint16_t s : first_spouses)
        if (s != first && kin_person(graph, s)) starts.push_back({s, true});
    for (uint16_t s : second_spouses)
        if (s != second && kin_person(graph, s)) ends.push_back({s, true});

    std::map<std::vector<uint16_t>, size_t> seen; // path with the ancestor blanked -> found[i]
    for (const End& start : starts) {
        for (const End& end : ends) {
            if (start.via_spouse && end.via_spouse) continue;
            const Ancestors& up_start = ancestors_cached(graph, &cache, start.person);
            const Ancestors& up_end = ancestors_cached(graph, &cache, end.person);
            for (const auto& [ancestor, start_ways] : up_start) {
                auto meet = up_end.find(ancestor);
                if (meet == up_end.end()) continue;
                for (const UpPath& pa : start_ways) {
                    for (const UpPath& pb : meet->second) {
                        if (meet_below(pa, pb)) continue;
                        // A path never passes through either person twice.
                        if (start.via_spouse && (has_node(pa.nodes, first) || has_node(pb.nodes, first)))
                            continue;
                        if (end.via_spouse && (has_node(pa.nodes, second) || has_node(pb.nodes, second)))
                            continue;
                        int up = int(pa.nodes.size()) - 1, down = int(pb.nodes.size()) - 1;

                        Relationship r;
                        if (start.via_spouse) {
                            r.path.push_back(uint16_t(first));
                            r.moves.push_back(KIN_START);
                            r.relations.push_back(0);
                        }
                        for (size_t i = 0; i < pa.nodes.size(); i++) {
                            r.path.push_back(pa.nodes[i]);
                            r.moves.push_back(i == 0 ? (start.via_spouse ? KIN_SPOUSE : KIN_START) : KIN_UP);
                            r.relations.push_back(i == 0 ? 0 : pa.relations[i - 1]);
                        }
                        for (int i = down - 1; i >= 0; i--) {
                            r.path.push_back(pb.nodes[i]);
                            r.moves.push_back(KIN_DOWN);
                            r.relations.push_back(pb.relations[i]);
                        }
                        if (end.via_spouse) {
                            r.path.push_back(uint16_t(second));
                            r.moves.push_back(KIN_SPOUSE);
                            r.relations.push_back(0);
                        }
                        r.links = int(r.path.size()) - 1;

                        int kind = path_kind(pa.relations, pb.relations);
                        bool half = kind == 0 && up >= 1 && down >= 1 &&
                                    half_blood(graph, pa.nodes[up - 1], pb.nodes[down - 1]);
                        if (start.via_spouse) {
                            if (up == 0 && down == 0) {
                                r.name = SPOUSE_WORDS[sex_index(second_sex)];
                            } else if (up == 0) {
                                // A spouse's descendant; one's own is a closer blood relation.
                                if (ancestors_cached(graph, &cache, second).count(first)) continue;
                                r.name = "step-" + kin_blood_name(0, down, second_sex, false);
                            } else {
                                r.name = with_kind(kin_blood_name(up, down, second_sex, half), kind, false) +
                                         "-in-law";
                            }
                        } else if (end.via_spouse) {
                            if (up == 0 && down == 0) {
                                r.name = SPOUSE_WORDS[sex_index(second_sex)];
                            } else if (down == 0) {
                                // An ancestor's spouse who is not an ancestor too.
                                if (ancestors_cached(graph, &cache, first).count(second)) continue;
                                r.name = "step-" + kin_blood_name(up, 0, second_sex, false);
                            } else {
                                r.name =
                                    with_kind(kin_blood_name(up, down, second_sex, half), kind, up == 0) +
                                    "-in-law";
                            }
                        } else {
                            r.name = with_kind(kin_blood_name(up, down, second_sex, half), kind, up == 0);
                        }
                        if (up > 0 && down > 0) r.ancestors.push_back(uint16_t(ancestor));

                        // The same way through the other of a couple is one way.
                        std::vector<uint16_t> key = r.path;
                        for (uint16_t& n : key)
                            if (n == ancestor && up > 0 && down > 0) n = 0;
                        key.insert(key.end(), r.moves.begin(), r.moves.end());
                        auto same = seen.find(key);
                        if (same != seen.end()) {
                            Relationship& earlier = found[same->second];
                            if (!r.ancestors.empty() && earlier.ancestors.size() < 2 &&
                                !has_node(earlier.ancestors, ancestor))
                                earlier.ancestors.push_back(uint16_t(ancestor));
                            continue;
                        }
                        seen[key] = found.size();
                        found.push_back(std::move(r));
                    }
                }
            }
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Relationship& x, const Relationship& y) { return x.links < y.links; });
    if (found.size() > size_t(KIN_PATH_LIMIT)) found.resize(KIN_PATH_LIMIT);
    return found;
}

} // namespace kinfolio
