// The Files menu's GEDCOM entries in the program. Import GEDCOM reads a
// GEDCOM file chosen with the file picker into a new family file and opens
// it; Export GEDCOM writes the open family file out. The open family file is
// saved and closed first (the exchange reads and writes pairs by name, as
// kinged does) and opened again after. Each shows its report in the window,
// a page at a time, and keeps it beside the GEDCOM file as FILE.ged.txt.
#include <cstdio>
#include <cstring>

#include "cards/cards.h"
#include "file_dialogs/file_dialogs.h"
#include "files/files.h"
#include "gedcom/gedcom.h"
#include "platform/asker.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace kinfolio {

constexpr int GEDCOM_NAME_WIDTH = 40; // the entry field of a file name

// The report lines of `text` wrapped to the window, a page at a time; the
// last page ends with `last` and waits for a key.
static void show_report(const std::string& text, const std::string& last) {
    const Window* w = current_window;
    int width = w->inner.right - w->inner.left + 1;
    int rows = w->inner.bottom - w->inner.top + 1;
    std::vector<std::string> lines;
    size_t start = 0;
    std::string all = text + last;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(start, end - start);
        do { // wrapped at a blank where one is near the edge
            size_t cut = line.size();
            if (int(cut) > width - 1) {
                cut = line.rfind(' ', size_t(width - 1));
                if (cut == std::string::npos || cut < size_t(width / 2)) cut = size_t(width - 1);
            }
            lines.push_back(line.substr(0, cut));
            line.erase(0, cut);
            while (!line.empty() && line[0] == ' ') line.erase(0, 1);
            if (!line.empty()) line = "  " + line;
        } while (!line.empty());
        start = end + 1;
    }
    size_t at = 0;
    while (at < lines.size()) {
        clear_window();
        int shown = 0;
        for (; at < lines.size() && shown < rows - 1; at++, shown++) {
            move_to(shown, 0);
            put_text_n(lines[at].c_str(), colours.text_attr, width);
        }
        move_to(shown, 0);
        put_text(at < lines.size() ? "PRESS ANY KEY for more" : "PRESS ANY KEY", colours.text_attr);
        get_key();
    }
}

// Keeps the report beside the GEDCOM file; the line that says where, or why not.
static std::string keep_report(const std::string& gedcom_path, const std::string& text) {
    std::string path = gedcom_path + ".txt";
    int handle = fs_create(path.c_str());
    bool kept = handle >= 0 && fs_write(handle, text.data(), text.size()) == long(text.size());
    if (handle >= 0 && fs_close(handle) != 0) kept = false;
    return kept ? "The report is kept in " + path + "\n"
                : "The report could not be kept in " + path + ": " + fs_error_text(fs_last_error()) + "\n";
}

// Asks for a file name in an entry field; false on ESC or an empty entry.
static bool ask_name(const char* question, char* entry) {
    put_text(question, colours.text_attr);
    int line = 0, col = 0;
    get_position(&line, &col);
    bool kept = file_name_chars;
    file_name_chars = true;
    int key = edit_field(line, col, entry, GEDCOM_NAME_WIDTH, colours.entry_attr);
    file_name_chars = kept;
    return key != KEY_ESC && entry[0] != '\0';
}

// Runs `work` in the data directory, the directories cleared (the exchange
// works on pairs in the current folder), with notices of the new file's
// filing (an empty file, a file nearly full) left to the report, and puts
// everything back.
template <typename Work>
static void in_data_directory(Session& session, Work work) {
    SilentAsker silent;
    Asker* before = &asker();
    bool quiet = session.family.filing_quietly;
    set_asker(&silent);
    char here[512];
    bool moved = false;
    const char* data = session.configuration.data_directory;
    if (data[0] != '\0' && fs_current_dir(here, sizeof here)) moved = fs_change_dir(data);
    session.family.data_directory[0] = '\0';
    session.family.index_directory[0] = '\0';
    work();
    set_asker(before);
    session.family.filing_quietly = quiet;
    session_direct_family(session);
    if (moved) fs_change_dir(here);
}

void files_import_gedcom(Session& session) {
    if (refuse_read_only_change(session.family)) return;
    set_window_title("Import GEDCOM", colours.top_line_attr);
    clear_window();
    char dir[DIRECTORY_SIZE];
    snprintf(dir, sizeof dir, "%s", session.configuration.data_directory);
    char file[PICK_NAME_SIZE] = "";
    if (pick_file(session, dir, file, ".ged", "Import GEDCOM", false) != KEY_ENTER || file[0] == '\0') return;
    std::string gedcom_path = std::string(dir) + file + ".ged";
    char name[GEDCOM_NAME_WIDTH + 1] = "";
    clear_window();
    put_formatted(colours.text_attr, "\n%s", gedcom_path.c_str());
    if (!ask_name("\nName of the new family file\n ", name)) return;
    // A name that is a family file already offers to add the GEDCOM file's
    // persons to it (its backup pair kept first), as `kinged import --append`.
    std::string existing = std::string(session.configuration.data_directory) + name + ".CRD";
    bool append = false;
    if (fs_exists(existing.c_str())) {
        put_formatted(colours.text_attr, "\n%s exists. Add the GEDCOM file's persons to it? ", name);
        int answer = 'N';
        if (ask_yes_no('N', &answer) == KEY_ESC || answer != 'Y') return;
        append = true;
    }
    char previous[sizeof session.family.data_file_name];
    snprintf(previous, sizeof previous, "%s", session.family.data_file_name);
    // The family file at work is saved and closed; it stays open when that fails.
    close_data_file_pair(session.family);
    if (session.family.pair_is_open) return;
    show_top_line(MENU_TOP_LINE, colours.top_line_attr);
    clear_window();
    put_text("\nReading the GEDCOM file ...", colours.text_attr);
    ImportOptions options;
    // Read from the data directory: the file's path made whole first.
    char here[512];
    options.gedcom_path = gedcom_path;
    if (gedcom_path[0] != '/' && fs_current_dir(here, sizeof here))
        options.gedcom_path = std::string(here) + "/" + gedcom_path;
    options.name = name;
    options.max_persons = 0;
    GedcomReport report;
    std::string message;
    int result = GEDCOM_ERROR;
    event_table_default(&session.family.event_table);
    compute_event_layout(session.family);
    in_data_directory(session, [&] {
        result = append ? gedcom_append(session.family, &options, &report, &message)
                        : gedcom_import(session.family, &options, &report, &message);
    });
    std::string text = report_text(&report);
    if (result == GEDCOM_ERROR) text += message + "\n";
    std::string where = keep_report(gedcom_path, text);
    show_report(text, where);
    const char* next = result == GEDCOM_DONE ? name : previous;
    snprintf(session.family.data_file_name, sizeof session.family.data_file_name, "%s", next);
    if (session.family.data_file_name[0] != '\0')
        data_file_ensure_open(session, session.family.data_file_name);
}

void files_export_gedcom(Session& session) {
    set_window_title("Export GEDCOM", colours.top_line_attr);
    clear_window();
    if (!session.family.pair_is_open) {
        put_text("\n No family file is open\n PRESS ANY KEY", colours.text_attr);
        get_key();
        return;
    }
    char name[sizeof session.family.data_file_name];
    snprintf(name, sizeof name, "%s", session.family.data_file_name);
    char file[GEDCOM_NAME_WIDTH + 1];
    snprintf(file, sizeof file, "%.36s.ged", name);
    if (!ask_name("\nWrite the GEDCOM file\n ", file)) return;
    static constexpr char VERSIONS[][13] = {"GEDCOM 5.5.1", "GEDCOM 7.0"};
    int version = 0;
    put_text("\n\nIn which version?", colours.text_attr);
    if (choose_numbered(VERSIONS, 2, &version) == KEY_ESC) return;
    std::string gedcom_path = std::string(session.configuration.data_directory) + file;
    if (fs_exists(gedcom_path.c_str())) {
        put_formatted(colours.text_attr, "\n%s exists. Replace it? ", gedcom_path.c_str());
        int answer = 'N';
        if (ask_yes_no('N', &answer) == KEY_ESC || answer != 'Y') return;
    }
    close_data_file_pair(session.family);
    if (session.family.pair_is_open) return;
    clear_window();
    put_text("\nWriting the GEDCOM file ...", colours.text_attr);
    std::string warnings, message;
    int result = GEDCOM_ERROR;
    in_data_directory(session, [&] {
        result =
            gedcom_export(session.family, name, file, version == 1 ? 7 : 5, nullptr, &warnings, &message);
    });
    std::string text = result == GEDCOM_DONE
                           ? "The family file " + std::string(name) + " is written to " + gedcom_path + "\n"
                           : "The GEDCOM file was not written: " + message + "\n";
    text += warnings;
    std::string where = keep_report(gedcom_path, text);
    show_report(text, where);
    snprintf(session.family.data_file_name, sizeof session.family.data_file_name, "%s", name);
    data_file_ensure_open(session, session.family.data_file_name);
}

} // namespace kinfolio
