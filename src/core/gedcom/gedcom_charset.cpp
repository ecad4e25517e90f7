// Character sets: the bytes of a GEDCOM file to UTF-8 (byte order marks,
// UTF-16, ANSEL with its combining marks before the letter, Windows-1252,
// ASCII and the IBM PC code pages), and UTF-8 to the card's code page 437,
// where a letter the code page lacks is written as its base letter.
#include "gedcom/gedcom.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace kinfolio {

// Turns the bytes of a GEDCOM file into UTF-8, and UTF-8 into the card's code page 437 and back. A
// GedcomDecoder is first given the head of the file in begin, which settles the character set from
// a byte order mark, zero bytes, the header's CHAR line or a UTF-8 check, in that order. Then
// decode takes the file chunk by chunk from its first byte, carrying cut characters, waiting marks
// and the line count from one call to the next. Text on its way to a card goes through
// utf8_to_cp437, which joins letters with their marks and counts what it could not keep.
constexpr uint32_t REPLACEMENT = 0xFFFD;

// Appends code point cp as UTF-8.
static void append_utf8(uint32_t cp, std::string* out) {
    // The length follows from the size of cp: U+00E9 gives C3 A9 and U+20AC gives E2 82 AC.
    // Nothing is checked here, so halves of surrogate pairs must be replaced by the caller
    // beforehand.
    if (cp < 0x80) {
        out->push_back(char(cp));
    } else if (cp < 0x800) {
        out->push_back(char(0xC0 | (cp >> 6)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(char(0xE0 | (cp >> 12)));
        out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (cp >> 18)));
        out->push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    }
}

// The code point at text[*at] (moving *at past it); a malformed sequence
// gives REPLACEMENT and moves one byte.
static uint32_t next_utf8(const std::string& text, size_t* at) {
    // The caller must have *at below text.size(), since the first byte is read without a test.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text.data()) + *at;
    size_t left = text.size() - *at;
    uint8_t b = p[0];
    // need is the number of bytes that should follow the lead byte; -1 marks a byte that can't
    // begin a character, such as a stray continuation byte.
    int need = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (need < 0 || size_t(need) + 1 > left) {
        (*at)++;
        return need == 0 ? b : REPLACEMENT;
    }
    // The lead byte keeps only its payload bits, and each byte after it adds six. For C3 A9 that
    // is 3, then (3 << 6) | 0x29 = 0xE9.
    uint32_t cp = need == 0 ? b : need == 1 ? (b & 0x1F) : need == 2 ? (b & 0x0F) : (b & 0x07);
    for (int i = 1; i <= need; i++) {
        // Moving on by a single byte lets a good character that begins inside the broken sequence
        // still be read: in C3 41 the 41 comes out as "A" on the next call.
        if ((p[i] & 0xC0) != 0x80) {
            (*at)++;
            return REPLACEMENT;
        }
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // The lowest code point that needs each length. A smaller value was written longer than it
    // should be, as C0 80 for zero, and is refused below.
    static const uint32_t LOWEST[4] = {0, 0x80, 0x800, 0x10000};
    *at += size_t(need) + 1;
    // By now *at is past the whole sequence, so an overlong form, a surrogate or a value above
    // 0x10FFFF gives one REPLACEMENT and not one for each byte.
    if (cp < LOWEST[need] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return REPLACEMENT;
    return cp;
}

// U+FFFD may also stand in the text as a real character, so a REPLACEMENT counts as an error only
// when the bytes read were not its own encoding, EF BF BD. Empty text is valid.
static bool valid_utf8(const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        size_t was = at;
        if (next_utf8(text, &at) == REPLACEMENT &&
            !(at - was == 3 && text.compare(was, 3, "\xEF\xBF\xBD") == 0))
            return false;
    }
    return true;
}

// Windows-1252 0x80..0x9F (0xA0..0xFF are ISO-8859-1).
static const uint16_t WINDOWS_1252[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// IBM code page 850 0x80..0xFF (the other IBM PC code page files carry).
static const uint16_t CP850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// ANSEL 0xA1..0xC8, the spacing letters and signs (0 = not defined).
static const uint16_t ANSEL_SPACING[40] = {
    0x0141, 0x00D8, 0x0110, 0x00DE, 0x00C6, 0x0152, 0x02B9, 0x00B7, 0x266D, 0x00AE, // A1..AA
    0x00B1, 0x01A0, 0x01AF, 0x02BC, 0,      0x02BB, 0x0142, 0x00F8, 0x0111, 0x00FE, // AB..B4
    0x00E6, 0x0153, 0x02BA, 0x0131, 0x00A3, 0x00F0, 0,      0x01A1, 0x01B0, 0x25A1, // B5..BE
    0x25A0, 0x00B0, 0x2113, 0x2117, 0x00A9, 0x266F, 0x00BF, 0x00A1, 0x00DF, 0x20AC, // BF..C8
};

// ANSEL 0xE0..0xFE, the combining marks, which stand before their letter.
static const uint16_t ANSEL_COMBINING[31] = {
    0x0309, 0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0306, 0x0307, // E0..E7
    0x0308, 0x030C, 0x030A, 0xFE20, 0xFE21, 0x0315, 0x030B, 0x0310, // E8..EF
    0x0327, 0x0328, 0x0323, 0x0324, 0x0325, 0x0333, 0x0332, 0x0326, // F0..F7
    0x031C, 0x032E, 0xFE22, 0xFE23, 0,      0,      0x0313,         // F8..FE
};

// A letter and one combining mark, and the letter they make.
struct Composition {
    // An ASCII letter; compose turns away any base of 0x80 or more before it searches.
    char base;
    uint16_t mark;
    uint16_t letter;
};
// Read in two directions: compose goes from letter and mark to the joined letter, base_letter from
// the joined letter back to its base. An entry added here therefore changes both, and in each
// search the first match wins.
static const Composition COMPOSITIONS[] = {
    {'A', 0x0300, 0x00C0}, {'A', 0x0301, 0x00C1}, {'A', 0x0302, 0x00C2}, {'A', 0x0303, 0x00C3},
    {'A', 0x0304, 0x0100}, {'A', 0x0306, 0x0102}, {'A', 0x0307, 0x0226}, {'A', 0x0308, 0x00C4},
    {'A', 0x0309, 0x1EA2}, {'A', 0x030A, 0x00C5}, {'A', 0x030C, 0x01CD}, {'A', 0x030F, 0x0200},
    {'A', 0x0311, 0x0202}, {'A', 0x0323, 0x1EA0}, {'A', 0x0325, 0x1E00}, {'A', 0x0328, 0x0104},
    {'B', 0x0307, 0x1E02}, {'B', 0x0323, 0x1E04}, {'B', 0x0331, 0x1E06}, {'C', 0x0301, 0x0106},
    {'C', 0x0302, 0x0108}, {'C', 0x0307, 0x010A}, {'C', 0x030C, 0x010C}, {'C', 0x0327, 0x00C7},
    {'D', 0x0307, 0x1E0A}, {'D', 0x030C, 0x010E}, {'D', 0x0323, 0x1E0C}, {'D', 0x0327, 0x1E10},
    {'D', 0x032D, 0x1E12}, {'D', 0x0331, 0x1E0E}, {'E', 0x0300, 0x00C8}, {'E', 0x0301, 0x00C9},
    {'E', 0x0302, 0x00CA}, {'E', 0x0303, 0x1EBC}, {'E', 0x0304, 0x0112}, {'E', 0x0306, 0x0114},
    {'E', 0x0307, 0x0116}, {'E', 0x0308, 0x00CB}, {'E', 0x0309, 0x1EBA}, {'E', 0x030C, 0x011A},
    {'E', 0x030F, 0x0204}, {'E', 0x0311, 0x0206}, {'E', 0x0323, 0x1EB8}, {'E', 0x0327, 0x0228},
    {'E', 0x0328, 0x0118}, {'E', 0x032D, 0x1E18}, {'E', 0x0330, 0x1E1A}, {'F', 0x0307, 0x1E1E},
    {'G', 0x0301, 0x01F4}, {'G', 0x0302, 0x011C}, {'G', 0x0304, 0x1E20}, {'G', 0x0306, 0x011E},
    {'G', 0x0307, 0x0120}, {'G', 0x030C, 0x01E6}, {'G', 0x0327, 0x0122}, {'H', 0x0302, 0x0124},
    {'H', 0x0307, 0x1E22}, {'H', 0x0308, 0x1E26}, {'H', 0x030C, 0x021E}, {'H', 0x0323, 0x1E24},
    {'H', 0x0327, 0x1E28}, {'H', 0x032E, 0x1E2A}, {'I', 0x0300, 0x00CC}, {'I', 0x0301, 0x00CD},
    {'I', 0x0302, 0x00CE}, {'I', 0x0303, 0x0128}, {'I', 0x0304, 0x012A}, {'I', 0x0306, 0x012C},
    {'I', 0x0307, 0x0130}, {'I', 0x0308, 0x00CF}, {'I', 0x0309, 0x1EC8}, {'I', 0x030C, 0x01CF},
    {'I', 0x030F, 0x0208}, {'I', 0x0311, 0x020A}, {'I', 0x0323, 0x1ECA}, {'I', 0x0328, 0x012E},
    {'I', 0x0330, 0x1E2C}, {'J', 0x0302, 0x0134}, {'K', 0x0301, 0x1E30}, {'K', 0x030C, 0x01E8},
    {'K', 0x0323, 0x1E32}, {'K', 0x0327, 0x0136}, {'K', 0x0331, 0x1E34}, {'L', 0x0301, 0x0139},
    {'L', 0x030C, 0x013D}, {'L', 0x0323, 0x1E36}, {'L', 0x0327, 0x013B}, {'L', 0x032D, 0x1E3C},
    {'L', 0x0331, 0x1E3A}, {'M', 0x0301, 0x1E3E}, {'M', 0x0307, 0x1E40}, {'M', 0x0323, 0x1E42},
    {'N', 0x0300, 0x01F8}, {'N', 0x0301, 0x0143}, {'N', 0x0303, 0x00D1}, {'N', 0x0307, 0x1E44},
    {'N', 0x030C, 0x0147}, {'N', 0x0323, 0x1E46}, {'N', 0x0327, 0x0145}, {'N', 0x032D, 0x1E4A},
    {'N', 0x0331, 0x1E48}, {'O', 0x0300, 0x00D2}, {'O', 0x0301, 0x00D3}, {'O', 0x0302, 0x00D4},
    {'O', 0x0303, 0x00D5}, {'O', 0x0304, 0x014C}, {'O', 0x0306, 0x014E}, {'O', 0x0307, 0x022E},
    {'O', 0x0308, 0x00D6}, {'O', 0x0309, 0x1ECE}, {'O', 0x030B, 0x0150}, {'O', 0x030C, 0x01D1},
    {'O', 0x030F, 0x020C}, {'O', 0x0311, 0x020E}, {'O', 0x031B, 0x01A0}, {'O', 0x0323, 0x1ECC},
    {'O', 0x0328, 0x01EA}, {'P', 0x0301, 0x1E54}, {'P', 0x0307, 0x1E56}, {'R', 0x0301, 0x0154},
    {'R', 0x0307, 0x1E58}, {'R', 0x030C, 0x0158}, {'R', 0x030F, 0x0210}, {'R', 0x0311, 0x0212},
    {'R', 0x0323, 0x1E5A}, {'R', 0x0327, 0x0156}, {'R', 0x0331, 0x1E5E}, {'S', 0x0301, 0x015A},
    {'S', 0x0302, 0x015C}, {'S', 0x0307, 0x1E60}, {'S', 0x030C, 0x0160}, {'S', 0x0323, 0x1E62},
    {'S', 0x0326, 0x0218}, {'S', 0x0327, 0x015E}, {'T', 0x0307, 0x1E6A}, {'T', 0x030C, 0x0164},
    {'T', 0x0323, 0x1E6C}, {'T', 0x0326, 0x021A}, {'T', 0x0327, 0x0162}, {'T', 0x032D, 0x1E70},
    {'T', 0x0331, 0x1E6E}, {'U', 0x0300, 0x00D9}, {'U', 0x0301, 0x00DA}, {'U', 0x0302, 0x00DB},
    {'U', 0x0303, 0x0168}, {'U', 0x0304, 0x016A}, {'U', 0x0306, 0x016C}, {'U', 0x0308, 0x00DC},
    {'U', 0x0309, 0x1EE6}, {'U', 0x030A, 0x016E}, {'U', 0x030B, 0x0170}, {'U', 0x030C, 0x01D3},
    {'U', 0x030F, 0x0214}, {'U', 0x0311, 0x0216}, {'U', 0x031B, 0x01AF}, {'U', 0x0323, 0x1EE4},
    {'U', 0x0324, 0x1E72}, {'U', 0x0328, 0x0172}, {'U', 0x032D, 0x1E76}, {'U', 0x0330, 0x1E74},
    {'V', 0x0303, 0x1E7C}, {'V', 0x0323, 0x1E7E}, {'W', 0x0300, 0x1E80}, {'W', 0x0301, 0x1E82},
    {'W', 0x0302, 0x0174}, {'W', 0x0307, 0x1E86}, {'W', 0x0308, 0x1E84}, {'W', 0x0323, 0x1E88},
    {'X', 0x0307, 0x1E8A}, {'X', 0x0308, 0x1E8C}, {'Y', 0x0300, 0x1EF2}, {'Y', 0x0301, 0x00DD},
    {'Y', 0x0302, 0x0176}, {'Y', 0x0303, 0x1EF8}, {'Y', 0x0304, 0x0232}, {'Y', 0x0307, 0x1E8E},
    {'Y', 0x0308, 0x0178}, {'Y', 0x0309, 0x1EF6}, {'Y', 0x0323, 0x1EF4}, {'Z', 0x0301, 0x0179},
    {'Z', 0x0302, 0x1E90}, {'Z', 0x0307, 0x017B}, {'Z', 0x030C, 0x017D}, {'Z', 0x0323, 0x1E92},
    {'Z', 0x0331, 0x1E94}, {'a', 0x0300, 0x00E0}, {'a', 0x0301, 0x00E1}, {'a', 0x0302, 0x00E2},
    {'a', 0x0303, 0x00E3}, {'a', 0x0304, 0x0101}, {'a', 0x0306, 0x0103}, {'a', 0x0307, 0x0227},
    {'a', 0x0308, 0x00E4}, {'a', 0x0309, 0x1EA3}, {'a', 0x030A, 0x00E5}, {'a', 0x030C, 0x01CE},
    {'a', 0x030F, 0x0201}, {'a', 0x0311, 0x0203}, {'a', 0x0323, 0x1EA1}, {'a', 0x0325, 0x1E01},
    {'a', 0x0328, 0x0105}, {'b', 0x0307, 0x1E03}, {'b', 0x0323, 0x1E05}, {'b', 0x0331, 0x1E07},
    {'c', 0x0301, 0x0107}, {'c', 0x0302, 0x0109}, {'c', 0x0307, 0x010B}, {'c', 0x030C, 0x010D},
    {'c', 0x0327, 0x00E7}, {'d', 0x0307, 0x1E0B}, {'d', 0x030C, 0x010F}, {'d', 0x0323, 0x1E0D},
    {'d', 0x0327, 0x1E11}, {'d', 0x032D, 0x1E13}, {'d', 0x0331, 0x1E0F}, {'e', 0x0300, 0x00E8},
    {'e', 0x0301, 0x00E9}, {'e', 0x0302, 0x00EA}, {'e', 0x0303, 0x1EBD}, {'e', 0x0304, 0x0113},
    {'e', 0x0306, 0x0115}, {'e', 0x0307, 0x0117}, {'e', 0x0308, 0x00EB}, {'e', 0x0309, 0x1EBB},
    {'e', 0x030C, 0x011B}, {'e', 0x030F, 0x0205}, {'e', 0x0311, 0x0207}, {'e', 0x0323, 0x1EB9},
    {'e', 0x0327, 0x0229}, {'e', 0x0328, 0x0119}, {'e', 0x032D, 0x1E19}, {'e', 0x0330, 0x1E1B},
    {'f', 0x0307, 0x1E1F}, {'g', 0x0301, 0x01F5}, {'g', 0x0302, 0x011D}, {'g', 0x0304, 0x1E21},
    {'g', 0x0306, 0x011F}, {'g', 0x0307, 0x0121}, {'g', 0x030C, 0x01E7}, {'g', 0x0327, 0x0123},
    {'h', 0x0302, 0x0125}, {'h', 0x0307, 0x1E23}, {'h', 0x0308, 0x1E27}, {'h', 0x030C, 0x021F},
    {'h', 0x0323, 0x1E25}, {'h', 0x0327, 0x1E29}, {'h', 0x032E, 0x1E2B}, {'h', 0x0331, 0x1E96},
    {'i', 0x0300, 0x00EC}, {'i', 0x0301, 0x00ED}, {'i', 0x0302, 0x00EE}, {'i', 0x0303, 0x0129},
    {'i', 0x0304, 0x012B}, {'i', 0x0306, 0x012D}, {'i', 0x0308, 0x00EF}, {'i', 0x0309, 0x1EC9},
    {'i', 0x030C, 0x01D0}, {'i', 0x030F, 0x0209}, {'i', 0x0311, 0x020B}, {'i', 0x0323, 0x1ECB},
    {'i', 0x0328, 0x012F}, {'i', 0x0330, 0x1E2D}, {'j', 0x0302, 0x0135}, {'j', 0x030C, 0x01F0},
    {'k', 0x0301, 0x1E31}, {'k', 0x030C, 0x01E9}, {'k', 0x0323, 0x1E33}, {'k', 0x0327, 0x0137},
    {'k', 0x0331, 0x1E35}, {'l', 0x0301, 0x013A}, {'l', 0x030C, 0x013E}, {'l', 0x0323, 0x1E37},
    {'l', 0x0327, 0x013C}, {'l', 0x032D, 0x1E3D}, {'l', 0x0331, 0x1E3B}, {'m', 0x0301, 0x1E3F},
    {'m', 0x0307, 0x1E41}, {'m', 0x0323, 0x1E43}, {'n', 0x0300, 0x01F9}, {'n', 0x0301, 0x0144},
    {'n', 0x0303, 0x00F1}, {'n', 0x0307, 0x1E45}, {'n', 0x030C, 0x0148}, {'n', 0x0323, 0x1E47},
    {'n', 0x0327, 0x0146}, {'n', 0x032D, 0x1E4B}, {'n', 0x0331, 0x1E49}, {'o', 0x0300, 0x00F2},
    {'o', 0x0301, 0x00F3}, {'o', 0x0302, 0x00F4}, {'o', 0x0303, 0x00F5}, {'o', 0x0304, 0x014D},
    {'o', 0x0306, 0x014F}, {'o', 0x0307, 0x022F}, {'o', 0x0308, 0x00F6}, {'o', 0x0309, 0x1ECF},
    {'o', 0x030B, 0x0151}, {'o', 0x030C, 0x01D2}, {'o', 0x030F, 0x020D}, {'o', 0x0311, 0x020F},
    {'o', 0x031B, 0x01A1}, {'o', 0x0323, 0x1ECD}, {'o', 0x0328, 0x01EB}, {'p', 0x0301, 0x1E55},
    {'p', 0x0307, 0x1E57}, {'r', 0x0301, 0x0155}, {'r', 0x0307, 0x1E59}, {'r', 0x030C, 0x0159},
    {'r', 0x030F, 0x0211}, {'r', 0x0311, 0x0213}, {'r', 0x0323, 0x1E5B}, {'r', 0x0327, 0x0157},
    {'r', 0x0331, 0x1E5F}, {'s', 0x0301, 0x015B}, {'s', 0x0302, 0x015D}, {'s', 0x0307, 0x1E61},
    {'s', 0x030C, 0x0161}, {'s', 0x0323, 0x1E63}, {'s', 0x0326, 0x0219}, {'s', 0x0327, 0x015F},
    {'t', 0x0307, 0x1E6B}, {'t', 0x0308, 0x1E97}, {'t', 0x030C, 0x0165}, {'t', 0x0323, 0x1E6D},
    {'t', 0x0326, 0x021B}, {'t', 0x0327, 0x0163}, {'t', 0x032D, 0x1E71}, {'t', 0x0331, 0x1E6F},
    {'u', 0x0300, 0x00F9}, {'u', 0x0301, 0x00FA}, {'u', 0x0302, 0x00FB}, {'u', 0x0303, 0x0169},
    {'u', 0x0304, 0x016B}, {'u', 0x0306, 0x016D}, {'u', 0x0308, 0x00FC}, {'u', 0x0309, 0x1EE7},
    {'u', 0x030A, 0x016F}, {'u', 0x030B, 0x0171}, {'u', 0x030C, 0x01D4}, {'u', 0x030F, 0x0215},
    {'u', 0x0311, 0x0217}, {'u', 0x031B, 0x01B0}, {'u', 0x0323, 0x1EE5}, {'u', 0x0324, 0x1E73},
    {'u', 0x0328, 0x0173}, {'u', 0x032D, 0x1E77}, {'u', 0x0330, 0x1E75}, {'v', 0x0303, 0x1E7D},
    {'v', 0x0323, 0x1E7F}, {'w', 0x0300, 0x1E81}, {'w', 0x0301, 0x1E83}, {'w', 0x0302, 0x0175},
    {'w', 0x0307, 0x1E87}, {'w', 0x0308, 0x1E85}, {'w', 0x030A, 0x1E98}, {'w', 0x0323, 0x1E89},
    {'x', 0x0307, 0x1E8B}, {'x', 0x0308, 0x1E8D}, {'y', 0x0300, 0x1EF3}, {'y', 0x0301, 0x00FD},
    {'y', 0x0302, 0x0177}, {'y', 0x0303, 0x1EF9}, {'y', 0x0304, 0x0233}, {'y', 0x0307, 0x1E8F},
    {'y', 0x0308, 0x00FF}, {'y', 0x0309, 0x1EF7}, {'y', 0x030A, 0x1E99}, {'y', 0x0323, 0x1EF5},
    {'z', 0x0301, 0x017A}, {'z', 0x0302, 0x1E91}, {'z', 0x0307, 0x017C}, {'z', 0x030C, 0x017E},
    {'z', 0x0323, 0x1E93}, {'z', 0x0331, 0x1E95},
};

// Letters that carry their mark in their shape, and their base letter.
struct BaseLetter {
    uint16_t letter;
    char base;
};
// Searched only after COMPOSITIONS, so a letter found in both, such as 0x0160, gets its base from
// there.
static const BaseLetter BASE_LETTERS[] = {
    {0x00D8, 'O'}, {0x00F8, 'o'}, {0x0141, 'L'}, {0x0142, 'l'}, {0x0110, 'D'}, {0x0111, 'd'},
    {0x00D0, 'D'}, {0x00F0, 'd'}, {0x00DE, 'T'}, {0x00FE, 't'}, {0x0152, 'O'}, {0x0153, 'o'},
    {0x0131, 'i'}, {0x0126, 'H'}, {0x0127, 'h'}, {0x0138, 'k'}, {0x0149, 'n'}, {0x014A, 'N'},
    {0x014B, 'n'}, {0x017F, 's'}, {0x0166, 'T'}, {0x0167, 't'}, {0x013F, 'L'}, {0x0140, 'l'},
    {0x0132, 'I'}, {0x0133, 'i'}, {0x01A0, 'O'}, {0x01A1, 'o'}, {0x01AF, 'U'}, {0x01B0, 'u'},
    {0x0192, 'f'}, {0x0160, 'S'}, {0x0161, 's'}, {0x017D, 'Z'}, {0x017E, 'z'}, {0x0178, 'Y'},
};

// Signs without a place in code page 437, and what stands for them.
struct SignStandIn {
    uint16_t sign;
    // Room for three characters and the closing zero, which "EUR" and "(c)" fill.
    char text[4];
};
// The last resort of utf8_to_cp437, tried for signs that have neither a byte in the code page nor
// a base letter.
static constexpr SignStandIn SIGN_STAND_INS[] = {
    {0x2018, "'"},   {0x2019, "'"},   {0x201A, ","},   {0x201C, "\""},  {0x201D, "\""}, {0x201E, "\""},
    {0x2013, "-"},   {0x2014, "-"},   {0x2026, "..."}, {0x2022, "*"},   {0x2039, "<"},  {0x203A, ">"},
    {0x02B9, "'"},   {0x02BA, "\""},  {0x02BC, "'"},   {0x02BB, "'"},   {0x02C6, "^"},  {0x02DC, "~"},
    {0x00A9, "(c)"}, {0x00AE, "(R)"}, {0x2122, "TM"},  {0x20AC, "EUR"}, {0x00B7, "."},
};

// The second range takes in the half marks of ANSEL_COMBINING, so every mark the ANSEL decoder
// writes is known as one when the text is later put into code page 437.
static bool is_combining(uint32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0xFE20 && cp <= 0xFE23);
}

// Gives 0 when the pair makes no letter in the table. As a joined letter is above 0x7F, it can't
// take a second mark here.
static uint32_t compose(uint32_t base, uint32_t mark) {
    if (base >= 0x80) return 0;
    for (const Composition& c : COMPOSITIONS)
        if (uint32_t(uint8_t(c.base)) == base && c.mark == mark) return c.letter;
    return 0;
}

// The base letter of a letter with a mark, or 0.
static char base_letter(uint32_t cp) {
    // The table of pairs is used backwards: 0x00C0 is found with the base 'A', whatever its mark.
    for (const Composition& c : COMPOSITIONS)
        if (c.letter == cp) return c.base;
    for (const BaseLetter& b : BASE_LETTERS)
        if (b.letter == cp) return b.base;
    return 0;
}

// The byte of code page 437 for a code point, -1 when it has none. Control
// glyphs do not count: the card's texts hold no control bytes.
static int cp437_byte(uint32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return int(cp);
    // DEL and 0x80 to 0x9F are turned away before the lookup.
    if (cp < 0xA0) return -1;
    int ch = cp437_from_unicode(cp);
    // Any answer below 0x80 counts as none, which covers the glyphs that share their numbers with
    // control bytes. ASCII has already been answered above.
    if (ch < 0x80) return -1;
    return ch;
}

std::string utf8_to_cp437(const std::string& text, int* replaced) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        uint32_t cp = next_utf8(text, &at);
        // Line feeds and tabs are handled before the marks are looked for and before control
        // characters are dropped, or the line breaks of a comment would be lost.
        if (cp == '\n' || cp == '\t') {
            out.push_back(cp == '\t' ? ' ' : '\n');
            continue;
        }
        // The marks that follow: the first may make one letter with it.
        int lost_marks = 0;
        bool first_mark = true;
        while (at < text.size()) {
            // Read ahead on a copy of the position, so that a character that is no mark stays in
            // place for the next turn of the outer loop.
            size_t peek = at;
            uint32_t mark = next_utf8(text, &peek);
            if (!is_combining(mark)) break;
            at = peek;
            // Only the first mark is tried. A later one can't join either, since compose takes
            // only an ASCII base, and is counted as lost.
            uint32_t made = first_mark ? compose(cp, mark) : 0;
            if (made != 0)
                cp = made;
            else
                lost_marks++;
            first_mark = false;
        }
        // Several lost marks on one letter count once. The letter itself may add another below if
        // the code page lacks it.
        if (lost_marks > 0) ++*replaced;
        if (is_combining(cp)) { // a mark with no letter before it
            ++*replaced;
            continue;
        }
        // This comes before the base letter is looked up, so that a letter the code page does have
        // keeps its mark.
        int ch = cp437_byte(cp);
        if (ch >= 0) {
            out.push_back(char(ch));
            continue;
        }
        // Dropped without being counted. A carriage return goes this way, so CR LF leaves only the
        // line feed.
        if (cp < 0x20 || cp == 0x7F) continue; // control characters are dropped
        ++*replaced;
        char base = base_letter(cp);
        if (base != 0) {
            out.push_back(base);
            continue;
        }
        // What neither table knows is written as "?", REPLACEMENT included; this is where bytes
        // that could not be decoded get the "?" that the report speaks of.
        const char* stand_in = "?";
        for (const SignStandIn& s : SIGN_STAND_INS)
            if (s.sign == cp) stand_in = s.text;
        out += stand_in;
    }
    return out;
}

std::string cp437_to_utf8(const std::string& text) {
    std::string out;
    // Only a first guess at the size: bytes from 0x80 up take more than one byte in UTF-8, and the
    // string grows if there are many.
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        uint8_t ch = uint8_t(c);
        // Bytes below 0x80 are copied unchanged, control bytes included; only the upper half goes
        // through the code page.
        if (ch < 0x80)
            out.push_back(c);
        else
            cp437_append_utf8(ch, &out);
    }
    return out;
}

const char* charset_name(GedcomCharset charset) {
    switch (charset) {
        case CHARSET_UTF8: return "UTF-8";
        case CHARSET_UTF16LE: return "UTF-16 (little-endian)";
        case CHARSET_UTF16BE: return "UTF-16 (big-endian)";
        case CHARSET_ANSEL: return "ANSEL";
        case CHARSET_WINDOWS1252: return "Windows-1252";
        case CHARSET_ASCII: return "ASCII";
        case CHARSET_CP437: return "IBM PC code page 437";
    }
    return "?";
}

// The value of the header's CHAR line (upper case, blanks dropped), read from
// bytes that are ASCII wherever the header is; "" when none comes before the
// first record after HEAD.
static std::string header_char_value(const std::string& bytes) {
    // Only the first 65536 bytes are searched, so a file without line breaks or without a CHAR
    // line doesn't cost a full scan.
    size_t at = 0;
    int records = 0;
    while (at < bytes.size() && at < 65536) {
        // Either CR or LF ends a line. With CR LF the LF is left as the start of an empty line,
        // which the blank test below skips.
        size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        at = end + 1;
        size_t p = line.find_first_not_of(" \t");
        if (p == std::string::npos) continue;
        // The first line of level 0 is HEAD itself; the second one begins another record and ends
        // the header.
        if (line[p] == '0' && ++records > 1) break;
        if (line[p] != '1') continue;
        p = line.find_first_not_of(" \t", p + 1);
        if (p == std::string::npos || line.compare(p, 4, "CHAR") != 0) continue;
        std::string value;
        // "1 CHAR Windows-1252" gives "WINDOWS-1252", the spelling charset_of compares with. A
        // CHAR line with nothing after it gives "", the same as no line at all.
        for (size_t i = p + 4; i < line.size(); i++)
            if (line[i] != ' ' && line[i] != '\t') value.push_back(char(toupper(uint8_t(line[i]))));
        return value;
    }
    return "";
}

// The set a CHAR value names; `utf8` tells whether the bytes are UTF-8, for a
// file that names none.
static GedcomCharset charset_of(const std::string& value, bool utf8, bool* named) {
    *named = true;
    // The comparisons are exact, so the value must come in upper case and without blanks, as
    // header_char_value returns it.
    if (value == "ANSEL") return CHARSET_ANSEL;
    if (value == "UTF-8" || value == "UTF8") return CHARSET_UTF8;
    if (value == "ASCII" || value == "US-ASCII") return CHARSET_ASCII;
    // ISO-8859-1 and Windows-1252 agree from 0xA0 up, so one set serves both names.
    if (value == "ANSI" || value == "WINDOWS-1252" || value == "CP1252" || value == "ISO-8859-1" ||
        value == "ISO8859-1" || value == "LATIN1" || value == "WINDOWS")
        return CHARSET_WINDOWS1252;
    // Every value beginning with IBM is taken as an IBM PC set. CHARSET_CP437 stands for code page
    // 850 too; decode looks at the header value again to choose between the two.
    if (value.compare(0, 3, "IBM") == 0 || value == "CP437" || value == "CP850" || value == "MSDOS" ||
        value == "DOS")
        return CHARSET_CP437;
    *named = value.empty();
    // *named is false only for a value that is present but unknown. A file that names nothing is
    // no cause for a report, and in both cases the UTF-8 check decides.
    return utf8 ? CHARSET_UTF8 : CHARSET_WINDOWS1252;
}

// The bytes a UTF-8 character beginning with b takes after it (0 for any
// byte that begins none of more than one byte).
static size_t utf8_more(uint8_t b) {
    return (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
}

// Where the last character of text[0, n) begins when the text cuts it short
// (a lead byte whose sequence goes past the end), else n.
static size_t utf8_cut_at(const char* p, size_t n) {
    // Three bytes back are enough, because the longest character has four bytes and a cut one at
    // most three of them. E2 82 at the end: the lead byte is 2 back and wants 2 more, so the cut
    // is at n - 2. With E2 82 AC it is 3 back and wants only 2, so the text is whole.
    for (size_t back = 1; back <= 3 && back <= n; back++) {
        uint8_t b = uint8_t(p[n - back]);
        if ((b & 0xC0) == 0x80) continue; // a continuation byte: look further back
        return utf8_more(b) >= back ? n - back : n;
    }
    return n;
}

// Checks a text that comes in pieces. *held must be empty before the first piece and be passed on
// untouched to the next; it carries the start of a character cut by the end of a piece. With last
// set nothing is held back, so an unfinished character counts as an error. The answer is for this
// piece alone, and the caller has to remember an earlier false.
bool utf8_check_chunk(const char* p, size_t n, bool last, std::string* held) {
    std::string text = *held;
    text.append(p, n);
    held->clear();
    size_t stop = last ? text.size() : utf8_cut_at(text.data(), text.size());
    held->assign(text, stop, std::string::npos);
    text.resize(stop);
    return valid_utf8(text);
}

// Tells whether the head alone settles the character set, so that the rest of the file need not be
// checked for UTF-8. The head must reach as far as the CHAR line for that line to count.
bool gedcom_charset_told(const std::string& head) {
    if (head.compare(0, 3, "\xEF\xBB\xBF") == 0 || head.compare(0, 2, "\xFF\xFE") == 0 ||
        head.compare(0, 2, "\xFE\xFF") == 0)
        return true;
    if (head.size() >= 2 && (head[0] == '\0' || head[1] == '\0')) return true; // UTF-16
    std::string value = header_char_value(head);
    bool named = true;
    // charset_of is asked with both possible answers of the UTF-8 check. The results are the same
    // only if the value names a known set; with none or an unknown one they differ, and the check
    // is needed.
    return charset_of(value, true, &named) == charset_of(value, false, &named);
}

// Chooses the character set and resets everything decode carries between calls. The bytes are only
// looked at, so decode must still be given the file from its very first byte. whole_utf8 is 1 or 0
// when the caller has checked the whole file, and negative when it has not; then the given bytes
// are checked instead.
void GedcomDecoder::begin(const std::string& bytes, int whole_utf8, GedcomReport* report) {
    report_ = report;
    skip_ = 0;
    pass_through_ = false;
    bad_seen_ = false;
    held_.clear();
    marks_.clear();
    line_ = 1;
    after_cr_ = false;
    value_.clear();
    // A byte order mark outranks the header: the CHAR line isn't read at all when there is one.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        charset_ = CHARSET_UTF8;
        // The mark is counted here and dropped by decode, which keeps it out of the text.
        skip_ = 3;
        pass_through_ = true;
        return;
    }
    if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) {
        charset_ = bytes[0] == '\xFE' ? CHARSET_UTF16BE : CHARSET_UTF16LE;
        skip_ = 2;
        return;
    }
    // UTF-16 without a mark: "0" and a zero byte (or the other way round).
    if (bytes.size() >= 2 && bytes[0] == '0' && bytes[1] == '\0') {
        charset_ = CHARSET_UTF16LE;
        return;
    }
    if (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] == '0') {
        charset_ = CHARSET_UTF16BE;
        return;
    }
    bool named = true;
    value_ = header_char_value(bytes);
    bool utf8 = whole_utf8 >= 0 ? whole_utf8 == 1 : [&] {
        std::string held;
        // Passed as not the last piece, so a character cut by the end of the head doesn't make a
        // UTF-8 file look like Windows-1252.
        return utf8_check_chunk(bytes.data(), bytes.size(), false, &held);
    }();
    charset_ = charset_of(value_, utf8, &named);
    if (!named)
        report_item(report,
                    "unknown character set \"" + value_ + "\" (read as " + charset_name(charset_) + ")", 0,
                    false);
}

// The 16-bit unit at p.
static uint32_t utf16_unit(const char* p, bool big_endian) {
    return big_endian ? (uint32_t(uint8_t(p[0])) << 8) | uint8_t(p[1])
                      : uint8_t(p[0]) | (uint32_t(uint8_t(p[1])) << 8);
}

// Appends the UTF-8 of one chunk to *out. Chunks must come in file order after begin, with last
// set on the final one, since what was held back and the verdict on a marked UTF-8 file are
// settled only then.
void GedcomDecoder::decode(const char* p, size_t n, bool last, std::string* out) {
    // A loop over single bytes, because a small first chunk may end inside the byte order mark.
    while (skip_ > 0 && n > 0) {
        p++;
        n--;
        skip_--;
    }
    if (pass_through_) {
        // Once a bad byte has been seen the check is left out for the remaining chunks. The bytes
        // are passed on as they are, and the report gets one item at the end.
        if (!bad_seen_ && !utf8_check_chunk(p, n, last, &held_)) bad_seen_ = true;
        out->append(p, n);
        if (last && bad_seen_) report_item(report_, "bytes that are not UTF-8 (written as ?)", 0, false);
        return;
    }
    if (charset_ == CHARSET_UTF16LE || charset_ == CHARSET_UTF16BE) {
        bool big = charset_ == CHARSET_UTF16BE;
        std::string bytes = held_;
        // What the last chunk left over goes in front, so the pairs of bytes stay aligned even
        // when a chunk has an odd length.
        bytes.append(p, n);
        held_.clear();
        out->reserve(out->size() + bytes.size() / 2);
        size_t i = 0;
        for (; i + 1 < bytes.size(); i += 2) {
            uint32_t u = utf16_unit(&bytes[i], big);
            if (u >= 0xD800 && u <= 0xDBFF) {
                if (i + 3 < bytes.size()) {
                    uint32_t v = utf16_unit(&bytes[i + 2], big);
                    if (v >= 0xDC00 && v <= 0xDFFF) {
                        // Each half of the pair brings ten bits: D83D DE00 gives 0x10000 + (0x3D
                        // << 10) + 0x200 = 0x1F600.
                        u = 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00);
                        i += 2;
                    } else {
                        // Only the first half is replaced. The unit after it is left for the next
                        // turn and read as a character of its own.
                        u = REPLACEMENT;
                    }
                } else if (!last) {
                    break; // its pair is in the next chunk
                } else {
                    u = REPLACEMENT;
                }
            } else if (u >= 0xD800 && u <= 0xDFFF) {
                // A second half with no first half before it.
                u = REPLACEMENT;
            }
            append_utf8(u, out);
        }
        if (!last) held_.assign(bytes, i, std::string::npos); // an odd byte or a first half
        return;
    }
    std::string joined; // UTF-8: the held start of a character, then this chunk
    if (charset_ == CHARSET_UTF8) {
        if (!held_.empty()) {
            joined = held_;
            joined.append(p, n);
            held_.clear();
            // p now points into joined, which is declared outside this block so that it lives
            // until the end of the call.
            p = joined.data();
            n = joined.size();
        }
        // On the last chunk nothing is held back, so an unfinished character is decoded below and
        // becomes REPLACEMENT.
        if (!last) {
            size_t cut = utf8_cut_at(p, n);
            held_.assign(p + cut, n - cut); // the character goes on in the next chunk
            n = cut;
        }
    }
    out->reserve(out->size() + n + n / 8);
    // The exact names matter here: other IBM values are read as code page 437.
    const bool ibm850 = value_ == "IBM850" || value_ == "CP850";
    size_t i = 0;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(p);
    while (i < n) {
        // With a mark waiting the run can't be copied whole, because the mark has to go right
        // behind the first letter.
        if (marks_.empty()) { // the common case: a run of ASCII within a line, taken at once
            size_t run = i;
            while (run < n && b[run] < 0x80 && b[run] != '\r' && b[run] != '\n') run++;
            if (run > i) {
                out->append(p + i, run - i);
                after_cr_ = false;
                i = run;
                continue;
            }
        }
        uint8_t c = b[i];
        if (c < 0x80) { // ASCII is the same in every set read here
            if (c == '\n') {
                // CR LF counts as one line: the CR has raised the number, and after_cr_ keeps the
                // LF from raising it again, even when the two fall in different chunks.
                if (!after_cr_) line_++;
                marks_.clear(); // a mark at the end of a line has no letter
            } else if (c == '\r') {
                line_++;
                marks_.clear();
            }
            after_cr_ = c == '\r';
            out->push_back(char(c));
            i++;
            // ANSEL puts a mark before its letter and Unicode after it, so the waiting marks are
            // written now, in the order they were read. E2 65 becomes 65 CC 81, an "e" followed by
            // U+0301, which utf8_to_cp437 can join later.
            if (!marks_.empty()) {
                for (uint32_t mark : marks_) append_utf8(mark, out);
                marks_.clear();
            }
            continue;
        }
        after_cr_ = false;
        uint32_t cp = c;
        if (charset_ == CHARSET_UTF8) {
            // Four bytes hold the longest character, so next_utf8 gets a short copy and not the
            // whole rest of the chunk.
            std::string one(p + i, std::min(n - i, size_t(4)));
            size_t at = 0;
            cp = next_utf8(one, &at);
            if (cp == REPLACEMENT && at != 3)
                report_item(report_, "bytes that are not UTF-8 (written as ?)", line_, false);
            // A bad sequence is written as a well-formed U+FFFD, so the output is valid UTF-8
            // whatever came in.
            append_utf8(cp, out);
            i += at;
            continue;
        }
        i++;
        switch (charset_) {
            // From 0xA0 up the byte is already the code point.
            case CHARSET_WINDOWS1252: cp = c < 0xA0 ? WINDOWS_1252[c - 0x80] : c; break;
            case CHARSET_CP437:
                if (ibm850) {
                    cp = CP850[c - 0x80];
                } else {
                    cp437_append_utf8(c, out); // the program's own code page
                    // This goes on with the next byte of the outer loop, past the writing of cp
                    // below. No marks can be waiting, as only ANSEL collects them.
                    continue;
                }
                break;
            case CHARSET_ANSEL:
                if (c >= 0xA1 && c <= 0xC8 && ANSEL_SPACING[c - 0xA1] != 0) {
                    cp = ANSEL_SPACING[c - 0xA1];
                } else if (c >= 0xE0 && c <= 0xFE && ANSEL_COMBINING[c - 0xE0] != 0) {
                    // Nothing is written yet. Several marks may gather before one letter, and
                    // marks_ keeps them if the chunk ends here.
                    marks_.push_back(ANSEL_COMBINING[c - 0xE0]);
                    continue;
                } else {
                    cp = REPLACEMENT;
                }
                break;
            // In a file declared ASCII every byte from 0x80 up ends here and is reported.
            default: cp = REPLACEMENT; break;
        }
        if (cp == REPLACEMENT)
            report_item(report_, std::string("bytes that are not ") + charset_name(charset_) + " (written as ?)",
                        line_, false);
        append_utf8(cp, out);
        // A letter from the upper half takes its waiting marks in the same way as an ASCII one.
        if (!marks_.empty()) {
            for (uint32_t mark : marks_) append_utf8(mark, out);
            marks_.clear();
        }
    }
}

std::string gedcom_decode(const std::string& bytes, GedcomCharset* charset, GedcomReport* report) {
    GedcomDecoder decoder;
    // The whole text is at hand, so the UTF-8 question is answered for all of it and a single call
    // of decode, marked as the last, does the work.
    decoder.begin(bytes, valid_utf8(bytes) ? 1 : 0, report);
    *charset = decoder.charset();
    std::string out;
    decoder.decode(bytes.data(), bytes.size(), true, &out);
    return out;
}

} // namespace kinfolio
