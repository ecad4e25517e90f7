// The centred boxes from row 10: the "press any key" message box, the wait
// boxes (work in progress, questions), and the info window.
//
// A box is its top border on row 10, one row for each line of its text, one
// more row (the prompt, "--Please Wait--", or nothing), and its bottom border:
// four rows for a text of one line. A text longer than a row wraps at the last
// blank that fits (or in the middle of a word that does not) onto up to
// MESSAGE_BOX_MAX_LINES rows, so that nothing is lost silently; a text that
// still does not fit, or that was longer than the format buffer, ends in "..."
// so that the cut shows.
//
// One box buffer holds what lay under the first box put up. It keeps all 80
// columns of every row a box may cover, and the columns and rows any box has
// drawn on since are kept as one span, so that taking the boxes down puts back
// every cell they covered: a wider message box shown over a wait box, a second
// wait box of another width or height, or "--Please Wait--" reaching past the
// side of a narrow box.
//
// States: no box (message_box_level 0) -> wait_box(1..7) or message_box ->
// a box up (level = its mode, 1 for the message box) -> wait_box(0) or the
// end of message_box -> no box. The end of a message box takes down a wait
// box under it too.
#include "screen/screen.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace kinfolio {

int message_box_level = 0;

// Rows a box may cover: the borders, the text rows and the prompt row.
constexpr int BOX_ROWS_MAX = MESSAGE_BOX_MAX_LINES + 3;
// The format buffer of a box's text.
constexpr int BOX_TEXT_SIZE = 250;
// What ends a text that was cut.
static const char CUT_MARK[] = "...";

static uint8_t box_buffer[SCREEN_COLS * BOX_ROWS_MAX * 2];
static bool box_saved = false; // box_buffer holds what lay under the boxes now up
static int drawn_left = 0;     // the span of columns the boxes drew on
static int drawn_right = -1;
static int drawn_rows = 0; // rows from MESSAGE_BOX_TOP the boxes drew on

// The text of a box broken into rows.
struct BoxText {
    char rows[MESSAGE_BOX_MAX_LINES][MESSAGE_BOX_MAX_TEXT + 1];
    int count;  // rows in use, 1..MESSAGE_BOX_MAX_LINES
    int widest; // characters of the longest row
};

// Breaks `text` into rows of at most `limit` characters: at the last blank
// that fits (the blank itself is dropped), else after `limit` characters. When
// the rows run out, or `cut` says the text was cut already, the last row ends
// in CUT_MARK.
static void break_box_text(const char* text, int limit, bool cut, BoxText* out) {
    int length = static_cast<int>(std::strlen(text));
    int at = 0;
    out->count = 0;
    out->widest = 0;
    while (out->count < MESSAGE_BOX_MAX_LINES) {
        int take = length - at;
        int next = length;
        if (take > limit) {
            int blank = at + limit;
            while (blank > at && text[blank] != ' ') blank--;
            if (blank > at) {
                take = blank - at;
                next = blank + 1;
            } else {
                take = limit;
                next = at + limit;
            }
        }
        char* row = out->rows[out->count++];
        std::memcpy(row, text + at, static_cast<size_t>(take));
        row[take] = '\0';
        at = next;
        if (at >= length) break;
    }
    if (at < length) cut = true;
    if (cut) {
        // The mark takes the last characters of the last row when it has no
        // room after them.
        char* row = out->rows[out->count - 1];
        int used = static_cast<int>(std::strlen(row));
        int mark = static_cast<int>(sizeof CUT_MARK) - 1;
        if (used + mark > limit) used = limit - mark;
        std::memcpy(row + used, CUT_MARK, sizeof CUT_MARK);
    }
    for (int i = 0; i < out->count; i++) {
        int width = static_cast<int>(std::strlen(out->rows[i]));
        if (width > out->widest) out->widest = width;
    }
}

// Formats a box's text and breaks it into rows of at most `limit` characters.
static void format_box_text(BoxText* out, int limit, const char* format, va_list args) {
    char text[BOX_TEXT_SIZE] = "";
    int wanted = format != nullptr ? vsnprintf(text, sizeof text, format, args) : 0;
    break_box_text(text, limit, wanted >= BOX_TEXT_SIZE, out);
}

// Widens the span of columns to put back by [left, right] and its rows to
// `rows` from the top.
static void note_drawn(int left, int right, int rows) {
    if (left < drawn_left) drawn_left = left;
    if (right > drawn_right) drawn_right = right;
    if (rows > drawn_rows) drawn_rows = rows;
}

// Saves the rows under a box unless a box is up already, and draws the box's
// frame, `height` rows high.
static void put_up_box(int left, int width, int height) {
    if (message_box_level == 0 || !box_saved) {
        save_rect(0, MESSAGE_BOX_TOP, SCREEN_COLS, BOX_ROWS_MAX, box_buffer);
        box_saved = true;
        drawn_left = SCREEN_COLS;
        drawn_right = -1;
        drawn_rows = 0;
    }
    draw_message_frame(left, MESSAGE_BOX_TOP, width, height);
    note_drawn(left, left + width - 1, height);
}

// Puts back every cell the boxes drew on and forgets the saved rows.
static void take_down_boxes() {
    if (!box_saved) return;
    int right = drawn_right < SCREEN_COLS ? drawn_right : SCREEN_COLS - 1;
    for (int row = 0; row < drawn_rows; row++) {
        const uint8_t* cells = box_buffer + row * SCREEN_COLS * 2;
        for (int col = drawn_left; col <= right; col++)
            console_write_cell(MESSAGE_BOX_TOP + row, col, cells[col * 2], cells[col * 2 + 1]);
    }
    box_saved = false;
}

// Writes s at (col, row) in text_attr, noting the columns it covers.
static void write_at(int col, int row, const char* s) {
    set_cell_pos(col, row);
    write_text_at(s);
    note_drawn(col, col + static_cast<int>(std::strlen(s)) - 1, row - MESSAGE_BOX_TOP + 1);
}

// Writes the rows of a box's text from row 11.
static void write_box_text(int left, const BoxText* text) {
    for (int i = 0; i < text->count; i++) write_at(left + 1, MESSAGE_BOX_TOP + 1 + i, text->rows[i]);
}

// Reads one key straight from the keyboard, without the hot keys. When the
// program has been asked to end meanwhile, answers ESC so that the caller
// goes on to the next key poll, which leaves the program.
static int read_plain_key() {
    for (;;) {
        if (platform_quit_requested()) return KEY_ESC;
        int key = console_poll_key();
        if (key != 0) return key;
        console_wait_key();
    }
}

// Shows the formatted text (wrapped onto more rows when it is longer than 76
// characters) in a box at least 31 wide with "--Press any key to continue--"
// under it, sounds the attention tone and waits for a key. Extended keys come
// back as their full key code.
int message_box(const char* format, ...) {
    BoxText text;
    va_list args;
    va_start(args, format);
    format_box_text(&text, MESSAGE_BOX_MAX_TEXT, format, args);
    va_end(args);

    int width = text.widest + 2;
    if (width < 31) width = 31;
    int left = (80 - width) / 2;
    int prompt_row = MESSAGE_BOX_TOP + 1 + text.count;
    put_up_box(left, width, text.count + 3);
    message_box_level = 1;
    write_box_text(left, &text);
    write_at((width - 31) / 2 + left + 1, prompt_row, "--Press any key to continue--");

    beep(ATTENTION_TONE);
    int key = read_plain_key();
    take_down_boxes();
    message_box_level = 0;
    return key;
}

// Modes 1..7 put up a box and return; mode 0 takes the wait box down. A
// question (modes 6 and 7) keeps three columns after its last row for the
// answer.
void wait_box(int mode, const char* format, ...) {
    if (mode == 0) {
        // A level already cleared (the exit path resets the screen) means
        // the box is gone: the saved rows are out of date.
        if (message_box_level != 0) take_down_boxes();
        box_saved = false;
        message_box_level = 0;
        return;
    }

    int extra = mode < 6 ? 2 : 5;
    BoxText text;
    va_list args;
    va_start(args, format);
    format_box_text(&text, 78 - extra, format, args);
    va_end(args);
    int width = text.widest + extra;
    if (width < 15) width = 15;
    int left = (80 - width) / 2;
    int last_row = MESSAGE_BOX_TOP + text.count;

    put_up_box(left, width, text.count + 3);
    write_box_text(left, &text);
    if (mode >= 1 && mode <= 3) write_at((width - 15) / 2 + left + 1, last_row + 1, "--Please Wait--");
    if (mode % 2 == 1) beep(ATTENTION_TONE);
    if (mode == 6 || mode == 7) {
        int length = static_cast<int>(std::strlen(text.rows[text.count - 1]));
        set_cell_pos(left + 1 + length, last_row);
    }
    message_box_level = mode;
}

// Opens the info window with a title and the formatted text in text_attr.
void show_info_window(const char* title, const char* format, ...) {
    char text[250];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);

    open_window(INFO_WINDOW_RECT);
    set_window_title(title, colours.top_line_attr);
    clear_window();
    put_text(text, colours.text_attr);
}

} // namespace kinfolio
