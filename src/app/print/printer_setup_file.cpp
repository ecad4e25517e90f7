// Printer setup files (".set"): a printer's control strings and the byte it is
// sent for each character of the screen's character set.
//
// The file is text, read in pieces of at most 79 characters:
//   begins with     meaning
//   a digit         the next translation value: its leading number modulo 256
//                   (the rest of the line is a comment)
//   "."             a control string: "." keyword, a blank or tab, then byte
//                   values separated by commas; keywords LPI6 LPI8 CPI10 CPI12
//                   CPI17, letter case ignored, matched over their own length
//   anything else   a comment (blank lines too)
// Value 1 is sent for character 0, value 256 for character 255; nothing after
// the 256th value is read. A control string ends at a value of 0 (it never
// holds a zero byte) and keeps at most 19 bytes: values after the 19th are
// dropped. A definition replaces an earlier one of the same keyword; strings a
// file does not define keep what they held.
//
// Everything here comes from a file: lengths are checked, never assumed.
#include "print/print.h"

#include <cstring>

namespace kinfolio {

ControlString printer_controls[CONTROL_STRING_COUNT] = {};
uint8_t printer_table[TRANSLATION_SIZE] = {};

struct ControlKeyword {
    char keyword[6];
    ControlStringIndex index;
};
// In the order they are tried: the line spacings first, then the sizes.
static constexpr ControlKeyword CONTROL_KEYWORDS[] = {
    {"LPI6", CONTROL_LPI6},   {"LPI8", CONTROL_LPI8},   {"CPI10", CONTROL_CPI10},
    {"CPI12", CONTROL_CPI12}, {"CPI17", CONTROL_CPI17},
};

static bool is_digit(char ch) {
    return ch >= '0' && ch <= '9';
}

static bool is_line_end(char ch) {
    return ch == '\0' || ch == '\n' || ch == '\r';
}

// The leading decimal number of text modulo 256 (0 when text does not begin
// with a digit); *end (may be nullptr) is left after its digits.
static int value_mod_256(const char* text, const char** end) {
    int value = 0;
    const char* p = text;
    for (; is_digit(*p); p++) value = (value * 10 + (*p - '0')) % 256;
    if (end != nullptr) *end = p;
    return value;
}

// True when text begins with keyword, letters compared as upper case.
static bool keyword_matches(const char* text, const char* keyword) {
    for (size_t i = 0; keyword[i] != '\0'; i++) {
        if (to_upper(static_cast<unsigned char>(text[i])) != keyword[i]) return false;
    }
    return true;
}

// Reads the value list of a control string definition: `text` is what follows
// the keyword.
static void read_control_string(const char* text, ControlString* control) {
    ControlString result = {};
    result.defined = true;
    const char* p = text;
    while (!is_line_end(*p) && *p != ' ' && *p != '\t') p++;
    while (!is_line_end(*p)) {
        while (*p == ' ' || *p == '\t') p++;
        int value = value_mod_256(p, &p);
        if (value == 0) break;
        if (result.length < CONTROL_STRING_MAX) result.bytes[result.length++] = static_cast<uint8_t>(value);
        while (!is_line_end(*p) && *p != ',') p++;
        if (*p == ',') p++;
    }
    *control = result;
}

bool apply_printer_setup_line(const char* line, int* values_stored) {
    if (*values_stored >= TRANSLATION_SIZE) return true;
    if (line[0] == '.') {
        for (const ControlKeyword& known : CONTROL_KEYWORDS) {
            if (keyword_matches(line + 1, known.keyword)) {
                read_control_string(line + 1 + std::strlen(known.keyword), &printer_controls[known.index]);
                break;
            }
        }
    } else if (is_digit(line[0])) {
        printer_table[*values_stored] = static_cast<uint8_t>(value_mod_256(line, nullptr));
        ++*values_stored;
    }
    return *values_stored >= TRANSLATION_SIZE;
}

// Reads the file's pieces into the table and the control strings. True when
// all 256 values were there.
static bool read_setup_file(FsStream* stream) {
    char line[SETUP_LINE_MAX + 1];
    int values = 0;
    while (fs_stream_gets(line, sizeof line, stream)) {
        if (apply_printer_setup_line(line, &values)) return true;
    }
    return false;
}

void load_printer_setup(Session& session, const char* name) {
    size_t name_length = strnlen(name, sizeof(PrinterSettings::setup_name));
    if (name_length == 0) {
        std::memcpy(printer_table, ASCII_ONLY_TABLE.data(), sizeof printer_table);
    } else {
        char file_name[SETUP_FILE_NAME_SIZE];
        FsStream* stream = nullptr;
        // A name that does not fit with ".set" is refused like a missing file.
        if (name_length + 4 < sizeof file_name) {
            std::memcpy(file_name, name, name_length);
            std::memcpy(file_name + name_length, ".set", 5);
            stream = guarded_stream_open(file_name, "r");
        }
        if (stream == nullptr) {
            message_box("Can't open printer setup file (%.*s)", static_cast<int>(name_length), name);
            std::memcpy(printer_table, ASCII_ONLY_TABLE.data(), sizeof printer_table);
        } else {
            if (!read_setup_file(stream)) {
                message_box("Printer setup file error (too short)");
                std::memcpy(printer_table, ASCII_ONLY_TABLE.data(), sizeof printer_table);
            }
            guarded_stream_close(stream);
        }
    }
    printer_init(session.configuration.printer.port);
    print_channel.translation = printer_table;
}

} // namespace kinfolio
