// kinged: GEDCOM exchange for family files.
//
//   kinged import FILE.ged NAME [--like OTHER] [--report FILE] [--around XREF] [--max N]
//                               [--format 1.1|1.2]
//   kinged import FILE.ged NAME --append   (adds the persons to the existing pair)
//   kinged import FILE.ged --list          (or: kinged --list FILE.ged)
//   kinged export NAME FILE.ged [--gedcom 7]   (FILE "-" = standard output)
//
// Exit codes: 0 the pair or the file was made (an import may still have left
// items out: the report says which), 1 the GEDCOM file was refused, 2 a usage
// or file error.
#include <cstdlib>
#include <cstring>
#include <string>

#include "cards/cards.h"
#include "files/files.h"
#include "gedcom/gedcom.h"
#include "platform/asker.h"
#include "platform/hooks.h"
#include "platform/platform.h"

using namespace kinfolio;

namespace {

constexpr int STDOUT_HANDLE = 1;
constexpr int STDERR_HANDLE = 2;

const char USAGE[] =
    "usage: kinged import FILE.ged NAME [--like OTHER] [--report FILE] [--around XREF] [--max N]\n"
    "                                   [--format 1.1|1.2]\n"
    "       kinged import FILE.ged NAME --append [--report FILE]\n"
    "       kinged import FILE.ged --list\n"
    "       kinged export NAME FILE.ged [--gedcom 7]      (FILE.ged \"-\" = standard output)\n"
    "       kinged --help | --version\n";

void say(int handle, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        long n = fs_write(handle, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += size_t(n);
    }
}

// What the core tells goes to standard error; a question it would ask ends
// the run, the half-made pair and the markers removed first.
BatchAsker batch_asker("kinged", "kinged: stopped where the program would ask a question:\n  ",
                       gedcom_abandon);

// The engine's notices go the same way.
void notice_on_stderr(const char* text) {
    batch_asker.notice(text);
}

// A fatal error of the core ends the run with its message, nothing left behind.
[[noreturn]] void on_fatal_error(const char* message) {
    gedcom_abandon();
    say(STDERR_HANDLE, std::string("kinged: ") + (message != nullptr ? message : "") + "\n");
    std::_Exit(GEDCOM_ERROR);
}

// The core as a run needs it: the asker and hooks above, the desk's memory
// policy, and the built-in settings and event table.
// The family file a run works on; the memory hook serves its desk for as long
// as it lives.
struct CoreRun {
    FamilyFile family{&batch_asker};
    CoreRun() = default;
    CoreRun(const CoreRun&) = delete;
    CoreRun& operator=(const CoreRun&) = delete;
    ~CoreRun() { set_memory_hook(nullptr, nullptr); }
};

bool start_core(FamilyFile& family, std::string* message) {
    set_asker(&batch_asker);
    set_notice_hook(notice_on_stderr);
    set_fatal_error_hook(on_fatal_error);
    set_memory_hook(card_memory_hook, &family);
    card_memory_set_filing(family, file_cards_quietly);
    Status started = gedcom_start(family);
    if (!started.is_ok()) *message = started.message();
    return started.is_ok();
}

[[noreturn]] void on_exit(int code) {
    gedcom_abandon();
    std::_Exit(code == 0 ? 0 : GEDCOM_ERROR);
}

// A usage error: one line on standard error.
int usage(const std::string& why) {
    say(STDERR_HANDLE, "kinged: " + why + " (kinged --help shows how to call it)\n");
    return GEDCOM_ERROR;
}

bool take_number(const char* text, int* out) {
    char* end = nullptr;
    long v = strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 1 || v > 1000000) return false;
    *out = int(v);
    return true;
}

int run_import(int argc, char** argv) {
    ImportOptions options;
    options.max_persons = 0;
    std::string report_path;
    bool list = false;
    std::vector<std::string> plain;
    for (int i = 2; i < argc; i++) {
        std::string arg = argv[i];
        bool has_value = i + 1 < argc;
        if (arg == "--list")
            list = true;
        else if (arg == "--append")
            options.append = true;
        else if (arg == "--like" && has_value)
            options.like = argv[++i];
        else if (arg == "--report" && has_value)
            report_path = argv[++i];
        else if (arg == "--format" && has_value) {
            options.format_minor = import_format_from_text(argv[++i]);
            if (options.format_minor == 0) return usage("--format wants 1.1 or 1.2");
        } else if (arg == "--around" && has_value)
            options.around = argv[++i];
        else if (arg == "--max" && has_value) {
            if (!take_number(argv[++i], &options.max_persons))
                return usage("--max wants a number of persons");
        } else if (arg.size() > 1 && arg[0] == '-')
            return usage("unknown option " + arg);
        else
            plain.push_back(arg);
    }
    if (!options.around.empty() && options.around.front() != '@') options.around = "@" + options.around + "@";
    std::string message;
    CoreRun run;
    if (!start_core(run.family, &message)) return usage(message);
    if (list) {
        if (plain.size() != 1) return usage("--list wants one GEDCOM file");
        GedcomFile file;
        GedcomReport report;
        int loaded = gedcom_load(plain[0], &file, &report, &message);
        if (loaded == 0) return usage(message);
        if (loaded < 0) {
            say(STDERR_HANDLE, "kinged: file refused: " + message + "\n");
            return GEDCOM_REFUSED;
        }
        say(STDOUT_HANDLE, gedcom_list(&file));
        return GEDCOM_DONE;
    }
    if (plain.size() != 2) return usage("import wants a GEDCOM file and a family file name");
    options.gedcom_path = plain[0];
    options.name = plain[1];
    GedcomReport report;
    if (options.append && (!options.like.empty() || !options.around.empty() || options.max_persons > 0))
        return usage("--append takes the whole file and the pair's own events");
    int result = options.append ? gedcom_append(run.family, &options, &report, &message)
                                : gedcom_import(run.family, &options, &report, &message);
    if (result == GEDCOM_ERROR) {
        say(STDERR_HANDLE, "kinged: " + message + "\n");
        return result;
    }
    std::string text = report_text(&report);
    if (report_path.empty()) {
        say(STDOUT_HANDLE, text);
    } else {
        int handle = fs_create(report_path.c_str());
        if (handle < 0) {
            say(STDERR_HANDLE, "kinged: " + report_path + ": " + fs_error_text(fs_last_error()) + "\n");
            say(STDOUT_HANDLE, text);
            return result == GEDCOM_DONE ? GEDCOM_ERROR : result;
        }
        long n = fs_write(handle, text.data(), text.size());
        fs_close(handle);
        if (n != long(text.size())) {
            say(STDERR_HANDLE, "kinged: " + report_path + ": the report could not be written\n");
            return GEDCOM_ERROR;
        }
        if (result == GEDCOM_REFUSED) say(STDERR_HANDLE, "kinged: " + report.closing + "\n");
    }
    return result;
}

int run_export(int argc, char** argv) {
    int version = 5;
    std::vector<std::string> plain;
    for (int i = 2; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--gedcom" && i + 1 < argc) {
            std::string v = argv[++i];
            if (v == "7" || v == "7.0")
                version = 7;
            else if (v == "5" || v == "5.5.1")
                version = 5;
            else
                return usage("--gedcom wants 5.5.1 or 7");
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage("unknown option " + arg);
        } else {
            plain.push_back(arg);
        }
    }
    if (plain.size() != 2) return usage("export wants a family file name and a GEDCOM file");
    std::string message;
    CoreRun run;
    if (!start_core(run.family, &message)) return usage(message);
    std::string text, warnings;
    int result =
        gedcom_export(run.family, plain[0].c_str(), plain[1].c_str(), version, &text, &warnings, &message);
    if (!warnings.empty()) say(STDERR_HANDLE, warnings);
    if (result != GEDCOM_DONE) {
        say(STDERR_HANDLE, "kinged: " + message + "\n");
        return result;
    }
    if (plain[1] == "-") say(STDOUT_HANDLE, text);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    platform_set_exit_hook(on_exit);
    if (argc < 2) return usage("no command given");
    std::string command = argv[1];
    if (command == "import") return run_import(argc, argv);
    if (command == "export") return run_export(argc, argv);
    if (command == "--list" && argc == 3) {
        char* args[4] = {argv[0], const_cast<char*>("import"), argv[2], const_cast<char*>("--list")};
        return run_import(4, args);
    }
    int answered = answer_command_line_option("kinged", argv[1], USAGE); // --help, --version, -x
    if (answered >= 0) return answered;
    return usage("unknown command \"" + command + "\"");
}
