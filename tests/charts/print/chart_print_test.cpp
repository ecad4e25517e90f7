// Printed pedigree and descendant charts, written through the print channel
// into a text file of the test's temporary directory and read back.
#include "charts/charts_fixture.h"

#include "reports/reports.h"

#include <algorithm>

using namespace kinfolio;

namespace {

// Base fixture of the printing tests. The helpers go from a card number to text: pedigree or
// descendants takes the card's summary, the _of variant sets the generations, printed runs the
// chart into a file, and readable turns the bytes into comparable text. The continuation and
// printed lists live in the session and are not reset between two charts of one test, so a test
// printing a second chart empties them itself when the first must not count.
class ChartPrint : public ChartsTest {
public:
    void SetUp() override {
        ChartsTest::SetUp();
        print_channel_reset();
        chart_list_clear(session(), &session().chart.continuation_list);
        chart_list_clear(session(), &session().chart.printed_list);
        // The chart title and the references to other charts are this prefix with a number after
        // it. The helpers print chart 1, so "CHART " gives " CHART 1", and a test that sets "CHART
        // 1-" gets " CHART 1-1".
        snprintf(session().chart.label, sizeof session().chart.label, "CHART ");
    }
    void TearDown() override {
        chart_list_free(&session().chart.continuation_list);
        chart_list_free(&session().chart.printed_list);
        print_channel_reset();
        ChartsTest::TearDown();
    }

    // Runs fn with a text-file target of `width` characters a line (bytes as
    // they are), the keys waiting; the file's text with the line-drawing
    // characters as UTF-8 and CR LF as "\n".
    std::string printed(const std::function<void(PrintTarget)>& fn, int width,
                        const std::vector<int>& keys = {}, std::vector<std::string>* screens = nullptr) {
        // One name serves each chart and "w" empties the file, so tmp.read("chart.txt") in a test
        // returns the raw bytes of the latest chart only.
        std::string path = tmp.file("chart.txt");
        FsStream* stream = guarded_stream_open(path.c_str(), "w");
        // EXPECT and not ASSERT, here and below: a failing ASSERT returns without a value, which
        // does not compile in a function that returns a string.
        EXPECT_NE(stream, nullptr);
        PrintTarget target{false, stream};
        print_channel_reset(); // each chart on a fresh page
        print_channel.translation = nullptr;
        // The cast keeps eight bits, so the width must stay at 255 or less. A pedigree page of 8
        // generations still fits (1 + 31 * 8 = 249), while 9 would ask for 280 and get 24.
        print_channel.print_width = uint8_t(width);
        EXPECT_TRUE(set_print_spacing(session(), target, 0, 0));
        std::vector<std::string> seen;
        FlowResult r = run_flow_watching([&] { fn(target); }, keys, &seen);
        // Only running out of keys fails here. Keys left unread are accepted, which the memory
        // test needs because it hands over more than a run may use.
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        if (screens) *screens = seen;
        // The target is closed before the file is read back, since text still buffered in the
        // stream would be missing from the result.
        close_print_target(session(), target);
        return readable(tmp.read("chart.txt"));
    }

    static std::string readable(const std::string& bytes) {
        std::string out;
        for (size_t i = 0; i < bytes.size(); i++) {
            // Where char is signed, byte 196 reads as -60 and would match none of the cases below,
            // so the switch works on the unsigned value.
            unsigned char c = static_cast<unsigned char>(bytes[i]);
            switch (c) {
                case 196: out += "─"; break;
                case 179: out += "│"; break;
                case 180: out += "┤"; break;
                case 197: out += "┼"; break;
                case 218: out += "┌"; break;
                case 195: out += "├"; break;
                case 192: out += "└"; break;
                case '\r':
                    // The break leaves the switch only: the CR is dropped and the next round
                    // appends the LF. A CR without an LF becomes "<CR>", so that it shows up in a
                    // comparison.
                    if (i + 1 < bytes.size() && bytes[i + 1] == '\n') break;
                    out += "<CR>";
                    break;
                default: out += char(c);
            }
        }
        // A line-drawing character is now three bytes long, so columns can no longer be counted by
        // index. Cut lines to columns before calling this, as the full-page test does.
        return out;
    }

    std::string pedigree(int subject, int generations, int per_page, const std::vector<int>& keys = {},
                         std::vector<std::string>* screens = nullptr) {
        return pedigree_of(summary_of(subject), generations, per_page, keys, screens);
    }
    // Takes the summary by value, so the chart works on a copy, and a caller can fetch the summary
    // well before it prints. The chart's depth goes through the session and the page's through the
    // argument. A generation is 31 columns wide, 30 of box and one of connector, so a page of
    // three is 1 + 31 * 3 = 94 wide.
    std::string pedigree_of(CardSummary s, int generations, int per_page, const std::vector<int>& keys = {},
                            std::vector<std::string>* screens = nullptr) {
        session().chart.generations = generations;
        return printed([&](PrintTarget t) { print_pedigree_chart(session(), &s, t, 1, per_page); },
                       1 + 31 * per_page, keys, screens);
    }
    std::string descendants(int subject, int generations, const std::vector<int>& keys = {},
                            std::vector<std::string>* screens = nullptr) {
        return descendants_of(summary_of(subject), generations, keys, screens);
    }
    std::string descendants_of(CardSummary s, int generations, const std::vector<int>& keys = {},
                               std::vector<std::string>* screens = nullptr) {
        session().chart.generations = generations;
        // Each generation indents the list by three columns, hence the factor: two generations
        // give a line of 3 * 2 + 57 = 63 characters.
        return printed([&](PrintTarget t) { print_descendant_chart(session(), &s, t, 1); },
                       3 * generations + 57, keys, screens);
    }
};

// The family of most tests: Ann (1) with her parents John (2) and Mary (3),
// married; John's parents Old (4) and Jane (5).
struct Family {
    int ann, john, mary, old, jane;
};

// People a test adds get the numbers after these five, so the first one is card 6, as "#0006" in
// the descendant list shows.
class ChartPrintFamily : public ChartPrint {
public:
    void SetUp() override {
        ChartPrint::SetUp();
        // The order of these five calls matters: cards are numbered as they are made, and the
        // expected texts contain the numbers, such as "#0004" for Old.
        f.ann = person("Smith,Ann", 1900, 1970);
        f.john = person("Smith,John", 1870, 1940);
        f.mary = person("Brown,Mary", 1875);
        f.old = person("Smith,Old", 1840, 1900);
        f.jane = person("Green,Jane");
        parent_of(f.ann, f.john);
        parent_of(f.ann, f.mary);
        parent_of(f.john, f.old);
        parent_of(f.john, f.jane);
        // The marriage is what puts a "Married Date" line in the boxes of John and Mary. Old and
        // Jane are not married here, so theirs go from birth straight to death.
        married(f.john, f.mary);
    }
    Family f;
};

TEST_F(ChartPrintFamily, ThreeGenerationsOnAWiderPageStandRightOfTheSubjectsBox) {
    std::string out = pedigree(f.ann, 2, 3);
    const char* expected =
        " CHART 1\n"
        "\n"
        "                                                              Smith,Old\n"
        "                                                             ┌──────────────────────────────\n"
        "                                                             │  4 Birth   Date:  __ ___ 1840\n"
        "                                                             │    Place:____________________\n"
        "                                                             │    Death   Date:  __ ___ 1900\n"
        "                               Smith,John                    │    Place:____________________\n"
        "                              ┌──────────────────────────────┤\n"
        "                              │  2 Birth   Date:  __ ___ 1870│\n"
        "                              │    Place:____________________│\n"
        "                              │    Married Date:  __ ___ ____│Green,Jane\n"
        "                              │    Place:____________________└──────────────────────────────\n"
        "                              │    Death   Date:  __ ___ 1940   5 Birth   Date:  __ ___ ____\n"
        "Smith,Ann                     │    Place:____________________     Place:____________________\n"
        "──────────────────────────────┤                                   Death   Date:  __ ___ ____\n"
        "  1 Birth   Date:  __ ___ 1900│                                   Place:____________________\n"
        "    Place:____________________│\n"
        "    Death   Date:  __ ___ 1970│\n"
        "    Place:____________________│\n"
        "                              │Brown,Mary\n"
        "                              └──────────────────────────────\n"
        "                                 3 Birth   Date:  __ ___ 1875\n"
        "                                   Place:____________________\n"
        "                                   Married Date:  __ ___ ____\n"
        "                                   Place:____________________\n"
        "                                   Death   Date:  __ ___ ____\n"
        "                                   Place:____________________\n"
        " \n"
        "\n";
    EXPECT_EQ(out, expected);
    // Everybody placed counts as printed for the later charts of the report.
    for (int n : {f.john, f.mary, f.old, f.jane}) EXPECT_GT(chart_list_find(&session().chart.printed_list, n), 0) << n;
    // Nobody at the last generation has parents on file, so no one is left for a later chart.
    EXPECT_EQ(session().chart.continuation_list.count, 0);
}

TEST_F(ChartPrintFamily, FullPageChartPutsTheSubjectBetweenParentsFarApart) {
    // Three generations on a page of three: John's side fills 36 lines, so
    // his row and Mary's lie 22 apart and the subject's box goes between
    // them, 2 + 10 lines below John's name, where the connector is cut away.
    for (int parent : {f.old, f.jane})
        for (const char* name : {"Far,One", "Far,Two"}) parent_of(parent, person(name));
    session().chart.collect_report_cards = true;
    // Emptied first, so that the count checked at the end belongs to this chart alone: Ann, two
    // parents, two grandparents and the four added here make 9.
    report_list_clear(session().family.report_list);
    pedigree(f.ann, 3, 3);
    std::vector<std::string> lines;
    std::string raw = tmp.read("chart.txt");
    // Splits the raw bytes, where one byte is one column, at each CR LF. Text after the last CR LF
    // would be left out.
    for (size_t at = 0, end; (end = raw.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(raw.substr(at, end - at));
    ASSERT_GT(lines.size(), 40u);
    // The first 31 columns of a chart line (print_line drops trailing blanks).
    auto left = [&](int chart_line) {
        // The + 2 skips the title and the blank line under it. The line is padded back to 31
        // columns before readable, while its size still equals its width.
        std::string line = lines[size_t(chart_line) + 2].substr(0, 31);
        return readable(line + std::string(31 - line.size(), ' '));
    };
    const std::string blanks(31, ' ');
    EXPECT_EQ(left(14), "  Smith,John" + std::string(19, ' '));
    EXPECT_EQ(left(15), " ┌─────────────────────────────");
    EXPECT_EQ(left(24), " │" + std::string(29, ' '));
    EXPECT_EQ(left(25), blanks);
    EXPECT_EQ(left(26), "Smith,Ann" + std::string(22, ' '));
    EXPECT_EQ(left(27), "────────────────────────────── ");
    EXPECT_EQ(left(28), "  1 Birth   Date:  __ ___ 1900 ");
    EXPECT_EQ(left(29), "    Place:____________________ ");
    EXPECT_EQ(left(30), "    Death   Date:  __ ___ 1970 ");
    EXPECT_EQ(left(31), "    Place:____________________ ");
    EXPECT_EQ(left(32), blanks);
    EXPECT_EQ(left(33), blanks);
    EXPECT_EQ(left(34), " │" + std::string(29, ' '));
    EXPECT_EQ(left(36), " │Brown,Mary" + std::string(19, ' '));
    EXPECT_EQ(left(37), " └─────────────────────────────");
    // The cards of everybody on the chart go to the report.
    EXPECT_EQ(session().family.report_list.count, 9);
    EXPECT_EQ(session().family.report_list.numbers[0], f.ann);
}

TEST_F(ChartPrintFamily, DescendantListCarriesCardNumbersAndContinuations) {
    int tom = person("Smith,Tom", 1872);
    // Kid is three generations below Old and the chart shows two. That makes Ann, at the edge,
    // someone with children still to print, so she gets "See CHART 1-2" and a place on the
    // continuation list.
    int kid = person("Jones,Kid", 1925);
    parent_of(tom, f.old);
    parent_of(kid, f.ann);
    married(f.old, f.jane);
    snprintf(session().chart.label, sizeof session().chart.label, "CHART 1-");
    std::string out = descendants(f.old, 2);
    EXPECT_EQ(out, " CHART 1-1\n"
                   "\n"
                   "  Smith,Old (1840 - 1900)  #0004\n"
                   "  +Green,Jane  ( ? - )  #0005\n"
                   "  :  Smith,John (1870 - 1940)  #0002\n"
                   "  :  +Brown,Mary (1875 - )  #0003\n"
                   "  :  .  Smith,Ann (1900 - 1970)  #0001 See CHART 1-2\n"
                   "  :  Smith,Tom (1872 - )  #0006\n"
                   "\n");
    ASSERT_EQ(session().chart.continuation_list.count, 1);
    EXPECT_EQ(session().chart.continuation_list.numbers[0], f.ann);

    // The next chart of the report meets Ann again: printed already.
    chart_list_clear(session(), &session().chart.continuation_list);
    // The first chart put its people on this list, John among them. Emptying it and adding Ann
    // alone leaves her as the only one already printed when John becomes the subject.
    session().chart.printed_list.count = 0;
    chart_list_add(session(), &session().chart.printed_list, f.ann);
    out = descendants(f.john, 1);
    EXPECT_NE(out.find("  Smith,Ann (1900 - 1970)  #0001 Printed on previous chart\n"), std::string::npos)
        << out;
}

// In an enlarged file the numbers take five digits, as on its cards.
TEST_F(ChartPrintFamily, TheDescendantListOfAnEnlargedFileNumbersWithFiveDigits) {
    set_file_version(session().family, FILE_VERSION_WIDE_MINOR);
    std::string out = descendants(f.john, 1);
    EXPECT_NE(out.find("  Smith,John (1870 - 1940)  #00002\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  :  Smith,Ann (1900 - 1970)  #00001\n"), std::string::npos) << out;
    // The checks above are EXPECTs, so the version is set back even when one of them fails.
    set_file_version(session().family, FILE_VERSION_MINOR);
}

TEST_F(ChartPrintFamily, PeopleBeyondTheLastGenerationAreMarkedWhereTheyContinue) {
    // Mary is John's half-sister: Old stands twice at the last generation.
    // Jane was printed on an earlier chart, and a damaged card makes Ann her
    // own grandmother.
    int eve = person("Green,Eve");
    // Adam and Eve are there only to give Old and Jane parents. Someone at the last generation
    // without parents would have nothing to continue and get no note.
    int adam = person("Old,Adam");
    parent_of(f.mary, f.old);
    parent_of(f.mary, f.ann);
    parent_of(f.old, adam);
    parent_of(f.jane, eve);
    chart_list_add(session(), &session().chart.printed_list, f.jane);
    snprintf(session().chart.label, sizeof session().chart.label, "CHART 2-");
    // The last generation reads Old and Jane for John, then Old and Ann for Mary. Each has a note
    // in place of dates and takes four lines, so the parents' names are only eight lines apart,
    // too few for the subject's nine.
    std::string out = pedigree(f.ann, 2, 2);

    auto count_of = [&](const std::string& text) {
        int n = 0;
        for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) n++;
        return n;
    };
    EXPECT_EQ(count_of("Smith,Old\n"), 2) << out;
    EXPECT_EQ(count_of("   Continued on CHART 2-2\n"), 2) << out;
    EXPECT_EQ(count_of("   Printed on previous chart\n"), 1) << out;
    EXPECT_EQ(count_of("   Subject of this chart\n"), 1) << out;
    EXPECT_EQ(out.find("Old,Adam"), std::string::npos) << out;
    // Old stands on the chart twice but is listed once, so both of his notes lead to the same
    // chart 2-2.
    ASSERT_EQ(session().chart.continuation_list.count, 1);
    EXPECT_EQ(session().chart.continuation_list.numbers[0], f.old);

    // A full-width chart with no room left of its parents: the subject's
    // block goes above the chart.
    EXPECT_EQ(out.substr(0, out.find("Smith,John")),
              " CHART 2-1\n"
              "\n"
              "Smith,Ann\n"
              "──────────────────────────────\n"
              "  1 Birth   Date:  __ ___ 1900\n"
              "    Place:____________________\n"
              "    Death   Date:  __ ___ 1970\n"
              "    Place:____________________\n"
              "\n"
              "                                 Smith,Old\n"
              "                                ┌──────────────────────────────\n"
              "  ");
}

TEST_F(ChartPrint, NobodyToChartPrintsTheLoneBoxOrTheNoDescendantsLine) {
    int ann = person("Smith,Ann", 1900);
    int bob = person("Jones,Bob");
    int cid = person("Brown,Cid");
    married(ann, bob);
    married(ann, cid);
    // With two marriages on the card the box says "1st Mrg" in place of "Married". The spouses
    // alone do not make a descendant chart: without children only the one line below is printed.
    std::string out = pedigree(ann, 3, 3);
    EXPECT_EQ(out, " CHART 1\n"
                   "\n"
                   "Smith,Ann\n"
                   "──────────────────────────────\n"
                   "  1 Birth   Date:  __ ___ 1900\n"
                   "    Place:____________________\n"
                   "    1st Mrg Date:  __ ___ ____\n"
                   "    Place:____________________\n"
                   "    Death   Date:  __ ___ ____\n"
                   "    Place:____________________\n"
                   " \n"
                   "\n");
    EXPECT_EQ(descendants(ann, 3), " No Descendants found for: Smith,Ann\n");
}

TEST_F(ChartPrint, OneParentContinuedElsewhereStillLeavesTheSubjectsBoxRoom) {
    // One parent, whose ancestors continue on the next chart, takes four
    // lines; the subject's family keeps the nine of a box.
    int ann = person("Smith,Ann", 1900, 1970);
    int john = person("Smith,John");
    parent_of(ann, john);
    parent_of(john, person("Smith,Old"));
    // Old is not shown, but he is the reason John is continued. Ann's text takes six lines, and
    // the three blank ones fill it up to nine.
    EXPECT_EQ(pedigree(ann, 1, 2), " CHART 1\n"
                                   "\n"
                                   "Smith,Ann                      Smith,John\n"
                                   "──────────────────────────────┼──────────────────────────────\n"
                                   "  1 Birth   Date:  __ ___ 1900    Continued on CHART 2\n"
                                   "    Place:____________________\n"
                                   "    Death   Date:  __ ___ 1970\n"
                                   "    Place:____________________\n"
                                   " \n"
                                   " \n"
                                   " \n"
                                   "\n");
    ASSERT_EQ(session().chart.continuation_list.count, 1);
    EXPECT_EQ(session().chart.continuation_list.numbers[0], john);
}

TEST_F(ChartPrintFamily, EscapeStopsTheChartAndFreesIt) {
    // Each byte sent polls the keyboard once: n other keys let n bytes out.
    auto sent = [](const std::string& raw) {
        // A line end is one byte sent but two in the file, CR and LF, so the CRs are taken off
        // before comparing with the number of keys.
        return raw.size() - size_t(std::count(raw.begin(), raw.end(), '\r'));
    };
    pedigree(f.ann, 2, 3);
    const std::string whole = tmp.read("chart.txt");
    for (int bytes : {0, 1, 200}) {
        SCOPED_TRACE(bytes);
        // Parentheses are needed: braces would make a list of two keys, the number itself and 'x'.
        std::vector<int> keys(size_t(bytes), 'x');
        keys.push_back(KEY_ESC);
        session().chart.printed_list.count = 0; // the same chart again, not a later one of the report
        pedigree(f.ann, 2, 3, keys);
        EXPECT_FALSE(print_channel.output_active);
        std::string raw = tmp.read("chart.txt");
        EXPECT_EQ(sent(raw), size_t(bytes));
        // What did get out must be the beginning of the full chart, byte for byte. With 0 keys
        // before Escape the file is empty.
        EXPECT_EQ(whole.compare(0, raw.size(), raw), 0);
    }
    std::vector<int> keys(30, 'x');
    keys.push_back(KEY_ESC);
    descendants(f.old, 3, keys);
    EXPECT_EQ(sent(tmp.read("chart.txt")), 30u);
}

TEST_F(ChartPrintFamily, ALongChartRunsOverPagesWithNothingLost) {
    // Five generations of ancestors on a page of five: 16 people at the
    // last generation, each a box of 9 lines.
    std::vector<int> generation = {f.ann};
    // Counts the people added over the five rounds: 2 + 4 + 8 + 16 + 32 = 62. The number also
    // makes each name unique.
    int made = 0;
    for (int g = 0; g < 5; g++) {
        std::vector<int> next;
        for (int child : generation) {
            for (int k = 0; k < 2; k++) {
                int p = person("Line,P" + std::to_string(++made));
                parent_of(child, p);
                next.push_back(p);
            }
        }
        generation = next;
    }
    std::string out = pedigree(f.ann, 5, 5);
    for (int i = 1; i <= made; i++) {
        std::string name = "Line,P" + std::to_string(i);
        // The character after the name is part of the search, since "Line,P1" would otherwise be
        // found inside "Line,P10".
        size_t at = out.find(name + " ");
        if (at == std::string::npos) at = out.find(name + "\n");
        EXPECT_NE(at, std::string::npos) << name;
    }
    EXPECT_GT(std::count(out.begin(), out.end(), '\n'), 2 * 66);
}

TEST_F(ChartPrintFamily, DamagedLinksNeverCrashAndPrintNothing) {
    struct Case {
        const char* what;
        bool pedigree;
        LinkList list;
        const char* message;
    };
    const Case cases[] = {
        {"parent beyond the file", true, PARENTS, "Can not print this chart"},
        {"child beyond the file", false, CHILDREN, "Can not print this chart."},
        {"spouse beyond the file", false, SPOUSES, "Can not print this chart."},
    };
    // The file has five cards, so 900 to 902 point at nobody. Ann's pedigree comes to the first
    // link through Mary, and Old's descendants meet the other two, on John's card and on his own.
    raw_link(f.mary, PARENTS, 900);
    raw_link(f.john, CHILDREN, 901);
    raw_link(f.old, SPOUSES, 902);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> screens;
        run_flow([] { clear_window(); }, {});
        // The message of the previous case must be gone from the screen, or the check after the
        // chart could pass on the old one.
        ASSERT_FALSE(screen_contains("Can not"));
        std::string out =
            c.pedigree ? pedigree(f.ann, 3, 3, {}, &screens) : descendants(f.old, 3, {}, &screens);
        EXPECT_EQ(out, "");
        EXPECT_TRUE(screen_contains(c.message)) << vconsole_dump();
        // The two messages differ only in the full stop, which the pedigree's lacks. Searching for
        // the text with the stop therefore tells which chart gave up.
        EXPECT_EQ(screen_contains("Can not print this chart."), !c.pedigree);
    }
}

} // namespace

namespace {

TEST_F(ChartPrintFamily, MemoryRunningOutGivesTheMessageAndHoldsNothing) {
    // A chart is printed whole or not at all: the tree and its text are
    // made before the first line goes out.
    pedigree(f.ann, 2, 3);
    const std::string whole_pedigree = tmp.read("chart.txt");
    session().chart.printed_list.count = 0;
    descendants(f.old, 3);
    const std::string whole_descendants = tmp.read("chart.txt");
    // Both summaries are taken while memory is plentiful, so that only the printing has to manage
    // with what is left.
    const CardSummary ann = summary_of(f.ann);
    const CardSummary old = summary_of(f.old);
    int failed = 0;
    for (size_t left : {size_t(0), size_t(600), size_t(3000), size_t(20000)}) {
        for (bool is_pedigree : {true, false}) {
            SCOPED_TRACE(std::to_string(left) + (is_pedigree ? " pedigree" : " descendants"));
            // Lists filled by the run before would turn dates into notes such as "Printed on
            // previous chart", and the text would no longer equal the whole chart kept above.
            session().chart.printed_list.count = 0;
            session().chart.continuation_list.count = 0;
            run_flow([] { clear_window(); }, {});
            // Takes everything except `left` bytes. The subtraction is unsigned, so more than
            // `left` must be available at this point.
            void* hog = mem_alloc(mem_available() - left);
            ASSERT_NE(hog, nullptr);
            std::vector<int> keys(60, KEY_ENTER); // for the memory messages
            if (is_pedigree)
                pedigree_of(ann, 2, 3, keys);
            else
                descendants_of(old, 3, keys);
            mem_free(hog);
            std::string raw = tmp.read("chart.txt");
            if (raw.empty()) {
                EXPECT_TRUE(
                    screen_contains(is_pedigree ? "Can not print this chart" : "Can not print this chart."));
                failed++;
            } else {
                EXPECT_EQ(raw, is_pedigree ? whole_pedigree : whole_descendants);
            }
        }
    }
    EXPECT_GT(failed, 0);
    // Four sizes with two charts each make 8 runs. At least one must fail and one succeed, or the
    // loop would have tested only one of the two outcomes.
    EXPECT_LT(failed, 8);
}

// The first line of a person's box, its card number then the birth: a number
// of five digits (a 1.2 file) is kept whole, the event taking a column less.
TEST_F(ChartPrint, TheBoxKeepsEveryDigitOfTheCardNumber) {
    struct Case {
        int number;
        const char* line;
    };
    // "Date:" starts at column 12 in each case: a number of up to four digits leaves eight columns
    // for the event (4 + 8), one of five leaves seven (5 + 7). 60000 is beyond a signed 16-bit
    // number and would show up as negative if it passed through one.
    const Case cases[] = {
        {7, "  7 Birth   Date:  __ ___ 1900"},
        {2040, "2040Birth   Date:  __ ___ 1900"},
        {12345, "12345Birth  Date:  __ ___ 1900"},
        {60000, "60000Birth  Date:  __ ___ 1900"},
    };
    set_file_version(session().family, FILE_VERSION_WIDE_MINOR);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // A new card gets the number after the highest, so setting this to one less yields exactly
        // the number wanted, without making the cards before it.
        session().family.highest_number = c.number - 1;
        int number = person("Smith,Ann", 1900);
        ASSERT_EQ(number, c.number);
        ChartNode node = {};
        node.summary = summary_of(number);
        ChartText text;
        ASSERT_EQ(alloc_chart_lines(session(), 8, 40, &text), 1);
        int end = -1;
        FlowResult r = run_flow([&] { end = fill_ancestor_box(session(), &node, &text, 0, 0); }, {});
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_GT(end, 0);
        // Exactly 30 characters are compared, the width of a box, out of the 40 allocated for the
        // line.
        EXPECT_EQ(std::string(text.lines[0], 30), c.line);
        free_chart_lines(&text);
        desk_clear(session().family);
    }
    session().family.highest_number = 0;
}

} // namespace
