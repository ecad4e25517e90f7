// Daitch-Mokotoff soundex: a name becomes one or more six-digit codes, so that
// names spelt differently but said alike share a code (Smith, Smyth and
// Schmidt 463000; Meyer, Maier and Mayer 619000). The name is read from the
// left in letter groups, the longest group that matches first; each group has
// a code at the start of the name, one before a vowel and one elsewhere (some
// none), and a few groups have two codes, each making a branch of its own.
// A code equal to the one just before it is written once; a group without a
// code (a vowel inside the name) keeps the codes on either side apart. The
// digits end at six and are filled up with zeros.
#include "kinship/kinship.h"

#include <cstring>

namespace kinfolio {

namespace {

// One letter group: its codes at the start of the name, before a vowel, and
// elsewhere. "" = not coded; "5|4" = two codes, one for each branch.
struct SoundRule {
    char letters[8];
    char at_start[5];
    char before_vowel[5];
    char elsewhere[5];
};

// The coding chart, longest groups first within each letter.
constexpr SoundRule SOUND_RULES[] = {
    {"AI", "0", "1", ""},
    {"AJ", "0", "1", ""},
    {"AY", "0", "1", ""},
    {"AU", "0", "7", ""},
    {"A", "0", "", ""},
    {"B", "7", "7", "7"},
    {"CHS", "5", "54", "54"},
    {"CH", "5|4", "5|4", "5|4"},
    {"CK", "5|45", "5|45", "5|45"},
    {"CSZ", "4", "4", "4"},
    {"CZS", "4", "4", "4"},
    {"CZ", "4", "4", "4"},
    {"CS", "4", "4", "4"},
    {"C", "5|4", "5|4", "5|4"},
    {"DRZ", "4", "4", "4"},
    {"DRS", "4", "4", "4"},
    {"DSH", "4", "4", "4"},
    {"DSZ", "4", "4", "4"},
    {"DZH", "4", "4", "4"},
    {"DZS", "4", "4", "4"},
    {"DS", "4", "4", "4"},
    {"DZ", "4", "4", "4"},
    {"DT", "3", "3", "3"},
    {"D", "3", "3", "3"},
    {"EI", "0", "1", ""},
    {"EJ", "0", "1", ""},
    {"EY", "0", "1", ""},
    {"EU", "1", "1", ""},
    {"E", "0", "", ""},
    {"FB", "7", "7", "7"},
    {"F", "7", "7", "7"},
    {"G", "5", "5", "5"},
    {"H", "5", "5", ""},
    {"IA", "1", "", ""},
    {"IE", "1", "", ""},
    {"IO", "1", "", ""},
    {"IU", "1", "", ""},
    {"I", "0", "", ""},
    {"J", "1|4", "1|4", "1|4"},
    {"KS", "5", "54", "54"},
    {"KH", "5", "5", "5"},
    {"K", "5", "5", "5"},
    {"L", "8", "8", "8"},
    {"MN", "66", "66", "66"},
    {"M", "6", "6", "6"},
    {"NM", "66", "66", "66"},
    {"N", "6", "6", "6"},
    {"OI", "0", "1", ""},
    {"OJ", "0", "1", ""},
    {"OY", "0", "1", ""},
    {"O", "0", "", ""},
    {"PF", "7", "7", "7"},
    {"PH", "7", "7", "7"},
    {"P", "7", "7", "7"},
    {"Q", "5", "5", "5"},
    {"RZ", "94|4", "94|4", "94|4"},
    {"RS", "94|4", "94|4", "94|4"},
    {"R", "9", "9", "9"},
    {"SCHTSCH", "2", "4", "4"},
    {"SCHTSH", "2", "4", "4"},
    {"SCHTCH", "2", "4", "4"},
    {"SHTCH", "2", "4", "4"},
    {"SHTSH", "2", "4", "4"},
    {"STSCH", "2", "4", "4"},
    {"SCHT", "2", "43", "43"},
    {"SCHD", "2", "43", "43"},
    {"SHCH", "2", "4", "4"},
    {"STCH", "2", "4", "4"},
    {"STRZ", "2", "4", "4"},
    {"STRS", "2", "4", "4"},
    {"STSH", "2", "4", "4"},
    {"SZCZ", "2", "4", "4"},
    {"SZCS", "2", "4", "4"},
    {"SCH", "4", "4", "4"},
    {"SHT", "2", "43", "43"},
    {"SZT", "2", "43", "43"},
    {"SHD", "2", "43", "43"},
    {"SZD", "2", "43", "43"},
    {"SC", "2", "4", "4"},
    {"ST", "2", "43", "43"},
    {"SD", "2", "43", "43"},
    {"SH", "4", "4", "4"},
    {"SZ", "4", "4", "4"},
    {"S", "4", "4", "4"},
    {"TTSCH", "4", "4", "4"},
    {"TSCH", "4", "4", "4"},
    {"TTCH", "4", "4", "4"},
    {"TTSZ", "4", "4", "4"},
    {"TCH", "4", "4", "4"},
    {"TRZ", "4", "4", "4"},
    {"TRS", "4", "4", "4"},
    {"TSH", "4", "4", "4"},
    {"TTS", "4", "4", "4"},
    {"TTZ", "4", "4", "4"},
    {"TZS", "4", "4", "4"},
    {"TSZ", "4", "4", "4"},
    {"TH", "3", "3", "3"},
    {"TS", "4", "4", "4"},
    {"TC", "4", "4", "4"},
    {"TZ", "4", "4", "4"},
    {"T", "3", "3", "3"},
    {"UI", "0", "1", ""},
    {"UJ", "0", "1", ""},
    {"UY", "0", "1", ""},
    {"UE", "0", "", ""},
    {"U", "0", "", ""},
    {"V", "7", "7", "7"},
    {"W", "7", "7", "7"},
    {"X", "5", "54", "54"},
    {"Y", "1", "", ""},
    {"ZHDZH", "2", "4", "4"},
    {"ZDZH", "2", "4", "4"},
    {"ZSCH", "4", "4", "4"},
    {"ZDZ", "2", "4", "4"},
    {"ZHD", "2", "43", "43"},
    {"ZSH", "4", "4", "4"},
    {"ZD", "2", "43", "43"},
    {"ZH", "4", "4", "4"},
    {"ZS", "4", "4", "4"},
    {"Z", "4", "4", "4"},
};

constexpr int CODE_DIGITS = 6;

// The letters of the name in upper case, A to Z only: accented letters of the
// screen's character set count as their plain letter, everything else (blanks,
// hyphens, apostrophes) is left out.
std::string plain_letters(const char* name) {
    static constexpr struct {
        unsigned char code;
        char letters[3];
    } ACCENTED[] = {
        {0x80, "C"}, {0x81, "U"}, {0x82, "E"}, {0x83, "A"},  {0x84, "A"},  {0x85, "A"},  {0x86, "A"},
        {0x87, "C"}, {0x88, "E"}, {0x89, "E"}, {0x8A, "E"},  {0x8B, "I"},  {0x8C, "I"},  {0x8D, "I"},
        {0x8E, "A"}, {0x8F, "A"}, {0x90, "E"}, {0x91, "AE"}, {0x92, "AE"}, {0x93, "O"},  {0x94, "O"},
        {0x95, "O"}, {0x96, "U"}, {0x97, "U"}, {0x98, "Y"},  {0x99, "O"},  {0x9A, "U"},  {0xA0, "A"},
        {0xA1, "I"}, {0xA2, "O"}, {0xA3, "U"}, {0xA4, "N"},  {0xA5, "N"},  {0xE1, "SS"},
    };
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; p++) {
        unsigned char c = *p;
        if (c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z') {
            out += char(c);
            continue;
        }
        for (const auto& a : ACCENTED)
            if (a.code == c) out += a.letters;
    }
    return out;
}

bool is_vowel(char c) {
    return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U';
}

constexpr size_t SOUND_RULE_COUNT = sizeof SOUND_RULES / sizeof SOUND_RULES[0];

// Where the rules of each first letter lie in the chart: the chart keeps the
// rules of one letter together, so they are SOUND_RULES[first..end-1].
struct RulesByLetter {
    size_t first[26];
    size_t end[26];
    bool together; // every letter's rules lie side by side in the chart
    constexpr RulesByLetter() : first(), end(), together(true) {
        size_t count[26] = {};
        for (size_t i = 0; i < SOUND_RULE_COUNT; i++) {
            int letter = SOUND_RULES[i].letters[0] - 'A';
            if (count[letter]++ == 0) first[letter] = i;
            end[letter] = i + 1;
        }
        for (int letter = 0; letter < 26; letter++)
            if (end[letter] - first[letter] != count[letter]) together = false;
    }
};
constexpr RulesByLetter BY_LETTER;
static_assert(BY_LETTER.together, "the chart keeps the rules of one letter together");

// The rule of the longest group that begins at letters[at].
const SoundRule* rule_at(const std::string& letters, size_t at) {
    const SoundRule* best = nullptr;
    size_t best_length = 0;
    int letter = letters[at] - 'A';
    for (size_t i = BY_LETTER.first[letter]; i < BY_LETTER.end[letter]; i++) {
        const SoundRule& rule = SOUND_RULES[i];
        size_t length = strlen(rule.letters);
        if (length > best_length && letters.compare(at, length, rule.letters) == 0) {
            best = &rule;
            best_length = length;
        }
    }
    return best;
}

// One way of coding the name so far.
struct Branch {
    std::string digits;
    std::string last; // the code of the group before; "" after an uncoded one
};

} // namespace

std::vector<std::string> dm_soundex(const char* name) {
    std::string letters = plain_letters(name);
    std::vector<std::string> codes;
    if (letters.empty()) return codes;
    std::vector<Branch> branches{Branch{}};
    size_t at = 0;
    while (at < letters.size()) {
        const SoundRule* rule = rule_at(letters, at);
        if (rule == nullptr) { // every letter has a rule; kept for safety
            at++;
            continue;
        }
        size_t next = at + strlen(rule->letters);
        const char* code = at == 0                                            ? rule->at_start
                           : next < letters.size() && is_vowel(letters[next]) ? rule->before_vowel
                                                                              : rule->elsewhere;
        std::vector<std::string> choices;
        for (const char* p = code;;) {
            const char* bar = strchr(p, '|');
            choices.emplace_back(p, bar ? size_t(bar - p) : strlen(p));
            if (!bar) break;
            p = bar + 1;
        }
        std::vector<Branch> grown;
        for (const Branch& branch : branches) {
            for (const std::string& choice : choices) {
                if (grown.size() >= size_t(DM_CODE_LIMIT)) break;
                Branch b = branch;
                if (!choice.empty() && choice != b.last) b.digits += choice;
                b.last = choice;
                grown.push_back(b);
            }
        }
        branches.swap(grown);
        at = next;
    }
    for (Branch& branch : branches) {
        std::string digits = branch.digits.substr(0, CODE_DIGITS);
        digits.resize(CODE_DIGITS, '0');
        bool known = false;
        for (const std::string& c : codes) known = known || c == digits;
        if (!known) codes.push_back(digits);
    }
    return codes;
}

bool dm_may_sound_alike(const std::vector<std::string>& codes, const char* name) {
    std::string letters = plain_letters(name);
    if (letters.empty()) return false;
    const SoundRule* rule = rule_at(letters, 0);
    if (rule == nullptr) return true;
    // Every code begins with one of the first group's codes at the start.
    for (const char* p = rule->at_start;;) {
        const char* bar = strchr(p, '|');
        size_t length = bar ? size_t(bar - p) : strlen(p);
        for (const std::string& code : codes)
            if (code.compare(0, length, p, length) == 0) return true;
        if (!bar) return false;
        p = bar + 1;
    }
}

bool dm_sounds_alike(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (const std::string& x : a)
        for (const std::string& y : b)
            if (x == y) return true;
    return false;
}

} // namespace kinfolio
