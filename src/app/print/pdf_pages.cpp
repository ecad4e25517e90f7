// A PDF file of printed pages: the print channel's bytes drawn as a printer
// would put them on paper, one PDF page a printed page, with cairo.
//
// The bytes are those sent to a printer without translation: code page
// characters, line feed (next line, at the left margin), carriage return (back
// to the left margin), form feed (next page). A page is the job's paper size;
// characters stand in columns of 1/cpi inch and lines of 1/lpi inch from the
// top edge, the printable width centred on the paper. The box-drawing
// characters are drawn as lines reaching the edges of their cell, so that
// boxes and chart connectors join; shades and blocks are filled; every other
// character is its glyph in a monospace font that has the code page's
// letters (DejaVu Sans Mono).
//
// Invariants:
//   1. page_open is true from the first thing drawn or line fed on a page
//      until that page is shown; a form feed or the end of the document on a
//      page never begun makes no page.
//   2. y + line_height never exceeds the page height by more than EPSILON
//      while a character is drawn: the line that would not fit begins a page.
//   3. Every byte of the document goes through the stream's guarded writes;
//      the first write that fails is kept in write_failed and fails the close.
#include "print/print.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstring>
#include <string>

namespace kinfolio {

constexpr double POINTS_PER_TENTH = 7.2;  // 72 points to the inch
constexpr double MARGIN_TENTHS = 2.5;     // the paper is the printable width + 0.5 in
constexpr double EPSILON = 0.01;          // points: rounding of the page height
constexpr double ASCENT_OF_LINE = 0.78;   // the baseline, as a share of the line from its top
constexpr double FONT_HEIGHT_SHARE = 1.2; // a line holds the font size times this at most
constexpr const char* PDF_FONT = "DejaVu Sans Mono";

struct PdfPages {
    FsStream* stream;         // where the document goes; closed by pdf_pages_close
    cairo_surface_t* surface; // the PDF document
    cairo_t* cr;              // drawing on its current page
    double page_width;        // points
    double page_height;       // points
    double char_width;        // points: 72 / cpi
    double line_height;       // points: 72 / lpi
    double advance_at_one;    // the font's advance at size 1
    double y;                 // top of the current line, points from the page's top
    int column;               // the next character's column
    bool page_open;           // something was drawn or fed on this page
    bool write_failed;        // a write of the stream failed
    std::string run;          // glyphs of the current line not drawn yet (UTF-8)
    int run_column;           // the column of the run's first character
    int run_length;           // characters in the run
};

static cairo_status_t write_to_stream(void* closure, const unsigned char* data, unsigned int length) {
    PdfPages* pdf = static_cast<PdfPages*>(closure);
    if (pdf->write_failed || guarded_stream_write(data, 1, length, pdf->stream) != length) {
        pdf->write_failed = true;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

// The font size that fills a column of char_width, or less when the line is
// too low for it.
static void choose_font_size(PdfPages* pdf) {
    double size = pdf->char_width / pdf->advance_at_one;
    if (size * FONT_HEIGHT_SHARE > pdf->line_height) size = pdf->line_height / FONT_HEIGHT_SHARE;
    cairo_set_font_size(pdf->cr, size);
}

static void draw_run(PdfPages* pdf);

PdfPages* pdf_pages_open(FsStream* stream, int width_tenths, int length_tenths) {
    PdfPages* pdf = new PdfPages{};
    pdf->stream = stream;
    pdf->page_width = (width_tenths + 2 * MARGIN_TENTHS) * POINTS_PER_TENTH;
    pdf->page_height = length_tenths * POINTS_PER_TENTH;
    pdf->surface =
        cairo_pdf_surface_create_for_stream(write_to_stream, pdf, pdf->page_width, pdf->page_height);
    pdf->cr = cairo_create(pdf->surface);
    cairo_select_font_face(pdf->cr, PDF_FONT, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(pdf->cr, 1.0);
    cairo_text_extents_t extents;
    cairo_text_extents(pdf->cr, "M", &extents);
    pdf->advance_at_one = extents.x_advance > 0 ? extents.x_advance : 0.6;
    pdf_pages_set_spacing(pdf, 10, 6);
    return pdf;
}

void pdf_pages_set_spacing(PdfPages* pdf, int cpi, int lpi) {
    draw_run(pdf); // what was sent before is drawn in the spacing it was sent in
    pdf->char_width = 72.0 / (cpi > 0 ? cpi : 10);
    pdf->line_height = 72.0 / (lpi > 0 ? lpi : 6);
    choose_font_size(pdf);
}

// Draws the run of ordinary characters, each glyph at its own column (the
// font's advance may be narrower than a column), so that a PDF reader finds
// them as the words and blanks of one line.
static void draw_run(PdfPages* pdf) {
    if (pdf->run_length == 0) return;
    double x = MARGIN_TENTHS * POINTS_PER_TENTH + pdf->run_column * pdf->char_width;
    double baseline = pdf->y + pdf->line_height * ASCENT_OF_LINE;
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    cairo_status_t made =
        cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(pdf->cr), x, baseline, pdf->run.data(),
                                         int(pdf->run.size()), &glyphs, &count, nullptr, nullptr, nullptr);
    if (made == CAIRO_STATUS_SUCCESS) {
        if (count == pdf->run_length)
            for (int i = 0; i < count; i++) glyphs[i].x = x + i * pdf->char_width;
        cairo_show_glyphs(pdf->cr, glyphs, count);
        cairo_glyph_free(glyphs);
    }
    pdf->run.clear();
    pdf->run_length = 0;
}

static void end_page(PdfPages* pdf) {
    draw_run(pdf);
    if (pdf->page_open) cairo_show_page(pdf->cr);
    pdf->page_open = false;
    pdf->y = 0;
    pdf->column = 0;
}

// The next line to be drawn or fed begins a new page when it does not fit.
static void make_room_for_line(PdfPages* pdf) {
    if (pdf->y + pdf->line_height > pdf->page_height + EPSILON) end_page(pdf);
    pdf->page_open = true;
}

// The arms of a box-drawing character from the centre of its cell: up, down,
// left, right; 0 none, 1 a single line, 2 a double line. Codes 179..218.
static const char BOX_ARMS[][5] = {
    "1100", "1110", "1120", "2210", "0210", "0120", "2220", "2200", "0220", "2020", // 179..188
    "2010", "1020", "0110", "1001", "1011", "0111", "1101", "0011", "1111", "1102", // 189..198
    "2201", "2002", "0202", "2022", "0222", "2202", "0022", "2222", "1022", "2011", // 199..208
    "0122", "0211", "2001", "1002", "0102", "0201", "2211", "1122", "1010", "0101", // 209..218
};
constexpr int FIRST_BOX = 179;
constexpr int LAST_BOX = 218;

static void draw_segment(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
}

// One box-drawing character in the cell at (x, top).
static void draw_box_character(PdfPages* pdf, uint8_t ch, double x, double top) {
    cairo_t* cr = pdf->cr;
    const char* arms = BOX_ARMS[ch - FIRST_BOX];
    double w = pdf->char_width, h = pdf->line_height;
    double cx = x + w / 2, cy = top + h / 2;
    double gap = w * 0.2; // half the distance between the two lines of a double line
    cairo_set_line_width(cr, w * 0.09);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    // With a double line in the character, every arm starts on the far side
    // of the centre, so that the lines of corners and tees meet.
    bool any_double = std::strchr(arms, '2') != nullptr;
    double back = any_double ? gap : 0;
    for (int arm = 0; arm < 4; arm++) {
        int kind = arms[arm] - '0';
        if (kind == 0) continue;
        double toward = arm % 2 == 0 ? -1 : 1; // up and left run toward smaller values
        double from = -toward * back;
        for (int line = 0; line < kind; line++) {
            double offset = kind == 2 ? (line == 0 ? -gap : gap) : 0;
            if (arm < 2)
                draw_segment(cr, cx + offset, cy + from, cx + offset, cy + toward * h / 2);
            else
                draw_segment(cr, cx + from, cy + offset, cx + toward * w / 2, cy + offset);
        }
    }
    cairo_stroke(cr);
}

// Shades (176..178) and blocks (219..223) as filled parts of the cell.
static void draw_block_character(PdfPages* pdf, uint8_t ch, double x, double top) {
    cairo_t* cr = pdf->cr;
    double w = pdf->char_width, h = pdf->line_height;
    double grey = 0.0;
    double rx = x, ry = top, rw = w, rh = h;
    switch (ch) {
        case 176: grey = 0.75; break;
        case 177: grey = 0.5; break;
        case 178: grey = 0.25; break;
        case 219: break;
        case 220: ry = top + h / 2, rh = h / 2; break;
        case 221: rw = w / 2; break;
        case 222: rx = x + w / 2, rw = w / 2; break;
        case 223: rh = h / 2; break;
        default: return;
    }
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_rectangle(cr, rx, ry, rw, rh);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
}

static void draw_character(PdfPages* pdf, uint8_t ch) {
    make_room_for_line(pdf);
    int column = pdf->column++;
    double x = MARGIN_TENTHS * POINTS_PER_TENTH + column * pdf->char_width;
    bool blank = ch == ' ' || ch == 0 || ch == 255;
    bool box = ch >= FIRST_BOX && ch <= LAST_BOX;
    bool block = (ch >= 176 && ch <= 178) || (ch >= 219 && ch <= 223);
    if (blank || box || block || pdf->run_column + pdf->run_length != column) {
        // A blank within a run of glyphs stays in it (the words of a line
        // keep their blanks); anything else drawn, or a gap, ends the run.
        if (blank && pdf->run_length > 0 && pdf->run_column + pdf->run_length == column) {
            pdf->run += ' ';
            pdf->run_length++;
            return;
        }
        draw_run(pdf);
    }
    if (blank) return;
    if (box) {
        draw_box_character(pdf, ch, x, pdf->y);
        return;
    }
    if (block) {
        draw_block_character(pdf, ch, x, pdf->y);
        return;
    }
    if (pdf->run_length == 0) pdf->run_column = column;
    cp437_append_utf8(ch, &pdf->run);
    pdf->run_length++;
}

void pdf_pages_put(PdfPages* pdf, uint8_t byte) {
    if (byte == '\n' || byte == '\r') draw_run(pdf);
    switch (byte) {
        case '\n':
            make_room_for_line(pdf);
            pdf->y += pdf->line_height;
            pdf->column = 0;
            break;
        case '\r': pdf->column = 0; break;
        case '\f': end_page(pdf); break;
        default: draw_character(pdf, byte);
    }
}

Status pdf_pages_close(PdfPages* pdf) {
    end_page(pdf);
    cairo_destroy(pdf->cr);
    cairo_surface_finish(pdf->surface);
    cairo_status_t drawn = cairo_surface_status(pdf->surface);
    cairo_surface_destroy(pdf->surface);
    bool write_failed = pdf->write_failed || fs_stream_sync(pdf->stream) != 0;
    int closed = guarded_stream_close(pdf->stream);
    delete pdf;
    if (write_failed || closed != 0) return Status(-1, "the PDF file could not be written");
    if (drawn != CAIRO_STATUS_SUCCESS) return Status(-1, cairo_status_to_string(drawn));
    return Status();
}

} // namespace kinfolio

// The font library behind cairo keeps its font configuration, read on first
// use, until the process ends, on purpose; a leak checker would report it as
// lost at every exit after a PDF was drawn. Only builds with the address
// checker ask for this.
#if defined(__SANITIZE_ADDRESS__)
#define KF_ADDRESS_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KF_ADDRESS_CHECKER 1
#endif
#endif
#ifdef KF_ADDRESS_CHECKER
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
