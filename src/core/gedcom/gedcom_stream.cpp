// A GEDCOM file read as a stream: the bytes come in chunks of
// READ_CHUNK_BYTES, are checked (zero bytes, line lengths), decoded to UTF-8 a
// chunk at a time, cut into lines with their numbers and read into records as
// they come. What stays in memory is the records, made compact as each one is
// finished, and one chunk of text; never the file.
//
// The character set is told by the first bytes (a byte order mark, the zero
// bytes of UTF-16, the header's CHAR line). A file that names no set is UTF-8
// when all of its bytes are: a first quick pass over the bytes tells that, and
// the same pass counts the persons when the reader is to refuse a file of too
// many. A file that cannot be read twice (a pipe) is decided by its first
// CHARSET_HEAD_BYTES bytes and its persons are counted as its records are read.
#include "gedcom/gedcom.h"

#include <vector>

#include "platform/platform.h"

namespace kinfolio {

// The bytes of a file checked as they are read, before anything is made of
// them: a line longer than LINE_BYTES_LIMIT or a zero byte where the text has
// none (UTF-16 has them in every character, told by its byte order mark or its
// first character) end the reading. The check also bounds what the reader
// holds of a line cut by the end of a chunk. More than LINE_COUNT_LIMIT lines
// end it too: the line numbers stay within their type.
struct LoadCheck {
    int unit = 1;            // bytes per character: 1, or 2 for UTF-16
    bool big_endian = false; // UTF-16 BE
    bool told = false;       // the unit is known (after the first two bytes)
    long line = 1;           // the line being read
    size_t length = 0;       // characters of that line so far
    bool after_cr = false;   // the last character was a CR
    uint8_t half = 0;        // the first byte of a UTF-16 character
    bool has_half = false;
};

// One character of the text; false with *why when the file is refused.
static bool check_character(LoadCheck* c, unsigned ch, std::string* why) {
    if (ch == 0) {
        *why = "line " + std::to_string(c->line) + " holds a zero byte (this is no GEDCOM text)";
        return false;
    }
    if (ch == '\n' || ch == '\r') {
        if (!(ch == '\n' && c->after_cr) && ++c->line > LINE_COUNT_LIMIT) {
            // An endless stream of short lines ends here, before any count runs over.
            *why = "the file has more than " + std::to_string(LINE_COUNT_LIMIT) + " lines (this is no GEDCOM text)";
            return false;
        }
        c->after_cr = ch == '\r';
        c->length = 0;
        return true;
    }
    c->after_cr = false;
    if (++c->length > LINE_BYTES_LIMIT) {
        *why = "line " + std::to_string(c->line) + " is longer than " + std::to_string(LINE_BYTES_LIMIT) +
               " characters (this is no GEDCOM text)";
        return false;
    }
    return true;
}

static bool check_bytes(LoadCheck* c, const uint8_t* p, size_t n, std::string* why) {
    size_t i = 0;
    if (!c->told && n >= 2) {
        c->told = true;
        if ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] != 0 && p[1] == 0)) c->unit = 2;
        if ((p[0] == 0xFE && p[1] == 0xFF) || (p[0] == 0 && p[1] != 0)) {
            c->unit = 2;
            c->big_endian = true;
        }
    }
    if (c->unit == 1) {
        for (; i < n; i++) {
            if (p[i] > '\r' && c->length < LINE_BYTES_LIMIT) { // the common case, at the speed of the copy
                c->length++;
                c->after_cr = false;
                continue;
            }
            if (!check_character(c, p[i], why)) return false;
        }
        return true;
    }
    for (; i < n; i++) {
        if (!c->has_half) {
            c->half = p[i];
            c->has_half = true;
            continue;
        }
        c->has_half = false;
        unsigned ch = c->big_endian ? unsigned(c->half) << 8 | p[i] : unsigned(p[i]) << 8 | c->half;
        if (!check_character(c, ch, why)) return false;
    }
    return true;
}

// The first pass: the persons and records of the bytes, read without a tree.
// The ids and tags of level-0 lines are ASCII in every set but UTF-16, which
// never takes this pass.
class RecordCounter : public GedcomLineSink {
  public:
    explicit RecordCounter(int person_limit) : persons(person_limit) {}
    bool line(const char* p, const char* end, int) override {
        if (!persons.trailer() && gedcom_record_line(p, end, &xref_, &tag_)) {
            if (records++ == 0) has_head = tag_ == "HEAD";
            persons.record(xref_, tag_);
        }
        return true;
    }
    GedcomPersonCount persons;
    int records = 0;       // level-0 lines before TRLR
    bool has_head = false; // the first of them is HEAD

  private:
    std::string xref_, tag_;
};

// An open file, closed on every way out.
struct ReadHandle {
    explicit ReadHandle(int opened) : handle(opened) {}
    ~ReadHandle() {
        if (handle >= 0) fs_close(handle);
    }
    ReadHandle(const ReadHandle&) = delete;
    ReadHandle& operator=(const ReadHandle&) = delete;
    int handle;
};

int gedcom_load(const std::string& path, GedcomFile* file, GedcomReport* report, std::string* message,
                int person_limit) {
    ReadHandle in(fs_open(path.c_str(), FS_READ_ONLY));
    if (in.handle < 0) {
        *message = path + ": " + fs_error_text(fs_last_error());
        return 0;
    }
    std::vector<char> buffer(READ_CHUNK_BYTES);
    // Reads the next chunk into `buffer` and checks it: its size, 0 at the
    // end, -1 when it cannot be read (*message set), -2 when it is refused.
    auto next_chunk = [&](LoadCheck* check) -> long {
        long got = fs_read(in.handle, buffer.data(), buffer.size());
        if (got < 0) {
            *message = path + ": " + fs_error_text(fs_last_error());
            return -1;
        }
        std::string why;
        if (got > 0 && !check_bytes(check, reinterpret_cast<const uint8_t*>(buffer.data()), size_t(got), &why)) {
            *message = why;
            return -2;
        }
        return got;
    };
    // The first bytes, which tell the character set.
    LoadCheck check;
    std::string head;
    bool at_end = false;
    while (head.size() < CHARSET_HEAD_BYTES) {
        long got = next_chunk(&check);
        if (got < 0) return got == -1 ? 0 : -1;
        if (got == 0) {
            at_end = true;
            break;
        }
        head.append(buffer.data(), size_t(got));
    }
    const LoadCheck after_head = check;
    int whole_utf8 = -1; // unknown
    if (at_end) {
        std::string held;
        whole_utf8 = utf8_check_chunk(head.data(), head.size(), true, &held) ? 1 : 0;
    }
    bool two_byte = check.unit == 2;
    bool can_reread = !at_end && fs_seek(in.handle, 0, 1) == long(head.size());
    int reserve = 0;
    if (can_reread && !two_byte && (person_limit > 0 || !gedcom_charset_told(head))) {
        RecordCounter counter(person_limit);
        GedcomLineSplitter splitter(&counter);
        std::string held;
        bool utf8 = utf8_check_chunk(head.data(), head.size(), false, &held);
        size_t mark = head.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; // a UTF-8 byte order mark
        splitter.feed(head.data() + mark, head.size() - mark);
        for (;;) {
            long got = next_chunk(&check);
            if (got < 0) return got == -1 ? 0 : -1;
            if (utf8) utf8 = utf8_check_chunk(buffer.data(), size_t(got), got == 0, &held);
            if (got == 0) break;
            splitter.feed(buffer.data(), size_t(got));
        }
        splitter.finish();
        whole_utf8 = utf8 ? 1 : 0;
        if (counter.persons.over()) { // refused by the caller: no records are made
            file->records.clear();
            file->has_head = counter.has_head;
            file->has_trailer = counter.persons.trailer();
            file->bad_lines = 0;
            file->persons = counter.persons.count();
            file->persons_over = true;
            file->lines = splitter.lines();
            return 1;
        }
        reserve = counter.records;
        if (fs_seek(in.handle, long(head.size()), 0) != long(head.size())) {
            *message = path + ": " + fs_error_text(fs_last_error());
            return 0;
        }
        check = after_head;
    }
    // The reading: decode, cut into lines, parse, a chunk at a time. The
    // decoder's faults come first in the report, as they are the file's bytes.
    GedcomReport decoding, parsing;
    GedcomDecoder decoder;
    decoder.begin(head, whole_utf8, &decoding);
    GedcomLineParser parser(file, &parsing, person_limit);
    file->records.reserve(size_t(reserve));
    GedcomLineSplitter splitter(&parser);
    std::string text;
    decoder.decode(head.data(), head.size(), at_end, &text);
    std::string().swap(head);
    bool going = splitter.feed(text.data(), text.size());
    while (going && !at_end) {
        long got = next_chunk(&check);
        if (got < 0) return got == -1 ? 0 : -1;
        text.clear();
        decoder.decode(buffer.data(), size_t(got), got == 0, &text);
        going = splitter.feed(text.data(), text.size());
        at_end = got == 0;
    }
    if (going) going = splitter.finish();
    if (!going) {
        *message = parser.refusal();
        return -1;
    }
    parser.finish(splitter.lines());
    report_merge(report, &decoding);
    report_merge(report, &parsing);
    return 1;
}

} // namespace kinfolio
