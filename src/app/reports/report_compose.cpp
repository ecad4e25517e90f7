// The Compose Reports screen: the chart form at the top of the compose window
// and, below it, the choices that examine, add, change and delete the charts
// of the report.
#include "reports/reports.h"
#include "form/form.h"

#include <cstdio>
#include <cstring>

namespace kinfolio {

// The values are also the row numbers of COMPOSE_TEXTS, so both must keep the same order;
// COMPOSE_CHOICES is their count and has to stay last.
enum ComposeChoice {
    EXAMINE_CHART,
    ADD_CHART,
    MODIFY_CHART,
    DELETE_CHART,
    DELETE_ALL,
    QUIT_COMPOSE,
    COMPOSE_CHOICES
};

static constexpr char COMPOSE_TEXTS[COMPOSE_CHOICES][31] = {
    "Examine a chart setup",          "Add a chart to the report", "Modify one of the charts",
    "Delete a chart from the report", "Delete all charts",         "Quit",
};

// A yes/no question in the question area; true for yes.
static bool ask_below(const char* question, int default_answer) {
    clear_compose_questions();
    show_bottom_line(YES_NO_KEYS_LINE, colours.bottom_line_attr);
    put_text(question, colours.text_attr);
    int answer = default_answer;
    // ESC counts as no, so leaving a question never edits or deletes a chart.
    if (ask_yes_no(default_answer, &answer) == KEY_ESC) return false;
    return answer == 'Y';
}

// Returns the number as the user counts, from 1, with 0 for giving up; callers subtract 1 to get
// the array index. The report must hold at least one chart, or no number could be accepted.
int ask_chart_number(Session& session) {
    for (;;) {
        clear_compose_questions();
        show_bottom_line(FIELD_KEYS_LINE, colours.bottom_line_attr);
        put_text("\n Which chart number? ", colours.text_attr);
        char text[8] = "1";
        int line, col;
        get_position(&line, &col);
        if (edit_field(line, col, text, 4, colours.entry_attr) == KEY_ESC) return 0;
        int number = 0;
        const char* p = text;
        while (*p == ' ') p++;
        bool digits = *p >= '0' && *p <= '9';
        // Reading stops at the first character that is not a digit, so "12x" gives 12. Text
        // without a leading digit is refused through digits.
        for (; *p >= '0' && *p <= '9' && number < 10000; p++) number = number * 10 + (*p - '0');
        if (digits && number >= 1 && number <= composed_report(session).count) return number;
        put_formatted(colours.text_attr, "\n Must be between 1 and %d\n Try again?", composed_report(session).count);
        show_bottom_line(YES_NO_KEYS_LINE, colours.bottom_line_attr);
        int answer = 'Y';
        ask_yes_no('Y', &answer);
        if (answer == 'N') return 0;
    }
}

// Appends a new empty chart and edits it at once.
static void add_chart(Session& session) {
    // The array has exactly REPORT_CHART_LIMIT slots, so the check must come before the count is
    // raised.
    if (composed_report(session).count >= REPORT_CHART_LIMIT) {
        message_box("A report holds at most %d charts", REPORT_CHART_LIMIT);
        return;
    }
    // The new index is the old count: with 3 charts the new one goes into slot 3 and is chart 4 to
    // the user. It already counts as part of the report when the form opens.
    int index = composed_report(session).count++;
    report_chart_clear(&composed_report(session).charts[index]);
    edit_chart_setup(session, CHART_FORM_EDIT, index);
}

// The keys of the compose choice: the numbered choice's and Save Report.
static const char COMPOSE_KEYS_LINE[] = "F6 - Save Report   \x19 - Down   \x18 - Up   RTN - Selection";
// The list carries no length; the 0 ends it.
static const int COMPOSE_EXTRA_KEYS[] = {KEY_F6, 0};

// One round with charts in the report. False when the user quits.
static bool compose_round(Session& session) {
    show_bottom_line(COMPOSE_KEYS_LINE, colours.bottom_line_attr);
    show_top_line("ESC - Reports", colours.top_line_attr);
    put_text("\n What do you want to do?", colours.text_attr);
    int choice = QUIT_COMPOSE;
    int key = choose_numbered_or_key(COMPOSE_TEXTS, COMPOSE_CHOICES, &choice, COMPOSE_EXTRA_KEYS);
    // F6 is dealt with before the switch because it picks none of the numbered choices. Returning
    // true keeps the screen open after the save.
    if (key == KEY_F6) {
        save_report_file(session);
        return true;
    }
    // ESC takes the same way out as Quit, whatever choice was marked at the time.
    if (key == KEY_ESC) choice = QUIT_COMPOSE;
    int number;
    switch (choice) {
        case EXAMINE_CHART:
            if ((number = ask_chart_number(session)) != 0) edit_chart_setup(session, CHART_FORM_SHOW, number - 1);
            break;
        case ADD_CHART: add_chart(session); break;
        case MODIFY_CHART:
            if ((number = ask_chart_number(session)) != 0) {
                // The chart is shown before the question, so the user sees which one the number
                // stands for before agreeing to change it; deleting works the same way.
                edit_chart_setup(session, CHART_FORM_SHOW, number - 1);
                if (ask_below("\n Do you wish to edit any data? ", 'Y'))
                    edit_chart_setup(session, CHART_FORM_EDIT, number - 1);
            }
            break;
        case DELETE_CHART:
            if ((number = ask_chart_number(session)) != 0) {
                edit_chart_setup(session, CHART_FORM_SHOW, number - 1);
                if (ask_below("\n Delete this chart? ", 'N')) {
                    report_chart_remove(session, number - 1);
                    // The chart that moved into the freed slot is shown, or the new last one if
                    // the end was cut off. Deleting chart 3 of 3 leaves a count of 2 and shows
                    // index 1. Deleting the only chart gives -1, which becomes 0, the emptied
                    // first slot.
                    int shown = number - 1 < composed_report(session).count ? number - 1 : composed_report(session).count - 1;
                    edit_chart_setup(session, CHART_FORM_SHOW, shown < 0 ? 0 : shown);
                }
            }
            break;
        case DELETE_ALL:
            if (ask_below("\n Are you sure?", 'N')) {
                // Only the charts' contents go; the array stays, since the form is drawn from slot
                // 0 right after and a new chart may be added in the next round.
                for (int i = 0; i < composed_report(session).count; i++) report_chart_clear(&composed_report(session).charts[i]);
                composed_report(session).count = 0;
                edit_chart_setup(session, CHART_FORM_SHOW, 0);
            }
            break;
        default: return false;
    }
    return true;
}

void compose_report(Session& session) {
    // No card is current from here on, and the old one is not put back when the screen closes.
    session.family.current_card = nullptr;
    open_window(COMPOSE_WINDOW);
    set_window_title(" Compose Reports ", colours.top_line_attr);
    // The array must exist before the form is first drawn, because slot 0 is shown even when the
    // report has no charts.
    if (!report_ensure(session)) {
        close_window();
        return;
    }
    clear_window();
    edit_chart_setup(session, CHART_FORM_SHOW, 0);
    // A full report can still be examined, changed and cut down; only adding
    // is refused then.
    for (;;) {
        session.help_topic = "compose reports";
        clear_compose_questions();
        // The count is read afresh each round, so deleting the last chart leads to the question
        // below, and adding one brings the choices back.
        if (composed_report(session).count > 0) {
            if (!compose_round(session)) break;
        } else {
            show_bottom_line(YES_NO_KEYS_LINE, colours.bottom_line_attr);
            show_top_line("ESC - Reports", colours.top_line_attr);
            put_text(" Do you wish to compose a report? ", colours.text_attr);
            int answer = 'Y';
            if (ask_yes_no('Y', &answer) == KEY_ESC || answer == 'N') break;
            add_chart(session);
        }
    }
    // A report with charts stays in the session and is found again the next time this screen
    // opens; an empty one gives its array back, and report_ensure allocates a new one when needed.
    if (composed_report(session).count == 0) report_free(session);
    close_window();
}

} // namespace kinfolio
