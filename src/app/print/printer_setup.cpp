// The printer panel of the system setup window, and the dialogue that edits
// the printer settings field by field.
//
// The window covers columns 27-67, rows 7-21; its inside (columns 28-66, rows
// 8-20) is the drawing area while the panel is drawn or edited:
//
//   line  0      top of the panel box, titled " Printer Setup " at column 1
//   lines 1-6    the panel's lines and the eight fields (FIELDS below)
//   line  7      bottom of the panel box
//   lines 8-12   the menu area, where the questions of fields 0-3 are asked
//
// At every other time the window's drawing area is the menu area alone, so
// that the system setup menu can clear and write it as a window of its own.

#include "print/print.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "file_dialogs/file_dialogs.h"
#include "files/files.h"
#include "screen/screen.h"

namespace kinfolio {

static constexpr ScreenRect SETUP_WINDOW = {27, 7, 67, 21};
static constexpr ScreenRect SETUP_AREA = {28, 8, 66, 20};
static constexpr ScreenRect PANEL_BOX = {28, 8, 66, 15};
static constexpr ScreenRect MENU_AREA = {28, 16, 66, 20};
static constexpr ScreenRect SETUP_FILES_WINDOW = {6, 6, 46, 18};
static constexpr int MENU_AREA_LINE = 8; // the menu area's first line in the drawing area

static constexpr char PANEL_LINES[][37] = {
    " ",
    " Type:                     port:",
    " Normal characters per inch",
    " Normal lines per inch ",
    " Paper size (in):     wide,     long",
    " Send form feed new page",
    " Send CR with LF",
};
static const char PANEL_TITLE[] = " Printer Setup ";

enum PrinterField {
    FIELD_SETUP_FILE,
    FIELD_PORT,
    FIELD_CPI,
    FIELD_LPI,
    FIELD_WIDTH,
    FIELD_LENGTH,
    FIELD_FORM_FEED,
    FIELD_CR_WITH_LF,
};

// Where each field is shown (line, column of the drawing area) and how many
// cells it takes at most.
struct FieldPlace {
    int line;
    int col;
    int cells;
};
static const FieldPlace FIELDS[PRINTER_FIELD_COUNT] = {
    {1, 6, 16}, {1, 33, 5}, {2, 29, 2}, {3, 25, 1}, {4, 17, 4}, {4, 26, 4}, {5, 27, 3}, {6, 18, 3},
};

static constexpr char PORT_NAMES[][6] = {"lpt1:", "lpt2:", "lpt3:"};
static constexpr char CPI_NAMES[][3] = {"10", "12", "17"};
static constexpr char LPI_NAMES[][2] = {"6", "8"};
static constexpr int PORT_COUNT = 3;
static constexpr int CPI_COUNT = 3;
static constexpr int LPI_COUNT = 2;

static constexpr int SIZE_FIELD_WIDTH = 4;
static constexpr int WIDTH_MARGIN = 5; // the paper width is the printable width + half an inch
// The longest setup file name (directory included) the printer setup file
// reader can open: its name buffer holds the name and ".set".
static constexpr int SETUP_NAME_LIMIT = SETUP_FILE_NAME_SIZE - 1 - 4;
static_assert(SETUP_NAME_LIMIT < int(sizeof(PrinterSettings::setup_name)), "setup name field");

// Makes `rect` the drawing area of the current window, from its line 0.
static void use_area(ScreenRect rect) {
    current_window->inner = rect;
    current_window->scroll = 0;
}

// An index of a fixed table, the first entry for a value outside it.
static const char* table_text(TextRows table, int count, int index) {
    return index >= 0 && index < count ? table[index] : table[0];
}

// "%2d.%01d" of a size in tenths of an inch.
static void format_tenths(char* out, size_t n, int tenths) {
    snprintf(out, n, "%2d.%01d", tenths / 10, abs(tenths % 10));
}

// The text field `field` shows for the settings now in memory.
static void field_text(Session& session, int field, char* out, size_t n) {
    const PrinterSettings& p = session.configuration.printer;
    switch (field) {
        case FIELD_SETUP_FILE: snprintf(out, n, "%-16s", p.setup_name); break;
        case FIELD_PORT: snprintf(out, n, "%s", table_text(PORT_NAMES, PORT_COUNT, p.port)); break;
        case FIELD_CPI: snprintf(out, n, "%s", table_text(CPI_NAMES, CPI_COUNT, p.cpi_index)); break;
        case FIELD_LPI: snprintf(out, n, "%s", table_text(LPI_NAMES, LPI_COUNT, p.lpi_index)); break;
        case FIELD_WIDTH: format_tenths(out, n, p.printable_width + WIDTH_MARGIN); break;
        case FIELD_LENGTH: format_tenths(out, n, p.paper_length); break;
        case FIELD_FORM_FEED: snprintf(out, n, "%s", p.form_feed ? "yes" : "no "); break;
        default: snprintf(out, n, "%s", p.cr_with_lf ? "yes" : "no "); break;
    }
}

// Shows field `field` in its place, never beyond its cells (a long setup file
// name would run over the panel).
static void draw_field(Session& session, int field, uint8_t attr) {
    char text[96];
    field_text(session, field, text, sizeof text);
    move_to(FIELDS[field].line, FIELDS[field].col);
    put_text_n(text, attr, FIELDS[field].cells);
}

static void draw_title(uint8_t attr) {
    move_to(0, 1);
    put_text(PANEL_TITLE, attr);
}

// The panel with every field, in the drawing area.
static void draw_panel(Session& session) {
    for (int i = 0; i < int(sizeof PANEL_LINES / sizeof PANEL_LINES[0]); i++) {
        move_to(i, 0);
        put_text(PANEL_LINES[i], colours.text_attr);
    }
    draw_box(PANEL_BOX, &SINGLE_BOX, colours.border_attr);
    draw_title(colours.text_attr);
    for (int field = 0; field < PRINTER_FIELD_COUNT; field++) draw_field(session, field, colours.text_attr);
}

// Opens the system setup window with the panel; the drawing area is left on
// the menu area.
static void open_setup_window(Session& session) {
    open_window(SETUP_WINDOW);
    use_area(SETUP_AREA);
    draw_panel(session);
    use_area(MENU_AREA);
}

// Clears the menu area from the drawing area.
static void clear_menu_area() {
    move_to(MENU_AREA_LINE, 0);
    clear_to_window_end();
}

bool parse_paper_size(const char* text, int min, int max, int* tenths) {
    assert(text != nullptr && tenths != nullptr);
    const char* p = text;
    while (*p == ' ') p++;
    if (*p < '0' || *p > '9') return false;
    long integer = 0;
    while (*p >= '0' && *p <= '9') {
        integer = integer * 10 + (*p - '0');
        if (integer > max) return false; // also keeps a long run of digits in range
        p++;
    }
    int digit = 0;
    if (*p == '.' && p[1] >= '0' && p[1] <= '9') digit = p[1] - '0';
    if (integer < min) return false;
    *tenths = int(integer) * 10 + digit;
    return true;
}

// A numbered choice asked in the menu area; sets text_changed only when the
// choice differs from the value it started with.
static int choose_setting(const char* question, TextRows items, int count, uint8_t* value) {
    use_area(MENU_AREA);
    clear_window();
    put_text(question, colours.text_attr);
    bool changed_before = text_changed;
    int index = *value < count ? *value : 0;
    int key = choose_numbered(items, count, &index);
    text_changed = changed_before || index != *value;
    *value = uint8_t(index);
    clear_window();
    use_area(SETUP_AREA);
    return key;
}

// The paper width or length in its 4-character field: a value inside min..max
// inches is stored (less `margin` tenths), anything else keeps the old one.
static int edit_paper_size(int line, int column, int16_t* value, int min, int max, int margin) {
    char text[24];
    format_tenths(text, sizeof text, *value + margin);
    bool changed_before = text_changed;
    text_changed = false;
    int key = edit_field(line, column, text, SIZE_FIELD_WIDTH, colours.entry_attr);
    int tenths = 0;
    int16_t old = *value;
    if (parse_paper_size(text, min, max, &tenths)) *value = int16_t(tenths - margin);
    text_changed = changed_before || *value != old;
    return key;
}

// A yes/no setting answered in its place; never sets text_changed.
static int ask_setting(int line, int column, uint8_t* value) {
    move_to(line, column);
    int answer = 'N';
    int key = ask_yes_no(*value ? 'Y' : 'N', &answer);
    *value = answer == 'Y' ? 1 : 0;
    return key;
}

// Field 0: another printer setup file, chosen from the ".set" files of a
// directory. The choice is not a typed change: text_changed stays as it was.
static int change_setup_file(Session& session) {
    use_area(MENU_AREA);
    clear_window();
    put_text("\n Change printer setup file? ", colours.text_attr);
    int answer = 'N';
    int key = ask_yes_no('N', &answer);
    if (answer == 'Y') {
        print_channel.setup_loaded = false;
        show_bottom_line("", colours.bottom_line_attr);
        open_window(SETUP_FILES_WINDOW);
        char dir[DIRECTORY_SIZE] = "";
        char name[PICK_NAME_SIZE] = "";
        bool changed_before = text_changed;
        int picked = pick_file(session, dir, name, ".set", "Printer Setup Files", false);
        text_changed = changed_before;
        close_window();
        if (picked == KEY_ENTER && name[0] != '\0') {
            size_t dir_length = strlen(dir);
            size_t name_length = strlen(name);
            if (dir_length + name_length > size_t(SETUP_NAME_LIMIT)) {
                message_box("Setup file path too long (%d characters at most)", SETUP_NAME_LIMIT);
            } else {
                char* stored = session.configuration.printer.setup_name;
                memcpy(stored, dir, dir_length);
                memcpy(stored + dir_length, name, name_length);
                stored[dir_length + name_length] = '\0';
            }
        }
    }
    clear_window();
    use_area(SETUP_AREA);
    return key;
}

int edit_printer_field(Session& session, int field, int line, int column) {
    assert(field >= 0 && field < PRINTER_FIELD_COUNT);
    PrinterSettings& p = session.configuration.printer;
    switch (field) {
        case FIELD_SETUP_FILE: return change_setup_file(session);
        case FIELD_PORT:
            return choose_setting("\n Select printer location:", PORT_NAMES, PORT_COUNT, &p.port);
        case FIELD_CPI:
            return choose_setting("\n Select characters per inch:", CPI_NAMES, CPI_COUNT, &p.cpi_index);
        case FIELD_LPI:
            return choose_setting("\n Select lines per inch:", LPI_NAMES, LPI_COUNT, &p.lpi_index);
        case FIELD_WIDTH:
            return edit_paper_size(line, column, &p.printable_width, PAPER_WIDTH_MIN, PAPER_WIDTH_MAX,
                                   WIDTH_MARGIN);
        case FIELD_LENGTH:
            return edit_paper_size(line, column, &p.paper_length, PAPER_LENGTH_MIN, PAPER_LENGTH_MAX, 0);
        case FIELD_FORM_FEED: return ask_setting(line, column, &p.form_feed);
        default: return ask_setting(line, column, &p.cr_with_lf);
    }
}

// The dialogue itself, in the drawing area of an open setup window.
static void run_printer_dialogue(Session& session) {
    draw_title(colours.entry_attr);
    clear_menu_area();
    put_text("\n Do you wish to change anything? ", colours.text_attr);
    int answer = 'N';
    ask_yes_no('N', &answer);
    draw_title(colours.text_attr);
    if (answer == 'N') return;

    clear_menu_area();
    int field = 0;
    for (;;) {
        draw_field(session, field, colours.entry_attr);
        int key = edit_printer_field(session, field, FIELDS[field].line, FIELDS[field].col);
        draw_field(session, field, colours.text_attr);
        if (key == KEY_ESC) break;
        if (key == KEY_UP || key == KEY_LEFT || key == KEY_SHIFT_TAB)
            field = (field + PRINTER_FIELD_COUNT - 1) % PRINTER_FIELD_COUNT;
        else
            field = (field + 1) % PRINTER_FIELD_COUNT;
    }
}

void printer_setup(Session& session, int mode) {
    if (mode < 0) {
        open_setup_window(session);
        return;
    }
    bool own_window = mode < 2;
    // The setup window and the setup files' window above it.
    if (own_window && window_top + 2 >= WINDOW_STACK_SIZE) {
        beep(ATTENTION_TONE);
        return;
    }
    bool kept_in_setup = session.in_printer_setup;
    session.in_printer_setup = true;
    const char* kept_topic = session.help_topic;
    char kept_bottom[sizeof bottom_line_text];
    memcpy(kept_bottom, bottom_line_text, sizeof kept_bottom);

    if (own_window) open_setup_window(session);
    use_area(SETUP_AREA);
    run_printer_dialogue(session);
    use_area(MENU_AREA);
    if (own_window) {
        close_window();
        show_bottom_line(kept_bottom, colours.bottom_line_attr);
        session.help_topic = kept_topic;
    }
    session.in_printer_setup = kept_in_setup;
}

} // namespace kinfolio
