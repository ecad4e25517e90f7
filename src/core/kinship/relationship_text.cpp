// The words of a relationship: the sentence that answers the question, the
// common ancestors, and the path card by card with the link between each card
// and the one before it ("son of", "mother of", "wife of").
#include "kinship/kinship.h"

#include <cstdio>

namespace kinfolio {

namespace {

int sex_of(KinGraph* graph, int number) {
    const KinPerson* person = kin_person(graph, number);
    return person ? person->sex : SEX_NOT_GIVEN;
}

std::string name_of(KinGraph* graph, int number, bool with_years) {
    const KinPerson* person = kin_person(graph, number);
    return person ? kin_display_name(person, with_years) : "card " + std::to_string(number);
}

const char* word_by_sex(int sex, const char* male, const char* female, const char* other) {
    return sex == SEX_MALE ? male : sex == SEX_FEMALE ? female : other;
}

// What the card before is to the card of this step: "son of", "adoptive
// father of", "wife of"; "parents of" down from a couple of common ancestors.
std::string link_word(int move, int relation, int sex_before, bool from_couple) {
    std::string kind = relation == 1 ? "adopted " : relation == 2 ? "step-" : relation == 3 ? "foster " : "";
    switch (move) {
        case KIN_UP: return kind + word_by_sex(sex_before, "son", "daughter", "child") + " of";
        case KIN_DOWN:
            if (relation == 1) kind = "adoptive ";
            if (from_couple) return kind + "parents of";
            return kind + word_by_sex(sex_before, "father", "mother", "parent") + " of";
        case KIN_SPOUSE: return std::string(word_by_sex(sex_before, "husband", "wife", "spouse")) + " of";
        default: return "";
    }
}

} // namespace

std::string relationship_sentence(KinGraph* graph, const Relationship& way) {
    if (way.path.size() < 2) return "";
    return name_of(graph, way.path.back(), false) + " is " + name_of(graph, way.path.front(), false) + "'s " +
           way.name + ".";
}

std::string relationship_ancestors_line(KinGraph* graph, const Relationship& way) {
    if (way.ancestors.empty()) return "";
    std::string line = way.ancestors.size() > 1 ? "Common ancestors: " : "Common ancestor: ";
    for (size_t i = 0; i < way.ancestors.size(); i++) {
        if (i > 0) line += " and ";
        line += name_of(graph, way.ancestors[i], false);
    }
    return line;
}

std::vector<std::string> relationship_path_lines(KinGraph* graph, const Relationship& way) {
    std::vector<std::string> lines;
    bool couple = way.ancestors.size() > 1;
    bool after_couple = false;
    for (size_t i = 0; i < way.path.size(); i++) {
        int number = way.path[i];
        std::string word;
        if (i > 0) {
            int before = way.path[i - 1];
            word = link_word(way.moves[i], way.relations[i], sex_of(graph, before), after_couple);
            // "son of Abel and Bess", "parents of Dora" from the couple.
            if (after_couple && way.moves[i] == KIN_DOWN && way.relations[i] == 0) word = "parents of";
            after_couple = false;
        }
        char line[160];
        snprintf(line, sizeof line, "%-19s%-46.46s #%04d", word.c_str(), name_of(graph, number, true).c_str(),
                 number);
        lines.push_back(line);
        if (couple && number == way.ancestors[0]) {
            snprintf(line, sizeof line, "%-19s%-46.46s #%04d", "and",
                     name_of(graph, way.ancestors[1], true).c_str(), way.ancestors[1]);
            lines.push_back(line);
            after_couple = true;
        }
    }
    return lines;
}

} // namespace kinfolio
