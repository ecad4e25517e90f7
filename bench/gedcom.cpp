// GEDCOM exchange, timed: import and export of a file of 2,000 persons
// (couples with children over generations, each person with dates, places,
// an occupation and a note), and an import of the persons around one person
// of a file of 20,000 until the card file is full; then a researcher's file
// of 1,000 persons (sources, long places, titles, ids: kept lines in every
// card's comments) in and out. Prints the time of each step and the peak
// resident size of the process.
//
// Runs kinged's own import and export on the virtual console in a fresh
// temporary directory:
//     build/bench_gedcom

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/files.h"
#include "gedcom/gedcom.h"
#include "platform/asker.h"
#include "platform/platform.h"
#include "form/form.h"

using namespace kinfolio;

// The session the benchmark works in, as the program would. Made on first use, so
// that it goes before the machine's own state when the process ends.
static Session& bench_session() {
    static Session session;
    return session;
}

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    std::exit(1);
}

// A question of the core ends the benchmark with its text.
kinfolio::BatchAsker bench_asker("bench", "bench: the program asked a question: ");

// A file of `persons` persons: generation after generation of couples, each
// couple with three children, the first child of each couple marrying on.
std::string family_tree(int persons) {
    std::string g = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n";
    std::string fams;
    int families = 0;
    for (int k = 1; k <= persons; k++) {
        char text[512];
        std::snprintf(text, sizeof text,
                      "0 @I%d@ INDI\n1 NAME Given%d Middle /Surname%d/\n1 SEX %c\n1 BIRT\n2 DATE %d %s %d\n"
                      "2 PLAC Town %d\n1 DEAT\n2 DATE ABT %d\n1 OCCU Trade %d\n1 NOTE A note on person %d\n"
                      "2 CONT with a second line.\n",
                      k, k, k % 97, k % 2 ? 'M' : 'F', 1 + k % 28, k % 3 ? "MAR" : "OCT", 1700 + k % 250,
                      k % 50, 1760 + k % 250, k % 40, k);
        g += text;
    }
    // Persons 2k-1 and 2k marry; their children are the next unused persons.
    int next_child = 3;
    for (int husband = 1; husband + 1 <= persons && next_child <= persons; husband += 2) {
        families++;
        fams += "0 @F" + std::to_string(families) + "@ FAM\n1 HUSB @I" + std::to_string(husband) +
                "@\n1 WIFE @I" + std::to_string(husband + 1) + "@\n1 MARR\n2 DATE " +
                std::to_string(1720 + husband % 250) + "\n";
        for (int c = 0; c < 3 && next_child <= persons; c++, next_child++)
            if (next_child > husband + 1) fams += "1 CHIL @I" + std::to_string(next_child) + "@\n";
    }
    return g + fams + "0 TRLR\n";
}

// The same tree as a researcher's file: a source cited on every birth and
// death (with a page) and on every marriage, places too long for the card,
// a title and an id on some: every card takes kept lines in its comments.
std::string researched_tree(int persons) {
    std::string g = family_tree(persons);
    std::string out;
    size_t at = 0;
    int line = 0;
    while (at < g.size()) {
        size_t end = g.find('\n', at);
        std::string text = g.substr(at, end - at);
        at = end + 1;
        if (text == "0 TRLR") break;
        out += text + "\n";
        line++;
        if (text.rfind("2 PLAC Town ", 0) == 0)
            out.back() = ',', out += " Upper Valley County, Province of the North\n";
        if (text == "1 BIRT" || text == "1 DEAT" || text == "1 MARR")
            out += "2 SOUR @S" + std::to_string(line % 20 + 1) + "@\n3 PAGE folio " + std::to_string(line) +
                   "\n";
        if (text.rfind("1 SEX", 0) == 0 && line % 5 == 0)
            out += "1 TITL Reeve\n1 REFN " + std::to_string(line) + "\n";
    }
    for (int s = 1; s <= 20; s++)
        out += "0 @S" + std::to_string(s) + "@ SOUR\n1 TITL Parish register " + std::to_string(s) + "\n";
    return out + "0 TRLR\n";
}

// One long line of descent: `generations` couples, each the child of the
// couple before and with a second child besides, the line going on through
// the husband and the wife by turns. Families are written oldest first, or
// youngest first.
std::string deep_line(int generations, bool oldest_first) {
    std::string g = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n";
    // Generation k: the line's person 3k+1, the spouse 3k+2, the second child 3k+3.
    for (int k = 0; k < generations; k++)
        for (int i = 1; i <= 3; i++) {
            int id = 3 * k + i;
            bool male = (k % 2 == 0) == (i != 2);
            g += "0 @I" + std::to_string(id) + "@ INDI\n1 NAME Given" + std::to_string(id) + " /Line" +
                 std::to_string(k % 50) + "/\n1 SEX " + (male ? "M" : "F") + "\n";
        }
    for (int n = 0; n + 1 < generations; n++) {
        int k = oldest_first ? n : generations - 2 - n;
        std::string line = "@I" + std::to_string(3 * k + 1) + "@", spouse = "@I" + std::to_string(3 * k + 2) + "@";
        bool husband_line = k % 2 == 0;
        g += "0 @F" + std::to_string(k + 1) + "@ FAM\n1 HUSB " + (husband_line ? line : spouse) + "\n1 WIFE " +
             (husband_line ? spouse : line) + "\n1 CHIL @I" + std::to_string(3 * k + 4) + "@\n1 CHIL @I" +
             std::to_string(3 * k + 3) + "@\n";
    }
    return g + "0 TRLR\n";
}

void write_text(const char* path, const std::string& text) {
    int handle = fs_create(path);
    if (handle < 0 || fs_write(handle, text.data(), text.size()) != long(text.size()))
        fail("cannot write input");
    fs_close(handle);
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int import(const char* path, const char* name, const char* around, double* ms, std::string* closing) {
    ImportOptions options;
    options.gedcom_path = path;
    options.name = name;
    options.around = around;
    options.max_persons = 0;
    GedcomReport report;
    std::string message;
    Clock::time_point start = Clock::now();
    int result = gedcom_import(bench_session().family, &options, &report, &message);
    *ms = ms_since(start);
    if (result != GEDCOM_DONE) fail("import failed: " + message + report.closing);
    *closing = report.closing;
    return result;
}

} // namespace

int main() {
    set_asker(&bench_asker);
    std::string message;
    if (Status started = gedcom_start(bench_session().family); !started.is_ok()) fail(started.message());
    char dir[] = "/tmp/kinfolio-bench-gedcom-XXXXXX";
    if (mkdtemp(dir) == nullptr || !fs_change_dir(dir)) fail("no temporary directory");

    write_text("tree2000.ged", family_tree(2000));
    write_text("tree20000.ged", family_tree(20000));

    double ms;
    std::string closing;
    import("tree2000.ged", "TREE", "", &ms, &closing);
    std::printf("%-44s %9.1f ms   %s\n", "import 2,000 persons", ms, closing.c_str());

    std::string text, warnings;
    Clock::time_point start = Clock::now();
    if (gedcom_export(bench_session().family, "TREE", "out.ged", 5, &text, &warnings, &message) != GEDCOM_DONE)
        fail(message);
    std::printf("%-44s %9.1f ms\n", "export 2,000 persons (GEDCOM 5.5.1)", ms_since(start));
    start = Clock::now();
    if (gedcom_export(bench_session().family, "TREE", "out7.ged", 7, &text, &warnings, &message) != GEDCOM_DONE)
        fail(message);
    std::printf("%-44s %9.1f ms\n", "export 2,000 persons (GEDCOM 7.0)", ms_since(start));

    import("tree20000.ged", "AROUND", "@I10000@", &ms, &closing);
    std::printf("%-44s %9.1f ms   %s\n", "import --around from a file of 20,000", ms, closing.c_str());

    // A researcher's file: the cards' comments full of kept lines, and back.
    write_text("researched1000.ged", researched_tree(1000));
    import("researched1000.ged", "KEPT", "", &ms, &closing);
    std::printf("%-44s %9.1f ms   %s\n", "import 1,000 persons with sources", ms, closing.c_str());
    start = Clock::now();
    if (gedcom_export(bench_session().family, "KEPT", "kept.ged", 5, &text, &warnings, &message) != GEDCOM_DONE)
        fail(message);
    std::printf("%-44s %9.1f ms\n", "export 1,000 persons with sources", ms_since(start));

    // A line of 20,000 generations (60,000 persons): every link asks whether
    // it would make a person their own ancestor.
    write_text("line_oldest.ged", deep_line(20000, true));
    import("line_oldest.ged", "LINEO", "", &ms, &closing);
    std::printf("%-44s %9.1f ms   %s\n", "import a line of 20,000 generations", ms, closing.c_str());
    write_text("line_youngest.ged", deep_line(20000, false));
    import("line_youngest.ged", "LINEY", "", &ms, &closing);
    std::printf("%-44s %9.1f ms   %s\n", "the same, youngest family first", ms, closing.c_str());

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident size %ld KB\n", usage.ru_maxrss);
    std::printf("(files left in %s)\n", dir);
    return 0;
}
