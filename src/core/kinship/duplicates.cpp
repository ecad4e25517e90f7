// Cards that may describe one person: names alike by sound (Daitch-Mokotoff)
// or by spelling, birth and death years within a few years, the same parents
// or spouse. Only cards whose surnames share a sound code are compared, so a
// full file is scored in one pass over each group.
#include "kinship/kinship.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

namespace kinfolio {

namespace {

std::string upper(std::string text) {
    for (char& c : text) c = char(toupper(uint8_t(c)));
    return text;
}

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// The first given name: the word after the comma.
std::string first_given(const std::string& given) {
    size_t blank = given.find(' ');
    return blank == std::string::npos ? given : given.substr(0, blank);
}

// Edits (insert, delete, change a letter) that make one text the other,
// counted up to limit + 1.
int spelling_distance(const std::string& a, const std::string& b, int limit) {
    if (std::abs(int(a.size()) - int(b.size())) > limit) return limit + 1;
    std::vector<int> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); j++) row[j] = int(j);
    for (size_t i = 1; i <= a.size(); i++) {
        int diagonal = row[0];
        row[0] = int(i);
        for (size_t j = 1; j <= b.size(); j++) {
            int up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return std::min(row[b.size()], limit + 1);
}

bool shares(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    for (uint16_t x : a)
        if (x != 0 && std::find(b.begin(), b.end(), x) != b.end()) return true;
    return false;
}

// Points for two years: 0 apart 20, up to 2 apart 15, up to DUPLICATE_YEARS 8;
// -1 when both are known and further apart (not one person); 0 when either is
// unknown.
int year_points(int a, int b) {
    if (a == 0 || b == 0) return 0;
    int apart = std::abs(a - b);
    if (apart == 0) return 20;
    if (apart <= 2) return 15;
    if (apart <= DUPLICATE_YEARS) return 8;
    return -1;
}

void add_reason(std::string* reasons, const std::string& reason) {
    if (!reasons->empty()) *reasons += ", ";
    *reasons += reason;
}

} // namespace

void duplicate_facts_from_card(const CardRecord* card, DuplicateFacts* facts) {
    *facts = DuplicateFacts();
    facts->number = card_number(card);
    facts->sex = card_sex(card);
    facts->birth_year = uint16_t(card_birth_date(card) >> 20);
    facts->death_year = uint16_t(card_death_date(card) >> 20);
    const char* name = card_name(card, 0);
    std::string text = name ? name : "";
    size_t comma = text.find(',');
    facts->surname = upper(trimmed(text.substr(0, comma)));
    facts->given = comma == std::string::npos ? "" : upper(trimmed(text.substr(comma + 1)));
    facts->sounds = dm_soundex(facts->surname.c_str());
    KinLink kin;
    for (int i = 0; i < card_parent_count(card) && parent_link_read(card, i, &kin); i++)
        facts->parents.push_back(kin.number);
    SpouseLink spouse;
    for (int i = 0; i < card_spouse_count(card) && spouse_link_read(card, i, &spouse); i++)
        facts->spouses.push_back(spouse.spouse);
    std::vector<uint16_t> children;
    for (int i = 0; i < card_child_count(card) && child_link_read(card, i, &kin); i++)
        children.push_back(kin.number);
    facts->relatives = children;
    facts->relatives.insert(facts->relatives.end(), facts->parents.begin(), facts->parents.end());
    facts->relatives.insert(facts->relatives.end(), facts->spouses.begin(), facts->spouses.end());
    facts->not_duplicates = not_duplicate_marks(card_comments(card), card->file->card_limit);
}

int duplicate_score(const DuplicateFacts& a, const DuplicateFacts& b, std::string* reasons) {
    reasons->clear();
    if (a.number == b.number) return 0;
    // Different sexes, a mark, or a link between the two: never one person.
    bool a_known = a.sex == SEX_MALE || a.sex == SEX_FEMALE,
         b_known = b.sex == SEX_MALE || b.sex == SEX_FEMALE;
    if (a_known && b_known && a.sex != b.sex) return 0;
    if (std::find(a.not_duplicates.begin(), a.not_duplicates.end(), b.number) != a.not_duplicates.end() ||
        std::find(b.not_duplicates.begin(), b.not_duplicates.end(), a.number) != b.not_duplicates.end())
        return 0;
    if (std::find(a.relatives.begin(), a.relatives.end(), b.number) != a.relatives.end()) return 0;

    int score = 0;
    if (a.surname.empty() || b.surname.empty()) return 0;
    if (a.surname == b.surname) {
        score += 25;
        add_reason(reasons, "same surname");
    } else if (dm_sounds_alike(a.sounds, b.sounds) || spelling_distance(a.surname, b.surname, 1) <= 1) {
        score += 20;
        add_reason(reasons, "surnames alike");
    } else {
        return 0;
    }
    std::string given_a = first_given(a.given), given_b = first_given(b.given);
    if (!given_a.empty() && given_a == given_b) {
        score += 25;
        add_reason(reasons, "same given name");
    } else if (!given_a.empty() && !given_b.empty() &&
               (spelling_distance(given_a, given_b, 2) <= 2 ||
                dm_sounds_alike(dm_soundex(given_a.c_str()), dm_soundex(given_b.c_str())))) {
        score += 18;
        add_reason(reasons, "given names alike");
    } else if (!given_a.empty() && !given_b.empty() && given_a[0] == given_b[0]) {
        score += 5;
        add_reason(reasons, "same initial");
    } else {
        return 0;
    }
    int born = year_points(a.birth_year, b.birth_year), died = year_points(a.death_year, b.death_year);
    if (born < 0 || died < 0) return 0;
    auto apart = [](const char* verb, int x, int y) {
        int years = std::abs(x - y);
        return std::string(verb) +
               (years == 0 ? " the same year"
                           : " " + std::to_string(years) + (years == 1 ? " year apart" : " years apart"));
    };
    if (born > 0) add_reason(reasons, apart("born", a.birth_year, b.birth_year));
    if (died > 0) add_reason(reasons, apart("died", a.death_year, b.death_year));
    score += born + died;
    if (shares(a.parents, b.parents)) {
        score += 20;
        add_reason(reasons, "same parents");
    }
    if (shares(a.spouses, b.spouses)) {
        score += 20;
        add_reason(reasons, "same spouse");
    }
    return std::min(score, 100);
}

std::vector<DuplicatePair> find_duplicates(const std::vector<DuplicateFacts>& cards,
                                           const std::vector<uint16_t>& only) {
    // Cards grouped by the sound codes of their surnames, and by the surname's
    // first two letters for names alike in spelling but not in sound.
    std::map<std::string, std::vector<size_t>> groups;
    for (size_t i = 0; i < cards.size(); i++) {
        for (const std::string& code : cards[i].sounds) groups["#" + code].push_back(i);
        groups["@" + cards[i].surname.substr(0, 2)].push_back(i);
    }
    // The best DUPLICATE_PAIR_LIMIT pairs are kept in a heap whose top is the
    // pair the list would show last, so that memory stays bounded however many
    // pairs a large file of few surnames makes. A pair met again in another
    // group scores the same: it is either kept already or no better than the
    // worst pair kept, which only gets better.
    auto shown_before = [](const DuplicatePair& p, const DuplicatePair& q) {
        if (p.score != q.score) return p.score > q.score;
        if (p.first != q.first) return p.first < q.first;
        return p.second < q.second;
    };
    std::vector<DuplicatePair> pairs;
    std::set<std::pair<uint16_t, uint16_t>> kept;
    for (const auto& [code, members] : groups) {
        for (size_t x = 0; x < members.size(); x++) {
            for (size_t y = x + 1; y < members.size(); y++) {
                const DuplicateFacts& a = cards[members[x]];
                const DuplicateFacts& b = cards[members[y]];
                if (!only.empty() && std::find(only.begin(), only.end(), a.number) == only.end() &&
                    std::find(only.begin(), only.end(), b.number) == only.end())
                    continue;
                std::pair<uint16_t, uint16_t> key{std::min(a.number, b.number), std::max(a.number, b.number)};
                if (kept.count(key) != 0) continue;
                std::string reasons;
                int score = duplicate_score(a, b, &reasons);
                if (score < DUPLICATE_MIN_SCORE) continue;
                DuplicatePair pair{key.first, key.second, score, reasons};
                if (pairs.size() < size_t(DUPLICATE_PAIR_LIMIT)) {
                    pairs.push_back(pair);
                    std::push_heap(pairs.begin(), pairs.end(), shown_before);
                    kept.insert(key);
                } else if (shown_before(pair, pairs.front())) {
                    std::pop_heap(pairs.begin(), pairs.end(), shown_before);
                    kept.erase({pairs.back().first, pairs.back().second});
                    pairs.back() = pair;
                    std::push_heap(pairs.begin(), pairs.end(), shown_before);
                    kept.insert(key);
                }
            }
        }
    }
    std::sort(pairs.begin(), pairs.end(), shown_before);
    return pairs;
}

std::vector<DuplicateFacts> duplicate_facts_of_file(FamilyFile& ff) {
    std::vector<DuplicateFacts> all;
    for (int number = 1; number <= ff.highest_number; number++) {
        CardSummary summary;
        if (card_summary(ff, number, &summary) != 1) continue;
        DeskEntry* entry = card_get(ff, number);
        if (entry == nullptr) continue;
        DuplicateFacts facts;
        duplicate_facts_from_card(&entry->card, &facts);
        all.push_back(std::move(facts));
    }
    return all;
}

} // namespace kinfolio
