// Finding cards by their events: a place text, a range of years and the kind
// of event. The card file is read once, record by record in file order: a
// card held in one record is looked at at once; the records of a card with
// expansion records are kept until the end, when its variable area is put
// together in chain order. A card on the desk is looked at as the desk holds
// it (its changes may not be filed yet).
#include "kinship/kinship.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <map>

namespace kinfolio {

namespace {

bool contains_text(const char* haystack, const std::string& needle) {
    if (needle.empty()) return true;
    size_t n = needle.size();
    for (const char* p = haystack; *p; p++) {
        size_t i = 0;
        while (i < n && p[i] && toupper(uint8_t(p[i])) == toupper(uint8_t(needle[i]))) i++;
        if (i == n) return true;
    }
    return false;
}

bool year_in_range(const EventQuery& query, uint32_t date) {
    if (query.from_year == 0 && query.to_year == 0) return true;
    int year = int(date >> 20);
    if (year == 0) return false;
    if (query.from_year && year < query.from_year) return false;
    if (query.to_year && year > query.to_year) return false;
    return true;
}

// One event's date and place against the query.
bool event_matches(const EventQuery& query, uint32_t date, const char* place) {
    return contains_text(place, query.place) && year_in_range(query, date);
}

// The comment lines that keep an event's whole place when the card's field
// holds only its start: "Birth place as given: Upper Millbrook, Avalon
// County", continued in lines that begin with two blanks.
struct KeptPlace {
    std::string event; // the event's word: "Birth", "Marriage", "Christening" ...
    std::string place;
};

std::vector<KeptPlace> kept_places(const char* comments) {
    static const char HEAD_END[] = " place as given: ";
    std::vector<KeptPlace> found;
    if (comments == nullptr) return found;
    std::vector<std::string> lines;
    for (const char* line = comments; *line;) {
        const char* end = strchr(line, '\n');
        lines.emplace_back(line, end ? size_t(end - line) : strlen(line));
        line += lines.back().size() + (end ? 1 : 0);
    }
    for (size_t i = 0; i < lines.size(); i++) {
        size_t at = lines[i].find(HEAD_END);
        if (at == std::string::npos || at == 0 || lines[i].find(':') < at) continue;
        KeptPlace kept{lines[i].substr(0, at), lines[i].substr(at + strlen(HEAD_END))};
        while (i + 1 < lines.size() && lines[i + 1].compare(0, 2, "  ") == 0)
            kept.place += lines[++i].substr(2);
        found.push_back(kept);
    }
    return found;
}

// The event of the file's table a kept line's word names: birth, death and
// marriage by their roles, the others by the first three letters of their
// label ("Chrstn" for "Christening"). -1 when none does.
int event_of_word(FamilyFile& ff, const std::string& word) {
    if (strcasecmp(word.c_str(), "Birth") == 0) return ff.birth_event;
    if (strcasecmp(word.c_str(), "Death") == 0) return ff.death_event;
    if (strcasecmp(word.c_str(), "Marriage") == 0) return ff.marriage_event;
    int n = event_count(&ff.event_table);
    for (int i = 0; i < n && i < EVENT_DEF_LIMIT; i++) {
        if (ff.event_table.defs[i].type == EVENT_TEXT || i == ff.birth_event || i == ff.death_event ||
            i == ff.marriage_event)
            continue;
        if (word.size() >= 3 && strncasecmp(ff.event_table.defs[i].label, word.c_str(), 3) == 0) return i;
    }
    return -1;
}

// The dates of event i on the card (a marriage has one in each spouse link).
std::vector<uint32_t> event_dates(FamilyFile& ff, const CardRecord* card, int i) {
    std::vector<uint32_t> dates;
    if (i < 0) return dates;
    if (i == ff.marriage_event) {
        SpouseLink link;
        for (int s = 0; s < card_spouse_count(card) && spouse_link_read(card, s, &link); s++)
            dates.push_back(link.marriage_date);
        return dates;
    }
    const uint8_t* data = event_data(card, i);
    if (data != nullptr) dates.push_back(card_le32(data));
    return dates;
}

// A kept whole place against the query, with the date of its event.
bool kept_places_match(FamilyFile& ff, const CardRecord* card, const EventQuery& query) {
    if (query.place.empty()) return false;
    for (const KeptPlace& kept : kept_places(card_comments(card))) {
        if (!contains_text(kept.place.c_str(), query.place)) continue;
        int event = event_of_word(ff, kept.event);
        if (query.event >= 0 && event != query.event) continue;
        if (query.from_year == 0 && query.to_year == 0) return true;
        for (uint32_t date : event_dates(ff, card, event))
            if (year_in_range(query, date)) return true;
    }
    return false;
}

} // namespace

bool card_matches_events(FamilyFile& ff, const CardRecord* card, const EventQuery& query) {
    int events = event_count(&ff.event_table);
    if (events > EVENT_DEF_LIMIT) events = EVENT_DEF_LIMIT;
    for (int i = 0; i < events; i++) {
        if (ff.event_table.defs[i].type == EVENT_TEXT) continue;
        if (query.event >= 0 && query.event != i) continue;
        if (i == ff.marriage_event) {
            SpouseLink link;
            for (int s = 0; s < card_spouse_count(card) && spouse_link_read(card, s, &link); s++) {
                char place[sizeof link.marriage_place + 1];
                memcpy(place, link.marriage_place, sizeof link.marriage_place);
                place[sizeof link.marriage_place] = 0;
                if (event_matches(query, link.marriage_date, place)) return true;
            }
            continue;
        }
        const uint8_t* data = event_data(card, i);
        if (data == nullptr) continue;
        char place[DATE_EVENT_SIZE - 4 + 1];
        memcpy(place, data + 4, DATE_EVENT_SIZE - 4);
        place[DATE_EVENT_SIZE - 4] = 0;
        if (event_matches(query, card_le32(data), place)) return true;
    }
    // A place kept whole in the comments counts as the place of its event.
    return kept_places_match(ff, card, query);
}

std::vector<uint16_t> find_cards_by_events(FamilyFile& ff, const EventQuery& query,
                                           const ScanProgress& progress, int* failed) {
    std::vector<uint16_t> found;
    *failed = 0;
    std::vector<uint8_t> record(CARD_RECORD_SIZE);
    std::map<int, std::vector<uint8_t>> kept; // records of cards with expansions, by number
    std::vector<int> pending;                 // main cards with expansions, in file order
    std::vector<uint8_t> matched(size_t(ff.highest_number > 0 ? ff.highest_number : 0) + 1, 0);
    for (int number = 1; number <= ff.highest_number; number++) {
        if (progress && (number % 256 == 0 || number == ff.highest_number))
            progress(number, ff.highest_number);
        DeskEntry* held = desk_find(ff, number);
        if (held != nullptr) {
            if (card_matches_events(ff, &held->card, query)) matched[size_t(number)] = 1;
            continue;
        }
        if (card_record_read(ff, number, record.data()) == nullptr) {
            (*failed)++;
            continue;
        }
        RecordKind kind = record_kind(record.data());
        if (kind == RECORD_DELETED) continue;
        if (kind == RECORD_EXPANSION) {
            kept[number] = record;
            continue;
        }
        if (card_le16(record.data() + CARD_NEXT_EXPANSION_AT) != 0) {
            kept[number] = record;
            pending.push_back(number);
            continue;
        }
        CardRecord card{record.data(), MAIN_AREA_SIZE, &ff};
        if (card_matches_events(ff, &card, query)) matched[size_t(number)] = 1;
    }
    // The cards of several records, put together from the records kept.
    std::vector<uint8_t> buffer;
    for (int number : pending) {
        const std::vector<uint8_t>& main = kept[number];
        buffer.assign(main.begin(), main.end());
        int next = card_le16(main.data() + CARD_NEXT_EXPANSION_AT);
        for (int links = 0; next != 0 && links < EXPANSION_LIMIT; links++) {
            auto part = kept.find(next);
            if (part == kept.end() || record_kind(part->second.data()) != RECORD_EXPANSION) break;
            buffer.insert(buffer.end(), part->second.begin() + EXPANSION_HEAD_SIZE, part->second.end());
            next = card_le16(part->second.data() + CARD_NEXT_EXPANSION_AT);
        }
        CardRecord card{buffer.data(), uint16_t(buffer.size() - CARD_HEAD_SIZE), &ff};
        if (card_matches_events(ff, &card, query)) matched[size_t(number)] = 1;
    }
    for (int number = 1; number < int(matched.size()); number++)
        if (matched[size_t(number)]) found.push_back(uint16_t(number));
    return found;
}

} // namespace kinfolio
