// Where a print job goes: the destination dialogue in the current window, and
// closing the text file at the end of the job.
//
// States of the printer's line count:
//   printer job        current_line counts the printer's page
//   text-file job      the printer's count waits in saved_printer_line
//                      (open_print_target parks it; the next open_print_target
//                      brings it back), current_line counts the file's page
#include "print/print.h"

#include <cstdio>
#include <cstdlib>

namespace kinfolio {

// Writes a question on a new line of the current window and runs a numbered
// choice over the texts starting on `initial`. The highlighted entry is taken
// whatever key ends the choice.
static int choose(const char* question, TextRows items, int count, int initial) {
    show_bottom_line(CHOICE_KEYS_LINE, colours.bottom_line_attr);
    put_text(question, colours.text_attr);
    int index = initial;
    choose_numbered(items, count, &index);
    return index;
}

// A yes/no question at the cursor; true for yes.
static bool ask(const char* question, int default_answer) {
    show_bottom_line(YES_NO_KEYS_LINE, colours.bottom_line_attr);
    put_text(question, colours.text_attr);
    int answer = default_answer;
    ask_yes_no(default_answer, &answer);
    return answer == 'Y';
}

// Offers the next page number in a 4-character field; the leading digits typed
// become the number (none gives 0).
static void ask_page_number() {
    show_bottom_line(FIELD_KEYS_LINE, colours.bottom_line_attr);
    put_text("\n Starting page number:", colours.text_attr);
    if (print_channel.next_page_number == 0) print_channel.next_page_number = 1;
    char text[16];
    std::snprintf(text, sizeof text, "%d ", print_channel.next_page_number);
    int line, col;
    get_position(&line, &col);
    edit_field(line, col, text, 4, colours.entry_attr);
    int number = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; p++) number = number * 10 + (*p - '0');
    print_channel.next_page_number = static_cast<int16_t>(number);
}

enum ExistingChoice { TRY_OTHER_NAME, DESTROY_OLD, APPEND_TO_OLD, CANCEL_EXISTING };
enum TranslationChoice { NO_TRANSLATION, ASCII_ONLY, SYSTEM_PRINTER, UTF8_TEXT, CANCEL_TRANSLATION };

// Asks for the file, what to do when it exists and, for a text file, the
// translation, and opens it. nullptr when the user cancelled (ESC in the name
// field too). A name typed is offered again when the user tries another one.
// A PDF file is a document of its own: it is never appended to, and its pages
// show the characters themselves (no translation is asked).
static FsStream* open_print_file(bool pdf) {
    char print_file_name[PRINT_FILE_NAME_WIDTH + 1] = "";
    static constexpr char EXISTING[][19] = {"Try different name", "Destroy old file", "Append to old file",
                                           "Cancel"};
    static constexpr char EXISTING_PDF[][19] = {"Try different name", "Destroy old file", "Cancel"};
    static constexpr char TRANSLATIONS[][32] = {"None, IBM PC Graphic Characters",
                                               "Only ASCII Standard Characters",
                                               "Translate for System Printer", "UTF-8 text", "Cancel"};
    for (;;) {
        clear_window();
        show_top_line("ESC - Cancel Printing", colours.top_line_attr);
        show_bottom_line(FIELD_KEYS_LINE, colours.bottom_line_attr);
        put_text("\n Enter desired file name:\n", colours.text_attr);
        int line, col;
        get_position(&line, &col);
        int key = edit_field(line, col, print_file_name, PRINT_FILE_NAME_WIDTH, colours.entry_attr);
        show_top_line("", colours.top_line_attr);
        if (key == KEY_ESC) return nullptr;

        const char* mode = "w";
        FsStream* existing = guarded_stream_open(print_file_name, "r");
        if (existing != nullptr) {
            guarded_stream_close(existing);
            put_formatted(colours.text_attr, "\n File (%s) already exists,", print_file_name);
            int choice = pdf ? choose("", EXISTING_PDF, 3, 2) : choose("", EXISTING, 4, CANCEL_EXISTING);
            if (pdf && choice == 2) choice = CANCEL_EXISTING;
            if (choice == TRY_OTHER_NAME) {
                print_channel.current_line = 0;
                continue;
            }
            if (choice == CANCEL_EXISTING) return nullptr;
            if (choice == APPEND_TO_OLD) mode = "a";
        } else {
            print_channel.current_line = 0;
        }

        if (pdf) {
            print_channel.translation = nullptr;
        } else {
            int translation = choose("\n Character Translation:", TRANSLATIONS, 5, CANCEL_TRANSLATION);
            if (translation == CANCEL_TRANSLATION) return nullptr;
            print_channel.translation = translation == ASCII_ONLY       ? ASCII_ONLY_TABLE.data()
                                        : translation == SYSTEM_PRINTER ? printer_table
                                                                        : nullptr;
            print_channel.utf8_text = translation == UTF8_TEXT;
        }

        FsStream* stream = pdf ? guarded_stream_open_binary(print_file_name, "w")
                               : guarded_stream_open(print_file_name, mode);
        if (stream != nullptr) return stream;
        put_formatted(colours.text_attr, "\n\n Can't Open file (%s),", print_file_name);
        if (!ask(" Try again? ", 'N')) return nullptr;
    }
}

// The dialogue shows its own prompt lines: no top line (ESC in a choice takes
// the highlighted entry), the keys of each question at the bottom, and an
// empty bottom line once it is done, for the job's output that follows.
static PrintTarget ask_print_target(Session& session);

PrintTarget open_print_target(Session& session) {
    HelpTopicScope help(session, "reports/PRINTING"); // every step of the dialogue
    show_top_line("", colours.top_line_attr);
    PrintTarget target = ask_print_target(session);
    show_bottom_line("", colours.bottom_line_attr);
    return target;
}

static PrintTarget ask_print_target(Session& session) {
    static constexpr char DESTINATIONS[][10] = {"Printer", "Text File", "PDF File", "Cancel"};
    enum { TO_PRINTER, TO_TEXT_FILE, TO_PDF_FILE, TO_NOWHERE };

    clear_window();
    int destination = choose("\n Where should file be printed?", DESTINATIONS, 4, TO_NOWHERE);
    if (destination == TO_NOWHERE) return NO_PRINT_TARGET;
    if (destination == TO_PRINTER && ask("\n Check printer setup? ", 'N'))
        printer_setup(session, 0); // the printer dialogue in a window of its own

    if (!print_channel.setup_loaded) {
        load_printer_setup(session, session.configuration.printer.setup_name);
        print_channel.setup_loaded = true;
    }
    if (print_channel.page_number_column != 0) ask_page_number();
    if (print_channel.saved_printer_line != 0) {
        print_channel.current_line = print_channel.saved_printer_line;
        print_channel.saved_printer_line = 0;
    }
    if (destination == TO_PRINTER) return PRINTER_TARGET;

    print_channel.saved_printer_line = print_channel.current_line;
    print_channel.current_line = 0;
    bool pdf = destination == TO_PDF_FILE;
    FsStream* stream = open_print_file(pdf);
    if (stream == nullptr) {
        // No file after all: the printer's page count comes back at once.
        print_channel.current_line = print_channel.saved_printer_line;
        print_channel.saved_printer_line = 0;
        print_channel.translation = printer_table;
        print_channel.utf8_text = false;
        return NO_PRINT_TARGET;
    }
    if (pdf)
        return PrintTarget{false, nullptr,
                           pdf_pages_open(stream, session.configuration.printer.printable_width,
                                          session.configuration.printer.paper_length)};
    return PrintTarget{false, stream, nullptr};
}

void close_print_target(Session& session, PrintTarget target) {
    if (is_printer(target)) finish_printer_job(session);
    if (target.pdf != nullptr) {
        Status written = pdf_pages_close(target.pdf);
        if (!written.is_ok() && print_channel.output_active) {
            message_box("Error writing file to disk - aborting print");
            print_channel.output_active = false;
        }
    }
    if (!is_printer(target) && target.stream != nullptr) {
        // The stream keeps bytes back; a close that cannot write them out has
        // cut the file short, which the user must hear about. The file is on
        // the disk before the job is reported done.
        int synced = fs_stream_sync(target.stream);
        if ((guarded_stream_close(target.stream) != 0 || synced != 0) && print_channel.output_active) {
            message_box("Error writing file to disk - aborting print");
            print_channel.output_active = false;
        }
    }
    print_channel.translation = printer_table;
    print_channel.utf8_text = false;
}

void finish_print_job(Session& session, PrintTarget target) {
    end_print_page(session, target);
    close_print_target(session, target);
}

} // namespace kinfolio
