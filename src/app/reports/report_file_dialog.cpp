// The two dialogues of report composition files: Load Report Data reads a
// file into a new report, Save Report Data writes the report into a file.
// Both choose the file with the same picker, in the report directory kept for
// the run.
#include "reports/reports.h"
#include "file_dialogs/file_dialogs.h"
#include "screen/screen.h"

#include <cstdio>
#include <cstring>

namespace kinfolio {

static constexpr ScreenRect LOAD_WINDOW = {6, 6, 46, 18};
static const char REPORT_FILES_TITLE[] = "Report Composition Files";
static const char LOAD_TITLE[] = "Load Report Data";
static const char SAVE_TITLE[] = "Save Report Data";
constexpr int REPORT_NAME_WIDTH = 8; // characters of a new report file's name

// The full name of a report file: directory + name + ".RPD" into path (n
// bytes). False when it is longer than a report file name may be.
static bool report_file_path(Session& session, const char* name, char* path, size_t n) {
    std::snprintf(path, n, "%s%s.RPD", session.reports.report_directory, name);
    return std::strlen(path) <= size_t(REPORT_FILE_NAME_MAX);
}

// The picker over the report files, in the current window. The window gets
// its own title back afterwards: the picker titles it with the list's name.
static int pick_report_file(Session& session, char* name, bool allow_create, const char* title) {
    name[0] = '\0';
    int key = pick_file(session, session.reports.report_directory, name, ".RPD", REPORT_FILES_TITLE, allow_create);
    set_window_title(title, colours.top_line_attr);
    return key;
}

void load_report_file(Session& session) {
    open_window(LOAD_WINDOW);
    set_window_title(LOAD_TITLE, colours.top_line_attr);
    char name[PICK_NAME_SIZE];
    for (;;) {
        int key = pick_report_file(session, name, false, LOAD_TITLE);
        if (key == KEY_ESC) {
            close_window();
            return;
        }
        if (key == KEY_ENTER && name[0] != '\0') break;
        beep(ATTENTION_TONE);
    }

    char path[DIRECTORY_SIZE + PICK_NAME_SIZE + 8];
    // A name that does not fit is refused like one that cannot be opened.
    FsStream* stream = nullptr;
    if (report_file_path(session, name, path, sizeof path)) stream = guarded_stream_open(path, "r");
    if (stream == nullptr) {
        message_box("Can't open report composition file (%.36s)", path);
        close_window();
        return;
    }

    report_free(session);
    if (!report_ensure(session)) {
        guarded_stream_close(stream);
        close_window();
        return;
    }
    clear_window();
    ReportFileReader reader;
    report_file_start(&reader);
    report_file_read(session, &reader, stream);
    guarded_stream_close(stream);
    if (reader.charts_dropped)
        message_box("Only the first %d charts of the file were loaded", REPORT_CHART_LIMIT);
    bool named = false;
    for (int i = 0; i < composed_report(session).count; i++) named = named || reader.subjects[i].number != 0;
    // The subjects are cards of the family file, which is opened for them.
    if (named) {
        int missing = data_file_ensure_open(session, session.family.data_file_name)
                          ? report_file_take_subjects(session, &reader)
                          : -1;
        if (missing != 0) message_box("Some charts have no subject yet: they are asked for at printing");
    }
    put_text("\n  Data Loaded  \n PRESS ANY KEY ", colours.text_attr);
    get_key();
    close_window();
}

// Asks for the name of a new report file (a name without extension). False
// when the user left with ESC or left the name empty.
static bool ask_new_report_name(char* name) {
    for (;;) {
        clear_window();
        show_bottom_line(FIELD_KEYS_LINE, colours.bottom_line_attr);
        put_text("\n Enter name for report file\n ", colours.text_attr);
        int line, col;
        get_position(&line, &col);
        name[0] = '\0';
        bool kept = file_name_chars;
        file_name_chars = true;
        int key = edit_field(line, col, name, REPORT_NAME_WIDTH, colours.entry_attr);
        file_name_chars = kept;
        if (key == KEY_ESC || name[0] == '\0') return false;
        if (std::strchr(name, '.') == nullptr) return true;
        put_text("\n Extension not permitted", colours.text_attr);
        get_key();
    }
}

// A yes/no question in the window; true for yes.
static bool ask_in_window(const char* question, int default_answer) {
    show_bottom_line(YES_NO_KEYS_LINE, colours.bottom_line_attr);
    put_text(question, colours.text_attr);
    int answer = default_answer;
    if (ask_yes_no(default_answer, &answer) == KEY_ESC) return false;
    return answer == 'Y';
}

// path with its extension (the last four characters) replaced, into out.
static void sibling_path(const char* path, const char* extension, char* out, size_t n) {
    std::snprintf(out, n, "%.*s%s", int(std::strlen(path)) - 4, path, extension);
}

// Writes the report into path through a file beside it, which then takes the
// name (the old file steps aside meanwhile, since a rename never replaces a
// file): a write that fails leaves an older file of that name as it was.
static bool write_report_to(Session& session, const char* path) {
    char scratch[DIRECTORY_SIZE + PICK_NAME_SIZE + 8];
    char old_copy[DIRECTORY_SIZE + PICK_NAME_SIZE + 8];
    sibling_path(path, ".RP$", scratch, sizeof scratch);
    sibling_path(path, ".RP~", old_copy, sizeof old_copy);
    FsStream* stream = guarded_stream_open(scratch, "w");
    if (stream == nullptr) return false;
    bool written = report_file_write(session, stream);
    bool closed = guarded_stream_close(stream) == 0;
    if (written && closed) {
        fs_remove(old_copy);
        bool had_old = fs_exists(path);
        if (!had_old || fs_rename(path, old_copy) == 0) {
            if (fs_rename(scratch, path) == 0) {
                if (had_old) fs_remove(old_copy);
                return true;
            }
            if (had_old) fs_rename(old_copy, path);
        }
    }
    fs_remove(scratch);
    return false;
}

void save_report_file(Session& session) {
    char saved_top[sizeof top_line_text];
    char saved_bottom[sizeof bottom_line_text];
    std::memcpy(saved_top, top_line_text, sizeof saved_top);
    std::memcpy(saved_bottom, bottom_line_text, sizeof saved_bottom);
    show_top_line("ESC - Previous Menu", colours.top_line_attr);
    open_window(LOAD_WINDOW);
    set_window_title(SAVE_TITLE, colours.top_line_attr);
    char name[PICK_NAME_SIZE];
    char path[DIRECTORY_SIZE + PICK_NAME_SIZE + 8];
    bool chosen = false;
    while (!chosen) {
        int key = pick_report_file(session, name, true, SAVE_TITLE);
        if (key == KEY_ESC) break;
        if (key == KEY_F2 && !ask_new_report_name(name)) continue;
        if (name[0] == '\0') {
            beep(ATTENTION_TONE);
            continue;
        }
        clear_window();
        if (!report_file_path(session, name, path, sizeof path)) {
            message_box("Name too long for a report file (%.36s)", path);
            continue;
        }
        FsStream* existing = guarded_stream_open(path, "r");
        if (existing != nullptr) {
            guarded_stream_close(existing);
            put_formatted(colours.text_attr, "\n File (%.36s)\n already exists.", path);
            if (!ask_in_window(" Write over it? ", 'N')) continue;
        }
        chosen = true;
    }
    if (chosen) {
        clear_window();
        if (write_report_to(session, path)) {
            put_text("\n  Data Saved  \n PRESS ANY KEY ", colours.text_attr);
            get_key();
        } else {
            message_box("Can't write report composition file (%.36s)", path);
        }
    }
    close_window();
    show_top_line(saved_top, colours.top_line_attr);
    show_bottom_line(saved_bottom, colours.bottom_line_attr);
}

} // namespace kinfolio
