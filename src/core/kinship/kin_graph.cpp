// The people a relationship question walks: each card is read once, when the
// walk first meets it, and kept as its links, sex, years and name.
#include "kinship/kinship.h"

#include <cstdio>
#include <cstring>

namespace kinfolio {

// Turns stored cards into the small person records that a walk over relatives needs, and turns
// those records into display names. A lookup goes to the graph's two maps first and calls the
// source only for a number in neither, so a failed read is remembered and not tried again. The
// card-file source checks the number and the card's summary, takes the card through the desk and
// copies its fields out. Records are not refreshed once stored, so a card changed later needs a
// new graph to be seen.
const KinPerson* kin_person(KinGraph* graph, int number) {
    if (number <= 0) return nullptr;
    auto found = graph->people.find(number);
    if (found != graph->people.end()) return &found->second;
    if (graph->missing.count(number)) return nullptr;
    KinPerson person;
    if (!graph->source || !graph->source(number, &person)) {
        graph->missing[number] = true;
        return nullptr;
    }
    // The requested number overrides what the source filled in, so the record agrees with its map
    // key.
    person.number = uint16_t(number);
    return &graph->people.emplace(number, std::move(person)).first->second;
}

void kin_person_from_card(const CardRecord* card, KinPerson* person) {
    person->number = card_number(card);
    person->sex = card_sex(card);
    // The year lies above the low 20 bits; a date of 0 gives year 0, meaning none.
    person->birth_year = uint16_t(card_birth_date(card) >> 20);
    person->death_year = uint16_t(card_death_date(card) >> 20);
    const char* name = card_name(card, 0);
    person->name = name ? name : "";
    person->parents.clear();
    person->children.clear();
    person->spouses.clear();
    KinLink kin;
    // The first link that cannot be read ends the list, even if the count promises more.
    for (int i = 0; i < card_parent_count(card) && parent_link_read(card, i, &kin); i++)
        person->parents.push_back({kin.number, uint8_t(kin_relation(&kin))});
    for (int i = 0; i < card_child_count(card) && child_link_read(card, i, &kin); i++)
        person->children.push_back({kin.number, uint8_t(kin_relation(&kin))});
    SpouseLink spouse;
    for (int i = 0; i < card_spouse_count(card) && spouse_link_read(card, i, &spouse); i++)
        person->spouses.push_back(spouse.spouse);
}

KinSource card_file_kin_source(FamilyFile& ff) {
    // The file is captured by reference, so it must outlive the returned source and any graph
    // holding it.
    return [&ff](int number, KinPerson* person) {
        if (number < 1 || number > ff.highest_number) return false;
        CardSummary summary;
        // card_summary refuses expansion and deleted records without a word.
        if (card_summary(ff, number, &summary) != 1) return false;
        DeskEntry* entry = card_get(ff, number);
        if (entry == nullptr) return false;
        kin_person_from_card(&entry->card, person);
        return true;
    };
}

std::string kin_display_name(const KinPerson* person, bool with_years) {
    std::string text;
    const std::string& name = person->name;
    size_t comma = name.find(',');
    if (comma == std::string::npos) {
        text = name;
    } else {
        // "Smith,John" splits into "John" and "Smith"; with nothing after the comma, no blank is
        // put in front.
        text = name.substr(comma + 1);
        if (!text.empty()) text += ' ';
        text += name.substr(0, comma);
    }
    // Blanks the name form leaves after the given names are not shown.
    std::string trimmed;
    // A blank is kept only after a non-blank, which drops leading blanks and shrinks runs to one.
    for (char c : text)
        if (c != ' ' || (!trimmed.empty() && trimmed.back() != ' ')) trimmed += c;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    text = trimmed.empty() ? "(no name)" : trimmed;
    if (with_years) {
        char years[24] = "";
        if (person->birth_year && person->death_year)
            snprintf(years, sizeof years, " (%u-%u)", person->birth_year, person->death_year);
        else if (person->birth_year)
            snprintf(years, sizeof years, " (b. %u)", person->birth_year);
        else if (person->death_year)
            snprintf(years, sizeof years, " (d. %u)", person->death_year);
        text += years;
    }
    return text;
}

} // namespace kinfolio
