// Lines and pages of the print channel on the printer (a spool file): line
// ends, trailing blanks, page headers with their numbers, automatic page
// breaks, filling a page to its end, slots, and the spacing change in the
// middle of a page.
#include "reports_fixture.h"

#include <cstring>

using namespace kinfolio;

namespace {

class PrintPaging : public ReportsTest {};

// A header of 46 characters beginning with title, as the indexes have, with
// room for the page number at column 42.
struct Header {
    explicit Header(const char* title) {
        std::string text = title;
        text.resize(46, ' ');
        std::memcpy(bytes, text.c_str(), text.size() + 1);
    }
    // The header as printed with page number n (trailing blanks gone).
    static std::string printed(const char* title, int n) {
        std::string text = title;
        text.resize(42, ' ');
        return text + std::to_string(n);
    }
    char bytes[47];
};

TEST_F(PrintPaging, SpacingSetsThePageAndRescalesTheLinesLeft) {
    // The first job after start: no page length yet, so the count starts at 0.
    print_channel.current_line = 17;
    ASSERT_TRUE(set_print_spacing(session(), PRINTER_TARGET, 0, 0));
    EXPECT_EQ(print_channel.lines_per_page, 66);
    EXPECT_EQ(print_channel.current_line, 0);
    EXPECT_EQ(print_channel.slot_lines, 60);

    // 6 to 8 lines per inch at line 33 of 66: the rest of the page keeps its
    // share of the paper.
    print_channel.current_line = 33;
    session().configuration.printer.lpi_index = 1; // 8 lpi is the normal spacing: nothing asked
    ASSERT_TRUE(set_print_spacing(session(), PRINTER_TARGET, 0, 1));
    EXPECT_EQ(print_channel.lines_per_page, 88);
    EXPECT_EQ(print_channel.current_line, 44);
    EXPECT_EQ(print_channel.slot_lines, 82);
    EXPECT_EQ(spooled(), ""); // no control strings defined, none sent
}

TEST_F(PrintPaging, LinesLoseTrailingBlanksAndEndWithTheConfiguredLineEnd) {
    begin_printer_job();
    print_line(session(), "Smith, John   ", PRINTER_TARGET);
    print_line(session(), "     ", PRINTER_TARGET); // only blanks: one blank is kept
    print_line(session(), "", PRINTER_TARGET);
    print_line_formatted(session(), PRINTER_TARGET, "%-6s|%3d  ", "No.", 42);
    EXPECT_EQ(print_channel.current_line, 4);
    session().configuration.printer.cr_with_lf = 1;
    print_text(session(), "a\tb", PRINTER_TARGET);
    print_newline(session(), PRINTER_TARGET);
    EXPECT_EQ(spooled(), "Smith, John\n \n\nNo.   | 42\na\tb\r\n");
}

TEST_F(PrintPaging, PageStartsWithNumberedHeaderRuleAndEmptyLine) {
    begin_printer_job(10);
    Header header("Index by Surname");
    print_channel.page_header = header.bytes;
    print_channel.next_page_number = 9;
    start_print_page(session(), PRINTER_TARGET);
    EXPECT_EQ(print_channel.current_line, 3);
    EXPECT_EQ(print_channel.next_page_number, 10);
    EXPECT_EQ(std::string(header.bytes), Header::printed("Index by Surname", 9) + "   ");

    print_channel.page_header = nullptr; // no header: only the empty line
    print_channel.current_line = 0;
    start_print_page(session(), PRINTER_TARGET);
    EXPECT_EQ(spooled(), Header::printed("Index by Surname", 9) + "\n" + std::string(9, '\xC4') + "\n\n\n");
}

TEST_F(PrintPaging, PageNumberNeverRunsPastAShortHeader) {
    begin_printer_job();
    char header[] = "Short";
    print_channel.page_header = header;
    print_channel.page_number_column = 3;
    print_channel.next_page_number = 1234;
    start_print_page(session(), PRINTER_TARGET);
    EXPECT_STREQ(header, "Sho12");
}

TEST_F(PrintPaging, FullPageBreaksWithHeaderAtExactlyThePageLength) {
    begin_printer_job(5);
    Header header("Family Index");
    print_channel.page_header = header.bytes;
    print_channel.next_page_number = 1;
    start_print_page(session(), PRINTER_TARGET);
    for (int i = 0; i < 70; i++) print_line_formatted(session(), PRINTER_TARGET, "line %d", i);
    end_print_page(session(), PRINTER_TARGET);

    std::vector<std::string> lines = lines_of(spooled());
    ASSERT_EQ(lines.size(), 132u); // two whole pages of 66
    EXPECT_EQ(lines[0], Header::printed("Family Index", 1));
    EXPECT_EQ(lines[3], "line 0");
    EXPECT_EQ(lines[62], "line 59"); // the last line of the page is 63
    EXPECT_EQ(lines[63], "");        // ... then the page is filled to 66
    EXPECT_EQ(lines[66], Header::printed("Family Index", 2));
    EXPECT_EQ(lines[67], std::string(4, '\xC4'));
    EXPECT_EQ(lines[69], "line 60");
    EXPECT_EQ(print_channel.current_line, 0);
}

TEST_F(PrintPaging, EndOfPageFillsWithLineEndsOrOneFormFeed) {
    struct Case {
        int at_line;
        bool form_feed;
        std::string sent;
    };
    const Case cases[] = {
        {10, false, std::string(56, '\n')},
        {62, false, std::string(4, '\n')},
        {10, true, "\f"},
        {0, false, ""}, // no page begun
        {66, true, ""}, // the page is already full
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at_line);
        lpt_close_all();
        tmp.write("lpt1.prn", "");
        session().configuration.printer.form_feed = c.form_feed ? 1 : 0;
        begin_printer_job();
        print_channel.current_line = static_cast<int16_t>(c.at_line);
        end_print_page(session(), PRINTER_TARGET);
        EXPECT_EQ(print_channel.current_line, 0);
        EXPECT_EQ(spooled(), c.sent);
    }
}

TEST_F(PrintPaging, BlocksAndSlotsMoveToTheRightLine) {
    // slot_lines is 60 - 6 on a 66-line page.
    struct Case {
        const char* what;
        int at_line;
        int n; // keep_lines_together only
        int line_ends;
        int line_after;
    };
    const Case cases[] = {
        {"keep fits", 40, 20, 0, 40},
        {"keep moves", 50, 20, 66 - 50 + 1, 1}, // filled to the end, then the empty line
        {"keep too long", 50, 58, 0, 50},
        {"align on boundary", 4, 0, 0, 4},
        // Through the automatic page break at 63: 58 + 3 + 1, then 3 more to line 4.
        {"align to next", 5, 0, 65, 4},
        {"advance", 10, 0, 51, 61}, // the slot ends at 63, but at most at 66 - 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lpt_close_all();
        tmp.write("lpt1.prn", "");
        begin_printer_job();
        print_channel.current_line = static_cast<int16_t>(c.at_line);
        std::string what = c.what;
        if (what.rfind("keep", 0) == 0)
            keep_lines_together(session(), c.n, PRINTER_TARGET);
        else if (what.rfind("align", 0) == 0)
            align_to_slot(session(), PRINTER_TARGET);
        else
            advance_to_next_slot(session(), PRINTER_TARGET);
        EXPECT_EQ(print_channel.current_line, c.line_after);
        EXPECT_EQ(count_of(spooled(), '\n'), c.line_ends);
    }
}

TEST_F(PrintPaging, ChartWiderThanThePaperAsksFirst) {
    struct Case {
        int cpi, width;
        std::vector<int> keys;
        bool fits;
    };
    const Case cases[] = {
        {10, 80, {}, true}, // 8.0 in. printable at 10 cpi: 80 characters
        {12, 96, {}, true},
        {10, 81, {KEY_ENTER}, false},
        {10, 81, {'Y', KEY_ENTER}, true},
        {17, 137, {'N', KEY_ENTER}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        print_channel.print_width = static_cast<uint8_t>(c.width);
        std::vector<std::string> screens;
        bool fits = false;
        FlowResult r =
            run_flow_watching([&] { fits = chart_fits_paper(session(), c.cpi); }, c.keys, &screens);
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(fits, c.fits);
        EXPECT_EQ(any_screen_shows(screens, "Chart will not fit on 8.5 in. paper.  Print anyway? "),
                  !c.keys.empty());
        EXPECT_EQ(message_box_level, 0);
    }
}

TEST_F(PrintPaging, AShortOrDamagedPaperLengthNeverLoops) {
    // Lengths a damaged configuration may hold: each page operation ends.
    for (int16_t length : {int16_t(0), int16_t(3), int16_t(5), int16_t(10), int16_t(-40)}) {
        SCOPED_TRACE(length);
        print_channel_reset();
        session().configuration.printer.paper_length = length;
        char header[] = "Header                                    Page    ";
        print_channel.page_header = header;
        print_channel.print_width = 10;
        set_print_spacing(session(), PRINTER_TARGET, 0, 0);
        start_print_page(session(), PRINTER_TARGET);
        for (int i = 0; i < 20; i++) print_line(session(), "x", PRINTER_TARGET);
        align_to_slot(session(), PRINTER_TARGET);
        advance_to_next_slot(session(), PRINTER_TARGET);
        keep_lines_together(session(), 5, PRINTER_TARGET);
        end_print_page(session(), PRINTER_TARGET);
        EXPECT_TRUE(print_channel.output_active);
    }
}

} // namespace
