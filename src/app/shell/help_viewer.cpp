// The help viewer: F1 shows the text of the current help topic from
// kinfolio.hlp, page by page, in a modal window.
//
// The help file is plain text. A line that begins with "." is a topic header and
// names the topic with the rest of the line; the lines after it, up to the next
// header or the end of the file, are the topic's text. Lines before the first
// header are never shown. A header belongs to a topic when its text begins with
// the topic's name, letters compared without regard to case; the first such
// header in the file wins.
//
// Lines are read HELP_LINE_MAX characters at a time; the rest of a longer line
// comes as a further piece, shown on a row of its own. Only a piece that starts
// a line can be a header. The file is opened and closed on every call; only its
// name is remembered, once it has been found: in the current directory, along
// the PATH, or else where it was installed with the program.

#include <cstdio>
#include <cstring>

#include "files/files.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace kinfolio {

char help_file_name[65] = "";

std::string help_program_dir;

// Where the help file lies relative to the program's directory: the installed
// data folder (<prefix>/bin/kinfolio finds <prefix>/share/kinfolio/), then the
// copy a build tree keeps in its doc/ folder.
bool find_help_beside_program(const std::string& dir, char* out, size_t n) {
    if (dir.empty()) return false;
    size_t slash = dir.rfind('/');
    std::string prefix = slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
    const std::string candidates[] = {
        prefix + "/share/kinfolio/kinfolio.hlp",
        dir + "/doc/kinfolio.hlp",
    };
    for (const std::string& name : candidates) {
        if (name.size() >= n || !fs_exists(name.c_str())) continue;
        std::memcpy(out, name.c_str(), name.size() + 1);
        return true;
    }
    return false;
}

static constexpr ScreenRect HELP_WINDOW = {23, 3, 76, 22};
static const char HELP_FILE[] = "kinfolio.hlp";

// Rows of a page: text on rows 0..HELP_PAGE_LINES, the prompt on the row below.
static const char MORE_LINE[] = "\xcd\xcd\xcd ... More - PRESS ANY KEY \xcd\xcd\xcd";
static const char END_LINE[] = " \xcd\xcd\xcd End - PRESS ANY KEY \xcd\xcd\xcd";
static const char NOT_AVAILABLE[] = "\nHelp file not available\n     PRESS ANY Key     ";

bool help_header_matches(const char* header_text, const char* topic) {
    for (; *topic != '\0'; ++topic, ++header_text) {
        if (to_upper(static_cast<unsigned char>(*topic)) !=
            to_upper(static_cast<unsigned char>(*header_text)))
            return false; // also ends at the header's end, which never equals a topic letter
    }
    return true;
}

// Shows "Help file not available" and waits for a key.
static void show_not_available() {
    put_text(NOT_AVAILABLE, colours.entry_attr);
    get_key();
}

// Writes one text line of the topic on a row of its own, from column 1, tabs
// expanded and cut to what the window can show.
static void write_help_line(int row, const char* text) {
    char expanded[81];
    tab_expand(expanded, sizeof expanded, text);
    int width = current_window->inner.right - current_window->inner.left; // columns 1..right
    move_to(row, 0);
    clear_to_line_end();
    move_to(row, 1);
    put_text_n(expanded, colours.text_attr, width);
}

// Reads the topic's lines from the open stream and pages them. Returns the last
// key: KEY_ESC when the user stopped at a "More" prompt, else 0. *end_row is the
// row for the End line: below the last text line, or below a "More" line that
// the topic's end left standing.
static int page_topic(FsStream* stream, const char* topic_and_page, int* end_row) {
    // "topic/PAGE": the topic from the line PAGE on (a dialogue's own page).
    char topic[HELP_LINE_MAX + 1];
    std::snprintf(topic, sizeof topic, "%s", topic_and_page);
    char* page = std::strchr(topic, '/');
    if (page != nullptr) *page++ = '\0';
    char piece[HELP_LINE_MAX + 1];
    bool found = false;
    bool at_line_start = true; // the next piece starts a line of the file
    bool in_header = false;    // the pieces read belong to a header line
    int row = 0;               // the row the next text line goes on
    bool more_pending = false; // the "More" line is on row 1 and not yet replaced

    while (fs_stream_gets(piece, sizeof piece, stream)) {
        size_t len = std::strlen(piece);
        bool line_ends = len > 0 && piece[len - 1] == '\n';
        if (line_ends) piece[--len] = '\0';
        if (len > 0 && piece[len - 1] == '\r') piece[--len] = '\0';
        bool starts_line = at_line_start;
        at_line_start = line_ends;

        if (starts_line) {
            in_header = piece[0] == '.';
            if (in_header) {
                if (found) break; // the topic ended
                found = help_header_matches(piece + 1, topic);
                continue;
            }
        } else if (in_header || len == 0) {
            // The rest of a long header, or the bare end of a line that filled
            // a whole piece.
            continue;
        }
        if (!found) continue;
        if (page != nullptr) {
            if (!starts_line || !help_header_matches(piece, page) || std::strlen(piece) != std::strlen(page))
                continue;
            page = nullptr; // the page begins here, at the top of the window
        }

        write_help_line(row, piece);
        more_pending = false;
        if (row < HELP_PAGE_LINES) {
            ++row;
            continue;
        }
        move_to(row + 1, 0);
        put_text(MORE_LINE, colours.text_attr);
        if (get_key() == KEY_ESC) return KEY_ESC;
        // The next page starts on row 1; the "More" line stands there until
        // the next text line replaces it.
        clear_window();
        move_to(1, 0);
        put_text(MORE_LINE, colours.text_attr);
        row = 1;
        more_pending = true;
    }
    *end_row = more_pending ? 2 : row;
    return 0;
}

int show_help(const char* topic) {
    open_window(HELP_WINDOW);
    set_window_title("HELP", colours.top_line_attr);
    clear_window();

    if (help_file_name[0] == '\0' && !find_on_path(HELP_FILE, help_file_name, sizeof help_file_name) &&
        !find_help_beside_program(help_program_dir, help_file_name, sizeof help_file_name)) {
        help_file_name[0] = '\0';
        show_not_available();
        close_window();
        return 0;
    }
    FsStream* stream = guarded_stream_open(help_file_name, "r");
    if (stream == nullptr) {
        show_not_available();
        close_window();
        return 0;
    }

    int end_row = 0;
    int last_key = page_topic(stream, topic, &end_row);
    guarded_stream_close(stream);
    if (last_key != KEY_ESC) {
        move_to(end_row, 0);
        put_text(END_LINE, colours.text_attr);
        get_key();
    }
    close_window();
    return 0;
}

} // namespace kinfolio
