// Feeds arbitrary bytes to the kinship layer's readers of a card, as a damaged
// card file may hold one: the bytes are a card of exactly that size (a head
// and a variable area), read for the relationship walk, the duplicate facts,
// the event search (places, years, the whole places kept in the comments) and
// the "not a duplicate" marks, and every name goes through the sound codes.
// Nothing may read outside the card's buffer; every code has six digits and
// there are never more than DM_CODE_LIMIT of them.
//
// Input: the card's bytes (at least the 185-byte head; shorter input is
// padded with zeros).

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cards/cards.h"
#include "kinship/kinship.h"

using namespace kinfolio;

static void check_codes(const std::vector<std::string>& codes) {
    if (codes.size() > size_t(DM_CODE_LIMIT)) __builtin_trap();
    for (const std::string& code : codes)
        if (code.size() != 6 || code.find_first_not_of("0123456789") != std::string::npos) __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FamilyFile family; // the default event table and its layout
    if (size > 65535) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    if (bytes.size() < size_t(CARD_HEAD_SIZE)) bytes.resize(CARD_HEAD_SIZE, 0);
    CardRecord card{bytes.data(), uint16_t(bytes.size() - CARD_HEAD_SIZE), &family};

    KinPerson person;
    kin_person_from_card(&card, &person);
    kin_display_name(&person, true);
    DuplicateFacts facts;
    duplicate_facts_from_card(&card, &facts);
    check_codes(facts.sounds);
    std::string reasons;
    duplicate_score(facts, facts, &reasons);
    for (int i = 0; i < card_name_count(&card); i++) {
        const char* name = card_name(&card, i);
        if (name == nullptr) continue;
        std::vector<std::string> codes = dm_soundex(name);
        check_codes(codes);
        if (!codes.empty() && !dm_may_sound_alike(codes, name)) __builtin_trap();
    }
    const EventQuery queries[] = {{"a", 0, 0, -1}, {"", 1800, 1900, -1}, {"e", 1850, 0, family.birth_event}};
    for (const EventQuery& query : queries) card_matches_events(family, &card, query);
    const char* comments = card_comments(&card);
    if (comments != nullptr) {
        not_duplicate_marks(comments, family.card_limit);
        std::string marked = comments_with_not_duplicate(comments, 12);
        bool found = false;
        for (uint16_t mark : not_duplicate_marks(marked.c_str(), family.card_limit)) found = found || mark == 12;
        if (!found) __builtin_trap();
    }
    return 0;
}
