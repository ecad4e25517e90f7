// The display attributes screen: each of the six screen attributes is moved
// over a chart of all 128 attribute values (background 0-7 down, foreground
// 0-15 across) while a sample of the program's screen shows it at once. The
// changes are live; "Cancel color changes? " puts back what the screen began
// with, and only the system setup's save makes them permanent.
//
// Markers and the selection line are drawn in the attributes as they were
// when the screen opened, so that they stay readable whatever is chosen.

#include "setup/setup.h"

#include <cstdio>

#include "screen/screen.h"

namespace kinfolio {

const char ATTRIBUTE_NAMES[ATTRIBUTE_COUNT][26] = {
    "Change Borders",           "Change Folder Outline",  "Change Text Colors",
    "Change Edit field colors", "Change top line prompt", "Change bottom line prompt",
};

static constexpr ScreenRect ATTRIBUTES_WINDOW = {10, 2, 76, 22};
static constexpr ScreenRect SAMPLE_BOX = {32, 14, 52, 21};
static constexpr ScreenRect SAMPLE_AREA = {33, 15, 51, 20};
static constexpr int BACKGROUNDS = 8;
static constexpr int FOREGROUNDS = 16;
static constexpr int MARKER_LINE = ATTRIBUTE_CHART_LINE - 1; // the down arrow above the column
static constexpr int MARKER_COL = ATTRIBUTE_CHART_COL - 1;   // the right arrow left of the line
static constexpr int LABEL_COL = 22;
static constexpr int SELECTION_LINE = 1;
static constexpr uint8_t DOWN_ARROW = 25;
static constexpr uint8_t RIGHT_ARROW = 26;

// The attribute byte k (0..5) of a colour set, in file order.
static uint8_t* attribute_at(ColourSet* set, int k) {
    uint8_t* fields[ATTRIBUTE_COUNT] = {&set->border_attr, &set->panel_attr,    &set->text_attr,
                                        &set->entry_attr,  &set->top_line_attr, &set->bottom_line_attr};
    return fields[k];
}

// Writes a line of the sample straight into the cells (the sample lies
// partly outside the window's text flow).
static void write_sample_text(int row, const char* text, uint8_t attr) {
    set_cell_pos(SAMPLE_AREA.left, row);
    for (const char* p = text; *p != '\0'; p++) write_cell(uint8_t(*p), attr);
}

// The sample of the program's screen, in the attributes as they are now.
static void draw_sample() {
    draw_box(FULL_SCREEN, &DOUBLE_BOX, colours.border_attr);
    show_bottom_line("\x19 \x18 \x1a \x1b Select   RETURN - Accept selection", colours.bottom_line_attr);
    show_top_line("ESC - Cancel this selection", colours.top_line_attr);
    draw_box(SAMPLE_BOX, &SINGLE_BOX, colours.panel_attr);
    draw_tab_title(SAMPLE_AREA, &SINGLE_BOX, "Folder", colours.text_attr);
    int line = 0, col = 0;
    get_position(&line, &col);
    clear_rect(SAMPLE_AREA);
    write_sample_text(SAMPLE_AREA.top + 1, "This is normal text", colours.text_attr);
    write_sample_text(SAMPLE_AREA.top + 2, "An edit field.", colours.entry_attr);
    write_sample_text(SAMPLE_AREA.top + 3, "More normal text.", colours.text_attr);
    move_to(line, col);
}

// The two markers of background b and foreground f: arrows, or blanks to
// erase them.
static void draw_markers(int b, int f, bool shown, uint8_t attr) {
    move_to(MARKER_LINE, ATTRIBUTE_CHART_COL + f);
    put_cell(shown ? DOWN_ARROW : ' ', attr);
    move_to(ATTRIBUTE_CHART_LINE + b, MARKER_COL);
    put_cell(shown ? RIGHT_ARROW : ' ', attr);
}

int choose_attribute(const ColourSet* saved, uint8_t* attribute) {
    // Bit 7 (blink) is never chosen here: a value from the configuration
    // that has it starts on the chart line of its background.
    int b = (*attribute >> 4) & (BACKGROUNDS - 1);
    int f = *attribute & (FOREGROUNDS - 1);
    for (;;) {
        draw_sample();
        draw_markers(b, f, true, saved->text_attr);
        int key = get_key();
        if (key == KEY_ESC || key == KEY_ENTER || (key >= KEY_F2 && key <= KEY_F8)) {
            draw_markers(b, f, false, saved->text_attr);
            return key;
        }
        int nb = b, nf = f;
        if (key == KEY_UP && b > 0) nb = b - 1;
        if (key == KEY_LEFT && f > 0) nf = f - 1;
        if (key == KEY_RIGHT && f < FOREGROUNDS - 1) nf = f + 1;
        if (key == KEY_DOWN && b < BACKGROUNDS - 1) nb = b + 1;
        draw_markers(b, f, false, saved->text_attr);
        b = nb;
        f = nf;
        *attribute = uint8_t(b * 16 + f);
    }
}

// The chart and the six choices.
static void draw_chart() {
    for (int b = 0; b < BACKGROUNDS; b++) {
        move_to(ATTRIBUTE_CHART_LINE + b, ATTRIBUTE_CHART_COL);
        for (int f = 0; f < FOREGROUNDS; f++) put_cell('*', uint8_t(b * 16 + f));
    }
    for (int k = 0; k < ATTRIBUTE_COUNT; k++) {
        move_to(ATTRIBUTE_CHART_LINE + k, LABEL_COL);
        put_formatted(colours.text_attr, "F%d - %s", k + 2, ATTRIBUTE_NAMES[k]);
    }
}

// Step 6 of the screen, from the first key on: F2..F7 choose an attribute
// (the key that ends a choice is handled next), ESC or Return end with the
// cancel question.
static void run_choices(const ColourSet* saved, int key) {
    for (;;) {
        show_top_line("ESC - System Setup", colours.top_line_attr);
        if (key >= KEY_F2 && key <= KEY_F7) {
            int k = key - KEY_F2;
            move_to(SELECTION_LINE, ATTRIBUTE_CHART_COL);
            put_formatted(saved->entry_attr, "SELECTION: %s           ", ATTRIBUTE_NAMES[k]);
            key = choose_attribute(saved, attribute_at(&colours, k));
            move_to(SELECTION_LINE, ATTRIBUTE_CHART_COL);
            repeat_cell(48, ' ', saved->text_attr);
            continue;
        }
        if (key == KEY_ESC || key == KEY_ENTER) {
            clear_window();
            put_text("Cancel color changes? ", colours.text_attr);
            int answer = 'N';
            ask_yes_no('N', &answer);
            if (answer == 'Y') {
                colours = *saved;
                // The frame the sample drew goes back to the colours kept.
                draw_box(FULL_SCREEN, &DOUBLE_BOX, colours.border_attr);
            }
            return;
        }
        key = get_key();
    }
}

void display_attributes_screen(Session& session) {
    open_window(ATTRIBUTES_WINDOW);
    set_window_title("Display Attributes", colours.top_line_attr);
    show_bottom_line("", colours.bottom_line_attr);
    clear_window();
    draw_chart();
    const ColourSet saved = colours;

    session.help_topic = "configure screen";
    int key = get_key();
    // ESC as the very first key leaves at once: nothing was chosen.
    if (key != KEY_ESC) run_choices(&saved, key);
    close_window();
}

} // namespace kinfolio
