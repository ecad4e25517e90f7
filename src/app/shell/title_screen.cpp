// The title screen: the screen frame and the product word in a row of boxes,
// drawn once in the base window, where it stays under the main menu.

#include <cassert>
#include <string>

#include "screen/screen.h"
#include "shell/shell.h"

namespace kinfolio {


static const char PRODUCT_WORD[] = "KINFOLIO";
static const char ATTRIBUTION_LINE[] = "Written by the KINFOLIO developers";
static const char DISTRIBUTOR_LINE[] = "Distributed as free software";

// Code page 437 double-line pieces of the boxes.
static constexpr char DL_TOP_LEFT = '\xC9';
static constexpr char DL_TOP_RIGHT = '\xBB';
static constexpr char DL_BOTTOM_LEFT = '\xC8';
static constexpr char DL_BOTTOM_RIGHT = '\xBC';
static constexpr char DL_HORIZONTAL = '\xCD';
static constexpr char DL_VERTICAL = '\xBA';
static constexpr char DL_LEFT_TEE = '\xCC';
static constexpr char DL_RIGHT_TEE = '\xB9';

// One box edge per letter: corner, three horizontals, corner; boxes one blank apart.
static std::string box_edge_row(char left_corner, char right_corner) {
    std::string row;
    for (size_t i = 0; i + 1 < sizeof PRODUCT_WORD; ++i) {
        if (i > 0) row += ' ';
        row += left_corner;
        row.append(3, DL_HORIZONTAL);
        row += right_corner;
    }
    return row;
}

// The letters inside the boxes. Neighbouring boxes are joined on this row: the
// right edge of one, the blank and the left edge of the next become 0xCC 0xCD 0xB9.
static std::string box_letter_row() {
    std::string row;
    row += DL_VERTICAL;
    row += ' ';
    row += PRODUCT_WORD[0];
    row += ' ';
    for (size_t i = 1; i + 1 < sizeof PRODUCT_WORD; ++i) {
        row += DL_LEFT_TEE;
        row += DL_HORIZONTAL;
        row += DL_RIGHT_TEE;
        row += ' ';
        row += PRODUCT_WORD[i];
        row += ' ';
    }
    row += DL_VERTICAL;
    return row;
}

void show_title_screen() {
    assert(window_top == 0);
    Window* base = current_window;
    draw_box(base->inner, &DOUBLE_BOX, colours.border_attr);
    shrink_rect(&base->inner, OUTER_MARGIN);
    clear_window();

    uint8_t attr = colours.text_attr;
    move_to(2, 16);
    put_text(box_edge_row(DL_TOP_LEFT, DL_TOP_RIGHT).c_str(), attr);
    move_to(3, 16);
    put_text(box_letter_row().c_str(), attr);
    move_to(4, 16);
    put_text(box_edge_row(DL_BOTTOM_LEFT, DL_BOTTOM_RIGHT).c_str(), attr);

    // Beside the program's version, the versions of the family file it reads
    // and writes (the files of up to 2040 cards, and the enlarged ones).
    move_to(6, 11);
    put_formatted(attr, "FAMILY RELATIONSHIP DATA BASE, Ver. %d.%02d, File Ver %d.%d/%d.%d", VERSION_MAJOR,
                  VERSION_MINOR, FILE_VERSION_MAJOR, FILE_VERSION_MINOR, FILE_VERSION_MAJOR,
                  FILE_VERSION_WIDE_MINOR);
    move_to(8, 22);
    put_text(ATTRIBUTION_LINE, attr);
    move_to(9, 19);
    put_text(DISTRIBUTOR_LINE, attr);
    put_text("\n\n", attr);
    put_text((" " + std::string(76, '-')).c_str(), attr);
}

} // namespace kinfolio
