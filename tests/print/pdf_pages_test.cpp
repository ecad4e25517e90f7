// PDF pages as the print channel draws them: the paper size, the page breaks
// of line feeds and form feeds, the text a PDF reader finds in them, the
// spacing in characters and lines per inch, and box-drawing characters drawn
// as lines that join from cell to cell (read back from a rendered page).
#include "reports_fixture.h"

#include <cstdio>

using namespace kinfolio;

namespace {

class PdfPagesTest : public ReportsTest {
protected:
    // The standard output of a shell command (the ground empties PATH).
    static std::string output_of(const std::string& command) {
        std::string out;
        FILE* pipe = popen(("PATH=/usr/bin:/bin " + command).c_str(), "r");
        if (pipe == nullptr) return out;
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
        pclose(pipe);
        return out;
    }

    // Writes the bytes as a document of the paper size, in the spacing.
    std::string write_pdf(const std::string& bytes, int cpi = 10, int lpi = 6, int width = 80,
                          int length = 110) {
        std::string path = tmp.file("pages.pdf");
        FsStream* stream = guarded_stream_open_binary(path.c_str(), "w");
        EXPECT_NE(stream, nullptr);
        PdfPages* pdf = pdf_pages_open(stream, width, length);
        pdf_pages_set_spacing(pdf, cpi, lpi);
        for (char c : bytes) pdf_pages_put(pdf, uint8_t(c));
        EXPECT_TRUE(pdf_pages_close(pdf).is_ok());
        EXPECT_EQ(guarded_tracked_count(), 0);
        return path;
    }

    static std::string info(const std::string& path, const std::string& field) {
        std::string all = output_of("pdfinfo " + shell_quote(path));
        size_t at = all.find(field + ":");
        if (at == std::string::npos) return "";
        size_t from = all.find_first_not_of(' ', at + field.size() + 1);
        return all.substr(from, all.find('\n', from) - from);
    }

    // A page rendered in grey at `dpi`: width, height and one byte a pixel.
    struct Grey {
        int width = 0, height = 0;
        std::string pixels;
        bool dark(int x, int y) const { return uint8_t(pixels[size_t(y * width + x)]) < 128; }
    };
    static Grey render(const std::string& pdf, int page, int dpi) {
        std::string pgm =
            output_of("pdftoppm -gray -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
                      std::to_string(page) + " " + shell_quote(pdf));
        Grey grey;
        int max = 0, consumed = 0;
        if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &grey.width, &grey.height, &max, &consumed) != 3)
            return grey;
        grey.pixels = pgm.substr(size_t(consumed) + 1);
        if (grey.pixels.size() != size_t(grey.width * grey.height)) grey.width = grey.height = 0;
        return grey;
    }
};

TEST_F(PdfPagesTest, PagesHaveThePaperSizeAndBreakWhereThePrinterWould) {
    // 8 in of printable width on 8.5 x 11 in paper: 612 x 792 points, 66 lines
    // at 6 lpi. 70 lines make two pages; a form feed a third; a form feed on a
    // page not begun makes none.
    std::string bytes;
    for (int i = 1; i <= 70; i++) bytes += "line " + std::to_string(i) + "\n";
    bytes += "\fafter the feed\n\f";
    std::string path = write_pdf(bytes);
    EXPECT_EQ(info(path, "Pages"), "3");
    EXPECT_EQ(info(path, "Page size"), "612 x 792 pts (letter)");
    std::string page1 = output_of("pdftotext -raw -f 1 -l 1 " + shell_quote(path) + " -");
    std::string page2 = output_of("pdftotext -raw -f 2 -l 2 " + shell_quote(path) + " -");
    EXPECT_NE(page1.find("line 66"), std::string::npos);
    EXPECT_EQ(page1.find("line 67"), std::string::npos);
    EXPECT_NE(page2.find("line 67"), std::string::npos);
    EXPECT_NE(page2.find("line 70"), std::string::npos);
    EXPECT_NE(output_of("pdftotext -raw -f 3 -l 3 " + shell_quote(path) + " -").find("after the feed"),
              std::string::npos);

    // 8 lpi on 14-inch paper, 13.5 in wide: 112 lines a page.
    bytes.clear();
    for (int i = 1; i <= 113; i++) bytes += "x\n";
    path = write_pdf(bytes, 17, 8, 135, 140);
    EXPECT_EQ(info(path, "Pages"), "2");
    EXPECT_EQ(info(path, "Page size"), "1008 x 1008 pts");
}

TEST_F(PdfPagesTest, CharactersAreTheirGlyphsInColumnsOfTheCharacterSize) {
    std::string path = write_pdf("M\x81ller,Zo\x89  \xC9\xCD\xBB\n0123456789\n", 12, 6);
    std::string text = output_of("pdftotext -raw " + shell_quote(path) + " -");
    EXPECT_NE(text.find("Müller,Zoë"), std::string::npos) << text;
    // Ten digits at 12 cpi span 10/12 inch: at 120 dpi, 100 pixels from the
    // first digit's left edge to the last one's right edge, within a pixel or
    // two of the glyphs' side bearings.
    Grey page = render(path, 1, 120);
    ASSERT_GT(page.width, 0);
    int top = 20, bottom = 40; // the second line: 20..40 pixels from the top
    int first = page.width, last = -1;
    for (int y = top; y < bottom; y++)
        for (int x = 0; x < page.width; x++)
            if (page.dark(x, y)) first = std::min(first, x), last = std::max(last, x);
    ASSERT_GE(last, 0);
    EXPECT_EQ(first, 30 + 1) << "a 0.25 in margin and the 0's bearing";
    EXPECT_NEAR(last - first, 100 - 3, 3);
}

TEST_F(PdfPagesTest, BoxLinesJoinFromCellToCell) {
    // A single box and a double box: at 100 dpi a cell is 10 x 16.7 pixels;
    // the horizontal lines run without a gap through every cell of the top
    // row, the vertical ones through every row of the box.
    std::string path = write_pdf("\xDA\xC4\xC4\xC4\xBF \xC9\xCD\xCD\xCD\xBB\n"
                                 "\xB3   \xB3 \xBA   \xBA\n"
                                 "\xC0\xC4\xC4\xC4\xD9 \xC8\xCD\xCD\xCD\xBC\n");
    Grey page = render(path, 1, 100);
    ASSERT_GT(page.width, 0);
    double cell_w = 10, cell_h = 100.0 / 6;
    int left = 25;
    auto row_dark = [&](int y, int from, int to) {
        for (int x = from; x <= to; x++)
            if (!page.dark(x, y)) return false;
        return true;
    };
    auto column_dark = [&](int x, int from, int to) {
        for (int y = from; y <= to; y++)
            if (!page.dark(x, y)) return false;
        return true;
    };
    // Single box: the top line at the middle of row 0, from the middle of the
    // first cell to the middle of the fifth; the left line down to row 2.
    int mid0 = int(cell_h / 2);
    bool top_line = row_dark(mid0, left + 5, left + 45) || row_dark(mid0 + 1, left + 5, left + 45) ||
                    row_dark(mid0 - 1, left + 5, left + 45);
    EXPECT_TRUE(top_line);
    bool left_line = column_dark(left + 5, mid0 + 1, int(2.5 * cell_h) - 1) ||
                     column_dark(left + 4, mid0 + 1, int(2.5 * cell_h) - 1) ||
                     column_dark(left + 6, mid0 + 1, int(2.5 * cell_h) - 1);
    EXPECT_TRUE(left_line);
    // Double box (cells 6..10): two lines above and below the middle of row 0,
    // with light between them.
    int dx0 = left + int(6 * cell_w) + 3, dx1 = left + int(10 * cell_w) + 3;
    int dark_runs = 0;
    bool was_dark = false;
    for (int y = 0; y < int(cell_h); y++) {
        bool dark = row_dark(y, dx0, dx1);
        if (dark && !was_dark) dark_runs++;
        was_dark = dark;
    }
    EXPECT_EQ(dark_runs, 2);
}

TEST_F(PdfPagesTest, AFileThatCannotBeWrittenFailsTheClose) {
    if (!fs_exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    FsStream* stream = fs_stream_open("/dev/full", "wb");
    ASSERT_NE(stream, nullptr);
    PdfPages* pdf = pdf_pages_open(stream, 80, 110);
    for (int i = 0; i < 2000; i++) pdf_pages_put(pdf, i % 60 == 59 ? '\n' : 'x');
    EXPECT_FALSE(pdf_pages_close(pdf).is_ok());
}

} // namespace
