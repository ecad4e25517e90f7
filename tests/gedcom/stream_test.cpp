// Reading GEDCOM as a stream: the text decoded, cut into lines and parsed a
// chunk at a time gives the records and the report the whole text gives,
// wherever the chunks end (inside a character, between CR and LF, inside an
// ANSEL mark's letter or a UTF-16 pair); the file reader makes the character
// set's choice over the whole file; persons over a limit are counted without
// keeping the records, and records over the kept bound are refused.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "gedcom_fixture.h"

namespace {

// The records as text, one line per node: depth, xref, tag, value, line.
void dump_node(const GedcomNode& node, int depth, std::string* out) {
    *out += std::to_string(depth) + "|" + node.xref + "|" + node.tag + "|" + node.value + "|" +
            std::to_string(node.line) + "\n";
    for (const GedcomNode& child : node.children) dump_node(child, depth + 1, out);
}

std::string dump(const GedcomFile& file, const GedcomReport& report) {
    std::string out;
    for (const GedcomNode& record : file.records) dump_node(record, 0, &out);
    out += "head " + std::to_string(file.has_head) + " trailer " + std::to_string(file.has_trailer) + " lines " +
           std::to_string(file.lines) + " bad " + std::to_string(file.bad_lines) + "\n";
    return out + report_text(&report);
}

// What the reader gave for the whole text at once.
std::string read_whole(const std::string& bytes) {
    GedcomCharset charset;
    GedcomReport report;
    std::string text = gedcom_decode(bytes, &charset, &report);
    GedcomFile file;
    gedcom_parse(text, &file, &report);
    return dump(file, report);
}

// The same bytes through the decoder, splitter and parser in chunks of `step`.
std::string read_in_chunks(const std::string& bytes, size_t step) {
    GedcomReport decoding, parsing;
    std::string held;
    GedcomDecoder decoder;
    decoder.begin(bytes, utf8_check_chunk(bytes.data(), bytes.size(), true, &held) ? 1 : 0, &decoding);
    GedcomFile file;
    GedcomLineParser parser(&file, &parsing);
    GedcomLineSplitter splitter(&parser);
    for (size_t at = 0;; at += step) {
        size_t n = at < bytes.size() ? std::min(step, bytes.size() - at) : 0;
        std::string text;
        decoder.decode(bytes.data() + std::min(at, bytes.size()), n, n == 0, &text);
        splitter.feed(text.data(), text.size());
        if (n == 0) break;
    }
    splitter.finish();
    parser.finish(splitter.lines());
    GedcomReport report;
    report_merge(&report, &decoding);
    report_merge(&report, &parsing);
    return dump(file, report);
}

std::string utf16(const std::string& ascii, bool big_endian, const std::string& mark) {
    std::string out = mark;
    for (char c : ascii) out += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
}

TEST(GedcomStream, ChunkedReadingGivesTheRecordsAndReportOfTheWholeText) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // A pair of UTF-16 units for U+1F333 and a lone first half.
    const std::string pair_le = std::string("\x3C\xD8\x33\xDF", 4), lone_le = std::string("\x3C\xD8" "A\0", 4);
    const Case cases[] = {
        {"UTF-8, every line end, a bad byte",
         "0 HEAD\r\n1 CHAR UTF-8\r0 @I1@ INDI\n1 NAME J\xC3\xBCrgen /M\xE2\x82\xACller/\r\n1 NOTE a\xFF"
         "b \xF0\x9F\x8C\xB3\r\n2 CONC  more\n2 CONT x@@y\r\r\n0 TRLR\r\n"},
        {"UTF-8 after a mark, with a bad byte", "\xEF\xBB\xBF" "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME \xC3\xA9\xC3"
                                                "\n0 TRLR\n"},
        {"ANSEL marks before their letters, CR line ends",
         "0 HEAD\r1 CHAR ANSEL\r0 @I1@ INDI\r1 NAME J\xE8urgen /Jos\xE2" "e/\r1 NOTE \xA1\xE2\r\xFF\r0 TRLR\r"},
        {"Windows-1252 without CHAR", "0 HEAD\n0 @I1@ INDI\n1 NAME Ren\xE9 /\x93Smith\x94/\n0 TRLR\n"},
        {"IBM 850", "0 HEAD\n1 CHAR IBM850\n0 @I1@ INDI\n1 NAME Jos\xC6 /\xA2/\n0 TRLR"},
        {"UTF-16 LE with a mark, a pair and a lone half",
         utf16("0 HEAD\r\n1 CHAR UNICODE\r\n0 @I1@ INDI\r\n1 NAME T", false, "\xFF\xFE") + pair_le + lone_le +
             utf16(" /B/\r\n0 TRLR\r\n", false, "") + "\x41"},
        {"UTF-16 BE without a mark", utf16("0 HEAD\n1 CHAR UNICODE\n0 @I1@ INDI\n1 NAME A /B/\n", true, "")},
        {"structure faults", "1 NOTE before\n0 HEAD\n2 CONT none\n0 @I1@ INDI\n3 DATE 1900\nno level\n0 TRLR\n"
                             "0 @I2@ INDI\n"},
    };
    for (const Case& c : cases) {
        std::string whole = read_whole(c.bytes);
        for (size_t step : {1, 2, 3, 5, 7, 64}) EXPECT_EQ(read_in_chunks(c.bytes, step), whole) << c.what << ", " << step;
    }
}

// A file of many persons whose lines cut the chunks of the reader anywhere:
// names of two-, three- and four-byte characters and lines of every length.
std::string long_file(const std::string& charset_line, size_t persons) {
    std::string out = "0 HEAD\r\n" + charset_line;
    for (size_t i = 1; i <= persons; i++) {
        std::string id = "@I" + std::to_string(i) + "@";
        out += "0 " + id + " INDI\r\n1 NAME Gr\xC3\xA9" "ta" + std::string(i % 37, 'x') +
               " /\xE2\x82\xAC\xF0\x9F\x8C\xB3/\r\n1 NOTE line " + std::to_string(i) + "\n2 CONT " +
               std::string(i % 101, 'n') + "\r";
    }
    return out + "0 TRLR\r\n";
}

// gedcom_load's records and report for a file.
std::string load(const std::string& path, int person_limit, GedcomFile* file, std::string* message) {
    GedcomReport report;
    int loaded = gedcom_load(path, file, &report, message, person_limit);
    return std::to_string(loaded) + "\n" + dump(*file, report);
}

// The file's bytes given through a named pipe, which can be read only once.
std::string load_from_pipe(const TempDir& tmp, const std::string& bytes, GedcomFile* file) {
    std::string fifo = tmp.file("pipe.ged");
    EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    pid_t writer = fork();
    if (writer == 0) {
        int out = open(fifo.c_str(), O_WRONLY);
        size_t at = 0;
        while (out >= 0 && at < bytes.size()) {
            ssize_t n = write(out, bytes.data() + at, std::min(bytes.size() - at, size_t(4096)));
            if (n <= 0) break;
            at += size_t(n);
        }
        _exit(0);
    }
    std::string message;
    std::string got = load(fifo, 0, file, &message);
    int status = 0;
    waitpid(writer, &status, 0);
    unlink(fifo.c_str());
    return got;
}

TEST(GedcomStream, AFileOfManyChunksReadsAsItsWholeText) {
    TempDir tmp;
    for (const char* charset : {"1 CHAR UTF-8\r\n", ""}) {
        std::string bytes = long_file(charset, 30000);
        ASSERT_GT(bytes.size(), 3 * READ_CHUNK_BYTES);
        tmp.write("big.ged", bytes);
        GedcomFile file;
        std::string message;
        EXPECT_EQ(load(tmp.file("big.ged"), 0, &file, &message), "1\n" + read_whole(bytes)) << charset;
        EXPECT_EQ(file.persons, 30000);
        EXPECT_FALSE(file.persons_over);
    }
}

TEST(GedcomStream, AFileWithoutCharIsUtf8OnlyWhenAllOfItIs) {
    // One byte that is not UTF-8, far past the first chunk.
    std::string bytes = long_file("", 20000);
    size_t at = bytes.find("@I19000@ INDI\r\n1 NAME Gr") + 24;
    ASSERT_EQ(bytes.substr(at, 2), "\xC3\xA9");
    bytes.replace(at, 2, "\xE9");
    TempDir tmp;
    tmp.write("late.ged", bytes);
    GedcomFile file;
    std::string message;
    EXPECT_EQ(load(tmp.file("late.ged"), 0, &file, &message), "1\n" + read_whole(bytes));
    const GedcomNode* name = gedcom_child(&file.records[1], "NAME");
    EXPECT_EQ(name->value.substr(0, 6), "Gr\xC3\x83\xC2\xA9") << "read as Windows-1252 throughout";
    // A pipe cannot be read twice: its first bytes decide, and the late byte
    // is one that is not UTF-8.
    GedcomFile piped;
    std::string said = load_from_pipe(tmp, bytes, &piped);
    ASSERT_GT(piped.records.size(), 1u);
    EXPECT_EQ(gedcom_child(&piped.records[1], "NAME")->value.substr(0, 4), "Gr\xC3\xA9");
    EXPECT_TRUE(contains(said, "bytes that are not UTF-8 (written as ?): 1 (line ")) << said.substr(said.size() - 300);
}

TEST(GedcomStream, PersonsOverTheLimitAreCountedWithoutKeepingRecords) {
    TempDir tmp;
    // Persons with a duplicate id, one without an id and one after TRLR; a
    // long note makes the file longer than the first bytes that tell its set,
    // so that the reader counts in a first pass.
    auto persons = [](size_t note) {
        return "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n0 @I2@ INDI\n0 @I2@ INDI\n0 INDI\n0 @F1@ FAM\n0 @N1@ NOTE " +
               std::string(note, 'n') + "\n00 @I3@ INDI\n0 TRLR\n0 @I4@ INDI\n";
    };
    const std::string small = persons(10), large = persons(2 * CHARSET_HEAD_BYTES);
    struct Case {
        const char* what;
        std::string bytes;
        int limit;
        bool over;
    };
    const Case cases[] = {
        {"three distinct persons fit three", large, 3, false},
        {"not two", large, 2, true},
        {"not two, after a byte order mark", "\xEF\xBB\xBF" + large, 2, true},
        {"not two, in a file read at once", small, 2, true},
        {"UTF-16, counted as the records are read", utf16(large, false, "\xFF\xFE"), 2, true},
        {"no limit", large, 0, false},
    };
    for (const Case& c : cases) {
        tmp.write("in.ged", c.bytes);
        GedcomFile file;
        std::string message;
        std::string said = load(tmp.file("in.ged"), c.limit, &file, &message);
        EXPECT_EQ(said.substr(0, 2), "1\n") << c.what << ": " << message;
        EXPECT_EQ(file.persons_over, c.over) << c.what;
        EXPECT_EQ(file.persons, 4) << c.what; // ids before TRLR, the duplicate too
        EXPECT_TRUE(file.has_head) << c.what;
        EXPECT_EQ(file.records.empty(), c.over) << c.what;
    }
}

TEST(GedcomStream, RecordsPastTheKeptBoundAreRefusedWithTheirLine) {
    std::string text = "0 HEAD\n";
    for (int i = 1; i <= 20000; i++) text += "0 @N" + std::to_string(i) + "@ NOTE " + std::string(40, 'z') + "\n";
    GedcomFile file;
    GedcomReport report;
    GedcomLineParser parser(&file, &report, 0, 1 << 20);
    GedcomLineSplitter splitter(&parser);
    EXPECT_FALSE(splitter.feed(text.data(), text.size()));
    // The node of the last line read is what passed the bound.
    size_t per_line = sizeof(GedcomNode) + 40;
    EXPECT_GE(size_t(splitter.lines()), (1u << 20) / (per_line + 20));
    EXPECT_LE(size_t(splitter.lines()), (1u << 20) / per_line + 2);
    EXPECT_EQ(parser.refusal(), "the records up to line " + std::to_string(splitter.lines()) +
                                    " take more than 1 MB (the file is too large to read)");
}

} // namespace
