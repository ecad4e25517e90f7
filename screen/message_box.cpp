// The centred boxes on rows 10..13: the "press any key" message box, the wait
// boxes (work in progress, questions), and the info window.
//
// One box buffer holds what lay under the first box put up. It keeps all 80
// columns of the four rows, and the columns any box has drawn on since are
// kept as one span, so that taking the boxes down puts back every cell they
// covered: a wider message box shown over a wait box, a second wait box of
// another width, or "--Please Wait--" reaching past the side of a narrow box.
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

static uint8_t box_buffer[SCREEN_COLS * MESSAGE_BOX_HEIGHT * 2];
static bool box_saved = false; // box_buffer holds what lay under the boxes now up
static int drawn_left = 0;     // the span of columns the boxes drew on
static int drawn_right = -1;

// Widens the span of columns to put back by [left, right].
static void note_drawn(int left, int right) {
    if (left < drawn_left) drawn_left = left;
    if (right > drawn_right) drawn_right = right;
}

// Saves the four rows under a box unless a box is up already, and draws the
// box's frame.
static void put_up_box(int left, int width) {
    if (message_box_level == 0 || !box_saved) {
        save_rect(0, MESSAGE_BOX_TOP, SCREEN_COLS, MESSAGE_BOX_HEIGHT, box_buffer);
        box_saved = true;
        drawn_left = SCREEN_COLS;
        drawn_right = -1;
    }
    draw_message_frame(left, MESSAGE_BOX_TOP, width, MESSAGE_BOX_HEIGHT);
    note_drawn(left, left + width - 1);
}

// Puts back every cell the boxes drew on and forgets the saved rows.
static void take_down_boxes() {
    if (!box_saved) return;
    int right = drawn_right < SCREEN_COLS ? drawn_right : SCREEN_COLS - 1;
    for (int row = 0; row < MESSAGE_BOX_HEIGHT; row++) {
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
    note_drawn(col, col + static_cast<int>(std::strlen(s)) - 1);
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

// Shows the formatted text (cut to 76 characters) in a box at least 31 wide
// with "--Press any key to continue--" under it, sounds the attention tone and
// waits for a key. Extended keys come back as their full key code.
int message_box(const char* format, ...) {
    char text[250];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);

    int width = static_cast<int>(std::strlen(text)) + 2;
    if (width > 78) {
        width = 78;
        text[MESSAGE_BOX_MAX_TEXT] = '\0';
    }
    if (width < 31) width = 31;
    int left = (80 - width) / 2;
    put_up_box(left, width);
    message_box_level = 1;
    write_at(left + 1, MESSAGE_BOX_TOP + 1, text);
    write_at((width - 31) / 2 + left + 1, MESSAGE_BOX_TOP + 2, "--Press any key to continue--");

    beep(ATTENTION_TONE);
    int key = read_plain_key();
    take_down_boxes();
    message_box_level = 0;
    return key;
}

// Modes 1..7 put up a box and return; mode 0 takes the wait box down.
void wait_box(int mode, const char* format, ...) {
    if (mode == 0) {
        // A level already cleared (the exit path resets the screen) means
        // the box is gone: the saved rows are out of date.
        if (message_box_level != 0) take_down_boxes();
        box_saved = false;
        message_box_level = 0;
        return;
    }

    char text[250] = "";
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof text, format, args);
        va_end(args);
    }
    int length = static_cast<int>(std::strlen(text));
    int width = length + (mode < 6 ? 2 : 5);
    if (width > 78) {
        width = 78;
        text[MESSAGE_BOX_MAX_TEXT] = '\0';
        length = MESSAGE_BOX_MAX_TEXT;
    }
    if (width < 15) width = 15;
    int left = (80 - width) / 2;

    put_up_box(left, width);
    write_at(left + 1, MESSAGE_BOX_TOP + 1, text);
    if (mode >= 1 && mode <= 3) write_at((width - 15) / 2 + left + 1, MESSAGE_BOX_TOP + 2, "--Please Wait--");
    if (mode % 2 == 1) beep(ATTENTION_TONE);
    if (mode == 6 || mode == 7) set_cell_pos(left + 1 + length, MESSAGE_BOX_TOP + 1);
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
