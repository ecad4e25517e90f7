// A fictional family kept in memory for the kinship tests: every person with
// sex, birth year, parents (with the link's relation) and spouses; the child
// lists are made from the parent lists, as the two halves of a link agree.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kinship/kinship.h"

using namespace kinfolio;

struct KinRow {
    int number;
    const char* name;
    int sex;
    int born;
    std::vector<std::pair<int, int>> parents; // (card, relation)
    std::vector<int> spouses;
};

inline KinSource kin_rows_source(const std::vector<KinRow>& rows) {
    return [rows](int number, KinPerson* person) {
        const KinRow* row = nullptr;
        for (const KinRow& r : rows)
            if (r.number == number) row = &r;
        if (row == nullptr) return false;
        person->number = uint16_t(number);
        person->name = row->name;
        person->sex = row->sex;
        person->birth_year = uint16_t(row->born);
        for (auto [parent, relation] : row->parents)
            person->parents.push_back({uint16_t(parent), uint8_t(relation)});
        for (int s : row->spouses) person->spouses.push_back(uint16_t(s));
        for (const KinRow& r : rows)
            for (auto [parent, relation] : r.parents)
                if (parent == number) person->children.push_back({uint16_t(r.number), uint8_t(relation)});
        return true;
    };
}
