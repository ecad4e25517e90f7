// The chart screen: the ancestors (three generations to the right of the
// subject) or the descendants (four generations, indented) of one person over
// the whole screen, from which the user picks a person or moves on to the
// chart of another.
#include <cassert>
#include <cstdio>

#include "charts/charts.h"
#include "files/files.h"
#include "screen/screen.h"
#include "form/form.h"

namespace kinfolio {

constexpr int SCREEN_ANCESTOR_GENERATIONS = 3;
constexpr int SCREEN_DESCENDANT_GENERATIONS = 4;
constexpr const char* CHART_FAILED_TEXT = "\n\nCan not display this chart.";
constexpr const char* CHART_CUT_TEXT = "Chart too large - only part of it is shown";

// A notice in the emptied window, the attention tone and a key.
static void chart_notice(const char* text) {
    clear_window();
    put_text(text, colours.text_attr);
    beep(ATTENTION_TONE);
    get_key();
}

// There is nobody to show: "No" and the chart's title, "in file".
static void nothing_to_show(const char* title) {
    char text[128];
    snprintf(text, sizeof text, "\n\n   No%sin file\n   PRESS ANY KEY", title);
    chart_notice(text);
}

// The window title and the wait box, over an emptied window.
static void begin_chart(const char* title) {
    clear_window();
    set_window_title(title, colours.top_line_attr);
    wait_box(2, " Building Chart ");
}

// The first lines of the text, from the top of the window down.
static void show_chart_lines(const ChartText* text) {
    clear_window();
    const Window* w = current_window;
    int height = w->inner.bottom - w->inner.top + 1;
    for (int line = 0; line < text->count && line < height; line++) {
        set_cell_pos(w->inner.left, w->inner.top + line);
        for (int c = 0; c < text->width && w->inner.left + c <= w->inner.right; c++)
            write_cell(uint8_t(text->lines[line][c]), colours.text_attr);
    }
}

// The tree parameters of the screen: no bloodline filter, no report lists.
static void screen_parameters(Session& session, int generations, int name_width) {
    session.chart.generations = generations;
    session.chart.name_width = name_width;
    session.chart.box_height = 2;
    session.chart.stub_height = 2;
    session.chart.bloodline_only = false;
    session.chart.collect_report_cards = false;
}

int show_ancestor_chart(Session& session, CardSummary* subject, const char* title) {
    screen_parameters(session, SCREEN_ANCESTOR_GENERATIONS, 24);
    begin_chart(title);
    ChartTree tree; // its nodes go back on every return
    chart_tree_start(session, tree, subject);
    int built = build_chart_tree(session, tree, &tree.root, SCREEN_ANCESTOR_GENERATIONS, CHART_PARENTS, false);
    if (built == 0) prune_repeated_people(session, tree);
    assert(check_chart_tree(tree, nullptr, 0));
    ChartText text = {nullptr, 0, 0};
    int key = 0;
    if (built < 0) {
        wait_box(0);
        chart_notice(CHART_FAILED_TEXT);
    } else if (!tree.root.first_linked) {
        wait_box(0);
        nothing_to_show(title);
    } else {
        GenerationColumns columns = screen_generation_columns();
        int count = layout_ancestors(session, columns, &tree.root);
        if (!alloc_chart_lines(session, count, SCREEN_CHART_WIDTH, &text)) {
            wait_box(0);
            chart_notice(CHART_FAILED_TEXT);
        } else {
            draw_ancestor_tree(session, &tree.root, &text, 0, 0);
            wait_box(0);
            if (tree.cut) message_box("%s", CHART_CUT_TEXT);
            show_chart_lines(&text);
            link_generation_columns(columns, &tree.root);
            key = navigate_chart(session, subject, &tree.root, &text, CHART_PARENTS);
        }
    }
    free_chart_lines(&text);
    return key;
}

int show_descendant_chart(Session& session, CardSummary* subject, const char* title) {
    screen_parameters(session, SCREEN_DESCENDANT_GENERATIONS, 30);
    begin_chart(title);
    ChartTree tree; // its nodes go back on every return
    chart_tree_start(session, tree, subject);
    ChartText text = {nullptr, 0, 0};
    int count = build_descendant_lines(session, tree, 0, SCREEN_CHART_WIDTH, &text);
    assert(check_chart_tree(tree, nullptr, 0));
    wait_box(0);
    int key = 0;
    if (count < 0) {
        chart_notice(CHART_FAILED_TEXT);
    } else if (count == 0) {
        nothing_to_show(title);
    } else {
        if (tree.cut) message_box("%s", CHART_CUT_TEXT);
        show_chart_lines(&text);
        key = navigate_chart(session, subject, &tree.root, &text, CHART_CHILDREN);
    }
    free_chart_lines(&text);
    return key;
}

int show_family_chart(Session& session, CardSummary* subject, int key) {
    session.chart.bloodline_only = false;
    if (subject->number == 0 || subject->number > session.family.highest_number) {
        message_box("%s, No member selected", "Display Ancestors");
        return 0;
    }
    open_window(FULL_SCREEN);
    int kind = key == KEY_F8 ? KEY_F8 : KEY_F7;
    for (;;) {
        char title[64];
        if (kind == KEY_F7) {
            snprintf(title, sizeof title, " Ancestors of %.30s ", subject->name);
            key = show_ancestor_chart(session, subject, title);
        } else {
            snprintf(title, sizeof title, " Descendants of %.30s ", subject->name);
            key = show_descendant_chart(session, subject, title);
        }
        if (key == KEY_F10)
            print_chart_job(session, subject, kind == KEY_F7 ? CHART_PARENTS : CHART_CHILDREN);
        else if (key == KEY_LEFT)
            kind = kind == KEY_F7 ? KEY_F8 : KEY_F7;
        else if (key == KEY_F7 || key == KEY_F8)
            kind = key;
        else if (key != KEY_RIGHT)
            break;
    }
    close_window();
    return key;
}

} // namespace kinfolio
