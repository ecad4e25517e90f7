// Cards built by hand for the card tests: the bytes are placed at the offsets
// the record layout gives, never through the functions under test.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cards/cards.h"
#include "form/form.h"
#include "support/harness.h"

using namespace kinfolio;

// A card over a buffer of exactly 185 + capacity bytes, so that the address
// sanitizer catches any access past it, following the event layout of `file`
// (the program's family file unless a test names another).
struct HandCard {
    std::vector<uint8_t> bytes;
    CardRecord card;

    explicit HandCard(int capacity = MAIN_AREA_SIZE, FamilyFile* file = &session().family)
        : bytes(size_t(CARD_HEAD_SIZE + capacity), 0) {
        card.bytes = bytes.data();
        card.capacity = uint16_t(capacity);
        card.file = file;
    }
    uint8_t* area() { return bytes.data() + CARD_HEAD_SIZE; }
    void put16(int at, uint16_t v) {
        bytes[size_t(at)] = uint8_t(v);
        bytes[size_t(at) + 1] = uint8_t(v >> 8);
    }
    void put32(int at, uint32_t v) {
        for (int i = 0; i < 4; i++) bytes[size_t(at + i)] = uint8_t(v >> (8 * i));
    }
    // Names block from texts (each gets its zero); sets names_length (byte 6).
    void names(const std::vector<std::string>& list) {
        size_t at = 0;
        for (const std::string& name : list) {
            memcpy(area() + at, name.data(), name.size());
            at += name.size() + 1;
        }
        bytes[6] = uint8_t(at);
    }
    void counts(int spouses, int parents, int children) {
        bytes[180] = uint8_t(spouses);
        bytes[181] = uint8_t(parents);
        bytes[182] = uint8_t(children);
    }
};
