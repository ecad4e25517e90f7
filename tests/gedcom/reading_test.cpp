// Reading GEDCOM: dates into packed dates and back, the character sets into
// code page 437, and the tolerant line reader.
#include "gedcom_fixture.h"

namespace {

// A month or day of 0 stands for a part the text did not give, so d(1850, 3, 0) is March 1850 and
// d(1850, 0, 0) the bare year.
PackedDate d(int year, int month, int day, int qualifier = DATE_EXACT, bool julian = false) {
    return date_make(year, month, day, qualifier, julian);
}

TEST(GedcomDate, ReadsEveryFormAsTheNearestDateACardHolds) {
    // The exact flag tells whether the packed date holds all that the text said, which is not the
    // same as DATE_EXACT. "ABT 1921" is exact with DATE_APPROX, while "CAL 4 JUL 1776" gets the
    // same qualifier but is not exact, because CAL itself cannot be packed.
    struct Case {
        const char* text;
        PackedDate date;
        bool exact;
    };
    // Text that does not fit is cut down rather than refused where a year can be kept. "BET 1873
    // AND 1875" becomes after 1873 and loses its upper end, "11 MAR 1748/49" takes the later year
    // 1749, and "40 MAR 1850" drops only its day. Text that yields no date gives 0 and is inexact,
    // but empty text gives 0 and is exact, since nothing was lost.
    const Case cases[] = {
        {"12 MAR 1850", d(1850, 3, 12), true},
        {"mar 1850", d(1850, 3, 0), true},
        {"  1850  ", d(1850, 0, 0), true},
        {"2 September 1901", d(1901, 9, 2), true},
        {"ABT 1921", d(1921, 0, 0, DATE_APPROX), true},
        {"CAL 4 JUL 1776", d(1776, 7, 4, DATE_APPROX), false}, // the word is kept beside it
        {"EST 1700", d(1700, 0, 0, DATE_APPROX), false},
        {"BEF 10 JAN 1922", d(1922, 1, 10, DATE_BEFORE), true},
        {"AFT 1870", d(1870, 0, 0, DATE_AFTER), true},
        {"@#DJULIAN@ 5 SEP 1712", d(1712, 9, 5, DATE_EXACT, true), true},
        {"JULIAN 5 SEP 1712", d(1712, 9, 5, DATE_EXACT, true), true},
        {"ABT @#DJULIAN@ 1600", d(1600, 0, 0, DATE_APPROX, true), true},
        {"@#DGREGORIAN@ 1 JAN 1900", d(1900, 1, 1), true},
        {"17 MAR 87", d(87, 3, 17), true},
        {"31 FEB 1870", d(1870, 2, 31), true},
        {"BET 1873 AND 1875", d(1873, 0, 0, DATE_AFTER), false},
        {"FROM 1901 TO 1902", d(1901, 0, 0, DATE_AFTER), false},
        {"FROM 1901", d(1901, 0, 0, DATE_AFTER), false},
        {"TO 1950", d(1950, 0, 0, DATE_BEFORE), false},
        {"11 MAR 1748/49", d(1749, 3, 11), false},
        {"INT 1860 (about the flood)", d(1860, 0, 0), false},
        {"40 MAR 1850", d(1850, 3, 0), false},
        {"(in the great storm)", 0, false},
        {"1999 B.C.", 0, false},
        {"10 OCT 2051", 0, false},
        {"@#DHEBREW@ 1 TSH 5700", 0, false},
        {"next spring", 0, false},
        {"BET 1850", 0, false},
        {"", 0, true},
    };
    for (const Case& c : cases) {
        GedcomDate read = gedcom_date_read(c.text);
        EXPECT_EQ(read.date, c.date) << c.text;
        EXPECT_EQ(read.exact, c.exact) << c.text;
        if (!c.exact) { EXPECT_FALSE(read.why.empty()) << c.text; }
    }
    // The reason can be filled even when the date is exact: day 31 of February is packed as
    // written and still remarked on. That is why the loop demands a reason for inexact dates but
    // does not demand an empty one for exact dates.
    EXPECT_EQ(gedcom_date_read("31 FEB 1870").why, "a day the month does not have");
}

TEST(GedcomDate, WritesPackedDatesInBothVersions) {
    struct Case {
        PackedDate date;
        const char* v5;
        const char* v7;
        bool said;
    };
    // The two versions differ in the calendar word and in short years: year 87 is padded to 087
    // for version 5 and left as 87 for version 7. A part that cannot be written is dropped and
    // named in the unsaid text, so year 1900 with day 5 but no month comes out as "1900".
    const Case cases[] = {
        {d(1850, 3, 12), "12 MAR 1850", "12 MAR 1850", true},
        {d(1850, 3, 0, DATE_APPROX), "ABT MAR 1850", "ABT MAR 1850", true},
        {d(1900, 0, 0, DATE_BEFORE), "BEF 1900", "BEF 1900", true},
        {d(1901, 0, 0, DATE_AFTER) | 5, "AFT 1901", "AFT 1901", true}, // owner bits are not the date
        {d(1712, 9, 5, DATE_EXACT, true), "@#DJULIAN@ 5 SEP 1712", "JULIAN 5 SEP 1712", true},
        {d(87, 3, 17), "17 MAR 087", "17 MAR 87", true},
        {d(1900, 0, 5), "1900", "1900", false}, // a day without a month
        {d(0, 4, 1), "", "", false},            // no year
        {0, "", "", true},
    };
    for (const Case& c : cases) {
        std::string unsaid;
        EXPECT_EQ(gedcom_date_write(c.date, 5, &unsaid), c.v5);
        // This has to stand before the version 7 call, which is handed the same string.
        EXPECT_EQ(unsaid.empty(), c.said) << c.v5;
        EXPECT_EQ(gedcom_date_write(c.date, 7, &unsaid), c.v7);
        // Only dates written in full can make the round trip. "1900" could not bring back the day
        // 5 that was left out. The mask removes the owner bits, such as the 5 added to the 1901
        // date, because the text never carries them.
        if (c.said && c.date != 0) {
            GedcomDate back = gedcom_date_read(c.v5);
            EXPECT_EQ(back.date, c.date & DATE_PART_MASK) << c.v5;
            EXPECT_EQ(gedcom_date_read(c.v7).date, c.date & DATE_PART_MASK) << c.v7;
        }
    }
}

// The name of the only person of a file of these bytes, in code page 437.
std::string name_in(const std::string& bytes, GedcomCharset* charset, GedcomReport* report) {
    std::string text = gedcom_decode(bytes, charset, report);
    GedcomFile file;
    gedcom_parse(text, &file, report);
    for (const GedcomNode& record : file.records)
        if (record.tag == "INDI") {
            int replaced = 0;
            // The INDI record must have a NAME line, as the child is dereferenced without a check.
            std::string name = utf8_to_cp437(gedcom_child(&record, "NAME")->value, &replaced);
            // Letters lost on the way to code page 437 are reported under the kind "replaced", so
            // the caller finds them by searching the one report.
            if (replaced > 0) report_item(report, "replaced", 0, false);
            return name;
        }
    return "(none)";
}

std::string utf16(const std::string& ascii_and_utf8, bool big_endian, bool mark) {
    std::string out = mark ? (big_endian ? "\xFE\xFF" : "\xFF\xFE") : "";
    // Only the letters the tests use: ASCII and two-byte UTF-8.
    for (size_t i = 0; i < ascii_and_utf8.size(); i++) {
        uint32_t cp = uint8_t(ascii_and_utf8[i]);
        // Joins a two-byte sequence into one code point and steps past its second byte. For C3 BC,
        // the low five bits give 3, shifted to C0, and the low six bits of BC give 3C, together
        // FC.
        if ((cp & 0xE0) == 0xC0) cp = ((cp & 0x1F) << 6) | (uint8_t(ascii_and_utf8[++i]) & 0x3F);
        char hi = char(cp >> 8), lo = char(cp & 0xFF);
        // The braces build a string of exactly two characters. For ASCII the high half is a zero
        // byte, which a C string would treat as its end.
        out += big_endian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

TEST(GedcomCharset, EverySetGivesTheCardsCodePage) {
    auto file = [](const std::string& charset, const std::string& name, const std::string& end) {
        return "0 HEAD" + end + "1 CHAR " + charset + end + "0 @I1@ INDI" + end + "1 NAME " + name + end +
               "0 TRLR" + end;
    };
    struct Case {
        const char* what;
        std::string bytes;
        GedcomCharset charset;
        std::string name; // code page 437
        bool replaced;
    };
    const std::string muller_utf8 = "J\xC3\xBCrgen /M\xC3\xBCller/";
    // Rows marked as replaced have a character without a place in code page 437: curly quotes turn
    // into plain ones, and the IBM 850 byte C6 turns into a plain a. The last row names no set,
    // and its E9 followed by a blank is not valid UTF-8, so Windows-1252 is chosen. The ANSEL
    // literal is split after \xE2 because the next letter, e, would otherwise be read as part of
    // the hex escape.
    const Case cases[] = {
        {"UTF-8", file("UTF-8", muller_utf8, "\n"), CHARSET_UTF8, "J\x81rgen /M\x81ller/", false},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + file("UTF-8", muller_utf8, "\r\n"), CHARSET_UTF8,
         "J\x81rgen /M\x81ller/", false},
        {"UTF-8 decomposed", file("UTF-8", "Jos\x65\xCC\x81 /Ruiz/", "\n"), CHARSET_UTF8, "Jos\x82 /Ruiz/",
         false},
        {"UTF-16 LE", utf16(file("UNICODE", muller_utf8, "\r\n"), false, true), CHARSET_UTF16LE,
         "J\x81rgen /M\x81ller/", false},
        {"UTF-16 BE", utf16(file("UNICODE", muller_utf8, "\n"), true, true), CHARSET_UTF16BE,
         "J\x81rgen /M\x81ller/", false},
        {"UTF-16 LE without a mark", utf16(file("UNICODE", muller_utf8, "\n"), false, false), CHARSET_UTF16LE,
         "J\x81rgen /M\x81ller/", false},
        // ANSEL: the mark comes before its letter (0xE8 umlaut, 0xE2 acute), 0xA1 is Ł.
        {"ANSEL",
         file("ANSEL",
              "J\xE8urgen /Jos\xE2"
              "e/",
              "\r"),
         CHARSET_ANSEL, "J\x81rgen /Jos\x82/", false},
        {"ANSEL letters without a place", file("ANSEL", "\xA1ucja /\xE2Zak/", "\n"), CHARSET_ANSEL,
         "Lucja /Zak/", true},
        {"ANSI", file("ANSI", "Ren\xE9 /\x93Smith\x94/", "\r\n"), CHARSET_WINDOWS1252, "Ren\x82 /\"Smith\"/",
         true},
        {"ASCII", file("ASCII", "Ann /Lee/", "\n"), CHARSET_ASCII, "Ann /Lee/", false},
        {"IBM PC", file("IBMPC", "J\x81rgen /M\x81ller/", "\r\n"), CHARSET_CP437, "J\x81rgen /M\x81ller/",
         false},
        {"IBM 850", file("IBM850", "Jos\xC6 /\xA2/", "\n"), CHARSET_CP437, "Josa /\xA2/", true},
        {"no CHAR, not UTF-8", "0 HEAD\n0 @I1@ INDI\n1 NAME Ren\xE9 //\n0 TRLR\n", CHARSET_WINDOWS1252,
         "Ren\x82 //", false},
    };
    for (const Case& c : cases) {
        GedcomCharset charset;
        GedcomReport report;
        // This call fills both the character set and the report, so the checks below depend on it
        // running first.
        EXPECT_EQ(name_in(c.bytes, &charset, &report), c.name) << c.what;
        EXPECT_EQ(charset, c.charset) << c.what;
        bool replaced = false;
        for (const GedcomReportEntry& e : report.entries) replaced = replaced || e.kind == "replaced";
        EXPECT_EQ(replaced, c.replaced) << c.what;
    }
}

TEST(GedcomCharset, CardTextBecomesUtf8) {
    EXPECT_EQ(cp437_to_utf8("J\x81rgen \x82t\x8A"), "J\xC3\xBCrgen \xC3\xA9t\xC3\xA8");
}

TEST(GedcomLines, ToleratesWhatRealFilesCarryAndReportsBrokenStructure) {
    // The numbers at the right are the ones the reader must report. CR LF counts as one line end,
    // a CR alone also ends a line, and the blank line is counted.
    std::string text = "0 HEAD\r\n"
                       "   1 CHAR UTF-8   \n"     // 2: leading and trailing blanks
                       "\n"                       // 3: a blank line
                       "0 @I1@ INDI\r"            // 4: a CR alone
                       "1 NAME Ann /Lee/\n"       // 5
                       "1 NOTE first part\n"      // 6
                       "2 CONC  and more\r\n"     // 7
                       "2 CONT second line\n"     // 8
                       "this line has no level\n" // 9
                       "3 DATE 1900\n"            // 10: a level that jumps
                       "1 EMAIL a@@b.example\n"   // 11
                       "0 @I1@ INDI\n";           // 12: no TRLR after it
    GedcomFile file;
    GedcomReport report;
    gedcom_parse(text, &file, &report);
    // HEAD and both INDI records are kept, since the parser does not compare record ids.
    ASSERT_EQ(file.records.size(), 3u);
    EXPECT_TRUE(file.has_head);
    EXPECT_FALSE(file.has_trailer);
    EXPECT_EQ(gedcom_child(&file.records[0], "CHAR")->value, "UTF-8");
    const GedcomNode& indi = file.records[1];
    EXPECT_EQ(indi.xref, "@I1@");
    EXPECT_EQ(indi.line, 4);
    EXPECT_EQ(gedcom_child(&indi, "NAME")->line, 5);
    EXPECT_EQ(gedcom_child(&indi, "NOTE")->value, "first part and more\nsecond line");
    ASSERT_NE(gedcom_child(gedcom_child(&indi, "NOTE"), "DATE"), nullptr); // one level under the NOTE
    EXPECT_EQ(gedcom_child(&indi, "EMAIL")->value, "a@b.example");
    std::string said = report_text(&report);
    // A skipped line is counted as "not kept", whereas the jumping level below has only a count,
    // because its line is still used.
    EXPECT_TRUE(contains(said, "a line that is not GEDCOM (skipped): 1 not kept (line 9)\n")) << said;
    EXPECT_TRUE(contains(said, "a level that jumps (read as one level deeper): 1 "
                               "(line 10)\n"))
        << said;
    EXPECT_TRUE(contains(said, "no TRLR at the end of the file")) << said;
    // The duplicate record id is the person index's to find.
    PersonIndex index;
    // The index adds to the same report, so the duplicate shows up beside the parser's own
    // remarks.
    person_index_build(&file, &index, &report);
    EXPECT_EQ(index.persons.size(), 1u);
    EXPECT_TRUE(contains(report_text(&report),
                         "a duplicate record id (the later record skipped): 1 not kept (line 12)"));
}

TEST(GedcomLines, LongLinesAndOnlyGarbageDoNotBreakTheReader) {
    // The text stops right after TRLR with no line end, so the last line must be parsed even when
    // nothing closes it.
    std::string text = "0 HEAD\n0 @N1@ NOTE " + std::string(100000, 'x') + "\n0 TRLR";
    GedcomFile file;
    GedcomReport report;
    gedcom_parse(text, &file, &report);
    ASSERT_EQ(file.records.size(), 3u);
    EXPECT_EQ(file.records[1].value.size(), 100000u);
    EXPECT_TRUE(file.has_trailer);
    GedcomFile garbage;
    // The first line does not begin with a level, and the last has a level but no tag, so neither
    // makes a record.
    gedcom_parse("\x01\x02\xFF 99999 @@ @\n\n\r\r 7\n", &garbage, &report);
    EXPECT_TRUE(garbage.records.empty());
    EXPECT_FALSE(garbage.has_head);
}

} // namespace
