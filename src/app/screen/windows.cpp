// The window stack: the base window and up to nine windows above it, each
// remembering the cells it covers.
//
// Invariants:
//   1. current_window == &window_stack[window_top].
//   2. window_stack[0] is the base window; it is never closed and owns no
//      saved cells.
//   3. Every window above the base owns `saved`, holding exactly the cells
//      under its `outer` rectangle as they were when it opened.
//   4. Windows are strictly nested: only the top window is ever closed.
#include "screen/screen.h"
#include "platform/hooks.h"

#include <cassert>
#include <cstring>

namespace kinfolio {

Window window_stack[WINDOW_STACK_SIZE];
uint8_t window_top = 0;
Window* current_window = &window_stack[0];

// What a window's storage is called when it cannot be had.
static const char WINDOW_MEMORY_WHAT[] = "Can't create new window";

// Width and height of a rectangle (0 for a reversed one).
static int rect_width(ScreenRect r) {
    return r.right >= r.left ? r.right - r.left + 1 : 0;
}

static int rect_height(ScreenRect r) {
    return r.bottom >= r.top ? r.bottom - r.top + 1 : 0;
}

// Once at start-up: hides the cursor, makes the base window cover the full
// screen and clears it.
void screen_init() {
    set_cursor_shape(CURSOR_HIDDEN);
    window_top = 0;
    current_window = &window_stack[0];
    std::memset(current_window, 0, sizeof *current_window);
    current_window->outer = FULL_SCREEN;
    current_window->inner = FULL_SCREEN;
    message_box_level = 0;
    print_screen_requested = false;
    clear_window();
}

// Storage for a window's saved cells, through the memory hook, which gives up
// cards to make room and says so when it cannot. When none can be had even so,
// the program cannot go on.
uint8_t* window_memory_alloc(size_t n) {
    void* p = memory_request(WINDOW_MEMORY_WHAT, n, 1);
    if (p == nullptr) fatal_error(WINDOW_MEMORY_WHAT);
    return static_cast<uint8_t*>(p);
}

void window_memory_free(uint8_t* p) {
    mem_free(p);
}

// Opens a bare window over rect and saves the cells under it.
void push_window(ScreenRect rect) {
    assert(rect.left <= rect.right && rect.right < SCREEN_COLS);
    assert(rect.top <= rect.bottom && rect.bottom < SCREEN_ROWS);
    // The stack is full: opening would overwrite whatever lies past it.
    if (window_top + 1 >= WINDOW_STACK_SIZE) fatal_error("Too many windows open");

    int width = rect_width(rect);
    int height = rect_height(rect);
    uint8_t* saved = window_memory_alloc(static_cast<size_t>(width) * height * 2);

    window_top++;
    current_window = &window_stack[window_top];
    current_window->outer = rect;
    current_window->inner = rect;
    current_window->saved = saved;
    current_window->scroll = 0;
    current_window->cursor_row = rect.top;
    current_window->cursor_col = rect.left;
    save_rect(rect.left, rect.top, width, height, saved);
}

// Closes the top window: puts back what lay under it and returns to the
// window below with its cursor.
void close_window() {
    assert(window_top > 0);
    if (window_top == 0) return;
    Window* w = current_window;
    restore_rect(w->outer.left, w->outer.top, rect_width(w->outer), rect_height(w->outer), w->saved);
    window_memory_free(w->saved);
    w->saved = nullptr;
    window_top--;
    current_window = &window_stack[window_top];
    set_cursor(current_window->cursor_row, current_window->cursor_col);
}

// Opens a boxed window: single-line border in border_attr, inside cleared.
void open_window(ScreenRect rect) {
    push_window(rect);
    draw_box(current_window->inner, &SINGLE_BOX, colours.border_attr);
    shrink_rect(&current_window->inner, BOX_MARGIN);
    clear_window();
}

// Opens a window over the current window's box whose top border carries a
// tab with `title`; the two rows above the new box hold the tab.
void open_tab_window(const char* title) {
    ScreenRect box = current_window->inner;
    grow_rect(&box, BOX_MARGIN);
    push_window(box);
    shrink_rect(&current_window->inner, TAB_OFFSET);
    current_window->scroll = 0;
    draw_box(current_window->inner, &SINGLE_BOX, colours.panel_attr);
    shrink_rect(&current_window->inner, BOX_MARGIN);
    draw_tab_title(current_window->inner, &SINGLE_BOX, title, colours.text_attr);
    clear_window();
}

} // namespace kinfolio
