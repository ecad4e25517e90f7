// The persons nearest to one person, for a file larger than a card file: a
// parent, a child or a spouse is one step away; the persons at one distance
// are taken in file order before those one step further, until the limit on
// persons or on card records is reached. When the start person's tree runs
// out first, the tree of the next person in file order not yet taken follows,
// and so on.
#include "gedcom/gedcom.h"

#include <algorithm>

#include "cards/cards.h"

namespace kinfolio {

// The records a card of `bytes` variable-area bytes takes.
static int records_for(int bytes) {
    int used = bytes + 1;
    if (used <= MAIN_AREA_SIZE) return 1;
    return 1 + (used - MAIN_AREA_SIZE + EXPANSION_AREA_SIZE - 1) / EXPANSION_AREA_SIZE;
}

// The family steps of person p: spouses, parents and children.
static void steps_of(const CardPlan* card, std::vector<int>* out, std::vector<int>* sizes) {
    out->clear();
    sizes->clear();
    for (const PlanSpouse& s : card->spouses) {
        out->push_back(s.other);
        sizes->push_back(SPOUSE_LINK_SIZE);
    }
    for (const PlanKin& k : card->parents) {
        out->push_back(k.other);
        sizes->push_back(KIN_LINK_SIZE);
    }
    for (const PlanKin& k : card->children) {
        out->push_back(k.other);
        sizes->push_back(KIN_LINK_SIZE);
    }
}

AroundResult gedcom_around(FamilyFile& ff, const PersonIndex* index, const ImportPlan* everyone,
                           const std::string& start, int max_persons, int max_records) {
    AroundResult result = {{}, 0, 0, false, {}, false};
    int n = int(everyone->cards.size());
    int first = -1;
    for (int i = 0; i < n; i++)
        if (index->persons[size_t(i)]->xref == start) first = i;
    if (first < 0) return result;
    result.found = true;
    std::vector<int> bytes(size_t(n), -1); // -1 = not chosen; else the bytes its card takes so far
    std::vector<bool> seen(size_t(n), false);
    std::vector<int> level = {first};
    seen[size_t(first)] = true;
    result.trees.push_back({first, 0, 0});
    int next_start = 0; // the file order cursor for the next tree
    int records = 0;
    int distance = 0;
    std::vector<int> steps, sizes;
    bool full = false;
    while (!full) {
        if (level.empty()) { // the tree ran out: the next person not yet taken starts another
            while (next_start < n && seen[size_t(next_start)]) next_start++;
            if (next_start >= n) break;
            level = {next_start};
            seen[size_t(next_start)] = true;
            distance = 0;
            result.trees.push_back({next_start, 0, 0});
        }
        std::sort(level.begin(), level.end()); // ties in file order
        for (int p : level) {
            if (max_persons > 0 && int(result.chosen.size()) >= max_persons) {
                full = true;
                break;
            }
            const CardPlan* card = &everyone->cards[size_t(p)];
            steps_of(card, &steps, &sizes);
            int links = SPOUSE_LINK_SIZE * int(card->spouses.size()) +
                        KIN_LINK_SIZE * int(card->parents.size() + card->children.size());
            int own = plan_area_bytes(ff, card) - links;
            int added = 0;
            int own_now = own;
            for (size_t k = 0; k < steps.size(); k++) {
                int q = steps[k];
                if (bytes[size_t(q)] < 0) continue;
                own_now += sizes[k];
                added += records_for(bytes[size_t(q)] + sizes[k]) - records_for(bytes[size_t(q)]);
            }
            added += records_for(own_now);
            if (records + added > max_records) {
                full = true;
                break;
            }
            records += added;
            for (size_t k = 0; k < steps.size(); k++)
                if (bytes[size_t(steps[k])] >= 0) bytes[size_t(steps[k])] += sizes[k];
            bytes[size_t(p)] = own_now;
            result.chosen.push_back(p);
            result.distance = distance;
            result.trees.back().persons++;
            result.trees.back().distance = distance;
        }
        std::vector<int> next;
        for (int p : level) {
            steps_of(&everyone->cards[size_t(p)], &steps, &sizes);
            for (int q : steps) {
                if (seen[size_t(q)]) continue;
                seen[size_t(q)] = true;
                next.push_back(q);
            }
        }
        if (full) break;
        level.swap(next);
        distance++;
    }
    result.whole_last = !full;
    if (result.trees.size() > 1 && result.trees.back().persons == 0) { // a tree begun but no one taken
        result.trees.pop_back();
        result.whole_last = true;
    }
    result.left_out = n - int(result.chosen.size());
    return result;
}

} // namespace kinfolio
