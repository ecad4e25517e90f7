// The two prompt lines: row 0 (help hint, open data file, what ESC does) and
// row 24 (the function keys of the current menu), written straight into the
// top and bottom edges of the screen frame.
#include "screen/screen.h"

#include <cstring>
#include <utility>

namespace kinfolio {

char top_line_text[81] = "";
char bottom_line_text[81] = "";

HelpTopicScope::HelpTopicScope(Session& session, const char* topic)
    : session_(session), kept_(std::exchange(session.help_topic, topic)) {}

HelpTopicScope::~HelpTopicScope() {
    std::swap(session_.help_topic, kept_);
}

// Row 0 is the terminal's, one per process: it keeps the session whose file
// it names.
static TopLineFileName top_line_file_name = nullptr;
static const Session* top_line_session = nullptr;

void set_top_line_file_name(const Session& session, TopLineFileName source) {
    top_line_session = &session;
    top_line_file_name = source;
}

const char CHOICE_KEYS_LINE[] = "\x19 - Down   \x18 - Up   RTN - Selection";
const char YES_NO_KEYS_LINE[] = "Y - Yes   N - No   RTN - Accept";
const char FIELD_KEYS_LINE[] = "RTN - Accept";

// Keeps a copy of text in a prompt-line buffer (text may be that buffer).
static void remember(char* kept, const char* text) {
    if (kept == text) return;
    size_t n = std::strlen(text);
    if (n > 80) n = 80;
    std::memmove(kept, text, n);
    kept[n] = '\0';
}

static void write_in(const char* s, uint8_t attr) {
    for (; *s; s++) write_cell(static_cast<uint8_t>(*s), attr);
}

static void repeat_in(int n, uint8_t ch, uint8_t attr) {
    for (int i = 0; i < n; i++) write_cell(ch, attr);
}

// Keeps cell_pos while a prompt line is written: a question written before
// the line changes still has its answer written after it.
struct KeptCellPos {
    int row, col;
    KeptCellPos() { get_cell_pos(&row, &col); }
    ~KeptCellPos() { set_cell_pos(col, row); }
};

// Row 0: "F1 - HELP" at column 2, frame line from column 11, the file name the
// program gives centred on it, and text ending at column 77.
void show_top_line(const char* text, uint8_t attr) {
    KeptCellPos kept;
    remember(top_line_text, text);
    int length = static_cast<int>(std::strlen(top_line_text));
    set_cell_pos(2, 0);
    write_in("F1 - HELP", attr);
    int g = 79 - length - 12;
    if (g < 0) g = 0;
    set_cell_pos(11, 0);
    repeat_in(g, DOUBLE_BOX.top_edge, colours.border_attr);
    const char* file_name = top_line_file_name != nullptr ? top_line_file_name(*top_line_session) : nullptr;
    if (file_name != nullptr) {
        int col = (g - static_cast<int>(std::strlen(file_name))) / 2 + 6;
        set_cell_pos(col < 0 ? 0 : col, 0);
        write_in("File:", attr);
        write_in(file_name, attr);
    }
    set_cell_pos(g + 11, 0);
    write_in(top_line_text, attr);
}

// Row 24: text centred between two runs of frame line.
void show_bottom_line(const char* text, uint8_t attr) {
    KeptCellPos kept;
    remember(bottom_line_text, text);
    int length = static_cast<int>(std::strlen(bottom_line_text));
    int e = 79 - length - 2;
    if (e < 0) e = 0;
    set_cell_pos(1, 24);
    repeat_in(e / 2, DOUBLE_BOX.bottom_edge, colours.border_attr);
    write_in(bottom_line_text, attr);
    repeat_in(e - e / 2, DOUBLE_BOX.bottom_edge, colours.border_attr);
}

} // namespace kinfolio
