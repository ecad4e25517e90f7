// The file layer on real files: text and binary streams, drive prefixes, the
// directory search, injected and real failures with the critical-error
// question, and the rules that keep a file from being lost.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/platform.h"
#include "scratch_dir.h"

using namespace kinfolio;

namespace {

// The critical-error handler of these tests: records what it was told and
// gives the answers queued, then CRITICAL_FAIL.
std::vector<CriticalErrorInfo> asked;
std::vector<int> answers;

int recording_handler(const CriticalErrorInfo* info) {
    asked.push_back(*info);
    if (answers.empty()) return CRITICAL_FAIL;
    int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}

// Sets an environment variable for the length of a test.
struct EnvSetting {
    EnvSetting(const char* name, const std::string& value) : name(name) {
        const char* old = getenv(name);
        had = old != nullptr;
        if (had) saved = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvSetting() {
        if (had)
            setenv(name, saved.c_str(), 1);
        else
            unsetenv(name);
    }
    const char* name;
    bool had = false;
    std::string saved;
};

class FileLayer : public ::testing::Test {
protected:
    void SetUp() override {
        asked.clear();
        answers.clear();
        fs_clear_faults();
        fs_set_critical_handler(recording_handler);
    }
    void TearDown() override {
        fs_clear_faults();
        fs_set_critical_handler(nullptr);
        fs_set_free_space_override(-1);
    }

    // Writes bytes through a stream opened with mode, then closes it.
    void write_stream(const std::string& name, const char* mode, const std::string& bytes) {
        FsStream* s = fs_stream_open(dir.file(name).c_str(), mode);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(fs_stream_write(bytes.data(), 1, bytes.size(), s), bytes.size());
        EXPECT_EQ(fs_stream_close(s), 0);
    }

    // Every line fs_stream_gets gives for the file, read with buffer size n.
    std::vector<std::string> read_lines(const std::string& name, const char* mode, int n) {
        std::vector<std::string> lines;
        FsStream* s = fs_stream_open(dir.file(name).c_str(), mode);
        EXPECT_NE(s, nullptr);
        if (s == nullptr) return lines;
        std::vector<char> buffer(n);
        while (fs_stream_gets(buffer.data(), n, s)) lines.push_back(buffer.data());
        EXPECT_TRUE(fs_stream_eof(s));
        fs_stream_close(s);
        return lines;
    }

    ScratchDir dir;
};

TEST_F(FileLayer, TextStreamsWriteCrLfAndBinaryStreamsPassBytes) {
    write_stream("t.txt", "w", "one\ntwo\n\nend");
    EXPECT_EQ(dir.get("t.txt"), "one\r\ntwo\r\n\r\nend");
    write_stream("b.bin", "wb", std::string("a\nb\r\n\0c", 7));
    EXPECT_EQ(dir.get("b.bin"), std::string("a\nb\r\n\0c", 7));

    // Appending keeps what is there; putc translates too.
    FsStream* s = fs_stream_open(dir.file("t.txt").c_str(), "a");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(fs_stream_putc('\n', s), '\n');
    EXPECT_EQ(fs_stream_putc(0xE9, s), 0xE9);
    EXPECT_EQ(fs_stream_close(s), 0);
    EXPECT_EQ(dir.get("t.txt"), "one\r\ntwo\r\n\r\nend\r\n\xE9");
}

TEST_F(FileLayer, TextStreamsReadCrLfAndLfAlike) {
    const char mixed[] = "dos\r\nunix\nlone\rcr\r\n\r\nnul\0here\r\nlast";
    dir.put("mixed.txt", std::string(mixed, sizeof mixed - 1));
    std::vector<std::string> text = {"dos\n", "unix\n", "lone\rcr\n", "\n", "nul here\n", "last"};
    EXPECT_EQ(read_lines("mixed.txt", "r", 80), text);

    // Binary mode leaves the CRs in place.
    std::vector<std::string> binary = {"dos\r\n", "unix\n", "lone\rcr\r\n", "\r\n", "nul here\r\n", "last"};
    EXPECT_EQ(read_lines("mixed.txt", "rb", 80), binary);

    // A line longer than the buffer comes in pieces of n - 1 bytes.
    std::vector<std::string> pieces = {"dos", "\n", "uni", "x\n"};
    std::vector<std::string> got = read_lines("mixed.txt", "r", 4);
    got.resize(4);
    EXPECT_EQ(got, pieces);
}

TEST_F(FileLayer, CrLfSplitAcrossTheReadBufferIsStillOneNewline) {
    // The stream reads 4096 bytes at a time: put the CR of a CR LF just
    // before, on and just after the last byte of the first read, with a lone
    // CR at the very end of the file.
    for (int cr_at = 4093; cr_at <= 4097; cr_at++) {
        SCOPED_TRACE(cr_at);
        std::string first(cr_at, 'x');
        dir.put("long.txt", first + "\r\nsecond\r\nend\r");
        std::vector<std::string> expected = {first + "\n", "second\n", "end\r"};
        EXPECT_EQ(read_lines("long.txt", "r", 5000), expected);

        FsStream* s = fs_stream_open(dir.file("long.txt").c_str(), "r");
        ASSERT_NE(s, nullptr);
        std::string all(cr_at + 20, '?');
        size_t got = fs_stream_read(&all[0], 1, all.size(), s);
        std::string joined = first + "\nsecond\nend\r";
        EXPECT_EQ(all.substr(0, got), joined);
        EXPECT_EQ(fs_stream_getc(s), -1);
        EXPECT_TRUE(fs_stream_eof(s));
        fs_stream_close(s);
    }
}

TEST_F(FileLayer, DrivePrefixesNameTheirDirectories) {
    EnvSetting drive_x("KINFOLIO_DRIVE_X", dir.path);
    unsetenv("KINFOLIO_DRIVE_Q");
    struct Case {
        const char* path;
        bool ok;
        std::string native;
    };
    const Case cases[] = {
        {"a\\b\\c.CRD", true, "a/b/c.CRD"},
        {"X:\\data\\f.CRD", true, dir.path + "/data/f.CRD"},
        {"x:f.CRD", true, dir.path + "/f.CRD"},
        {"X:", true, dir.path},
        {"Q:\\f.CRD", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char out[512];
        EXPECT_EQ(fs_native_path(c.path, out, sizeof out), c.ok);
        if (c.ok) { EXPECT_EQ(std::string(out), c.native); }
    }
    char tiny[8];
    EXPECT_FALSE(fs_native_path("X:f.CRD", tiny, sizeof tiny));
    EXPECT_FALSE(fs_native_path("abcdefgh", tiny, sizeof tiny));
    EXPECT_TRUE(fs_native_path("abcdefg", tiny, sizeof tiny));

    // A file through the prefix is the real file, and knows its drive.
    dir.put("card.CRD", "abc");
    int h = fs_open("x:\\card.CRD", FS_READ_WRITE);
    ASSERT_GE(h, 0);
    FsStat st;
    ASSERT_TRUE(fs_handle_stat(h, &st));
    EXPECT_EQ(st.drive, 23);
    EXPECT_EQ(st.size, 3);
    EXPECT_EQ(fs_close(h), 0);
    ASSERT_TRUE(fs_stat("X:card.CRD", &st));
    EXPECT_EQ(st.drive, 23);
    EXPECT_EQ(fs_path_drive("card.CRD"), 2);

    // A drive that names nothing fails like a missing file, and is no
    // critical error.
    EXPECT_EQ(fs_open("Q:card.CRD", FS_READ_ONLY), -1);
    EXPECT_EQ(fs_last_error(), ENOENT);
    EXPECT_EQ(fs_stream_open("Q:card.CRD", "r"), nullptr);
    EXPECT_FALSE(fs_exists("Q:card.CRD"));
    EXPECT_TRUE(asked.empty());
}

TEST_F(FileLayer, SearchListsOrdinaryFilesByExtensionInNameOrder) {
    for (const char* name : {"b.crd", "A.CRD", "c.txt", ".hidden.CRD", "CRD", "zz.CRD"}) dir.put(name, "x");
    std::filesystem::create_directory(dir.file("sub.CRD"));
    std::string long_name(40, 'L');
    dir.put(long_name + ".CRD", "x");

    auto listed = [](const std::string& d, const char* ext, size_t n) {
        std::vector<std::string> names;
        if (!fs_search_begin(d.c_str(), ext)) return names;
        std::vector<char> name(n);
        while (fs_search_next(name.data(), n)) names.push_back(name.data());
        return names;
    };
    EXPECT_EQ(listed(dir.path, ".CRD", 64),
              (std::vector<std::string>{"A.CRD", long_name + ".CRD", "b.crd", "zz.CRD"}));
    // A name that does not fit is passed over, never cut.
    EXPECT_EQ(listed(dir.path, ".crd", 13), (std::vector<std::string>{"A.CRD", "b.crd", "zz.CRD"}));
    EXPECT_EQ(listed(dir.path, "", 64),
              (std::vector<std::string>{"A.CRD", "CRD", long_name + ".CRD", "b.crd", "c.txt", "zz.CRD"}));
    EXPECT_FALSE(fs_search_begin(dir.file("missing").c_str(), ".CRD"));
    char name[64];
    EXPECT_FALSE(fs_search_next(name, sizeof name));
}

TEST_F(FileLayer, InjectedFaultsHitTheNthCallOnce) {
    int h = fs_create(dir.file("f.dat").c_str());
    ASSERT_GE(h, 0);
    fs_inject_fault(FS_OP_WRITE, 2, EACCES, false);
    fs_inject_fault(FS_OP_WRITE, 3, 0, true);
    EXPECT_EQ(fs_write(h, "abcd", 4), 4);
    EXPECT_EQ(fs_write(h, "efgh", 4), -1);
    EXPECT_EQ(fs_last_error(), EACCES);
    EXPECT_EQ(fs_write(h, "ijkl", 4), 2); // short: half the bytes
    EXPECT_EQ(fs_write(h, "mnop", 4), 4); // both faults are spent
    EXPECT_EQ(dir.get("f.dat"), "abcdijmnop");
    EXPECT_TRUE(asked.empty()); // none of these is a critical error

    // A full disk is a short write, not a failure.
    fs_inject_fault(FS_OP_WRITE, 1, ENOSPC, false);
    EXPECT_EQ(fs_write(h, "qrst", 4), 0);
    EXPECT_EQ(fs_last_error(), ENOSPC);

    EXPECT_EQ(fs_seek(h, 0, 0), 0);
    fs_inject_fault(FS_OP_READ, 1, 0, true);
    char buffer[16] = {};
    EXPECT_EQ(fs_read(h, buffer, 6), 3);
    EXPECT_STREQ(buffer, "abc");
    fs_inject_fault(FS_OP_SEEK, 1, EINVAL, false);
    EXPECT_EQ(fs_seek(h, 0, 0), -1);
    EXPECT_EQ(fs_seek(h, 0, 2), 10);
    EXPECT_EQ(fs_close(h), 0);

    fs_inject_fault(FS_OP_OPEN, 1, EACCES, false);
    EXPECT_EQ(fs_stream_open(dir.file("f.dat").c_str(), "r"), nullptr); // a stream open is an open
    EXPECT_EQ(fs_last_error(), EACCES);
    fs_inject_fault(FS_OP_CREATE, 1, EMFILE, false);
    fs_clear_faults();
    h = fs_create(dir.file("g.dat").c_str());
    EXPECT_GE(h, 0);
    fs_close(h);
}

TEST_F(FileLayer, StreamCallsCountAsReadsAndWrites) {
    FsStream* s = fs_stream_open(dir.file("s.txt").c_str(), "wb");
    ASSERT_NE(s, nullptr);
    fs_inject_fault(FS_OP_WRITE, 2, 0, true);
    EXPECT_EQ(fs_stream_write("abcd", 1, 4, s), 4u);
    EXPECT_EQ(fs_stream_write("efgh", 2, 2, s), 1u); // half the bytes: one item
    EXPECT_EQ(fs_stream_putc('!', s), '!');
    EXPECT_EQ(fs_stream_close(s), 0);
    EXPECT_EQ(dir.get("s.txt"), "abcdef!");

    // A failed write stops the stream for good, and its close says so.
    s = fs_stream_open(dir.file("s.txt").c_str(), "w");
    ASSERT_NE(s, nullptr);
    fs_inject_fault(FS_OP_WRITE, 1, ENOSPC, false);
    EXPECT_EQ(fs_stream_write("abcd", 1, 4, s), 0u);
    EXPECT_EQ(fs_stream_write("efgh", 1, 4, s), 0u);
    EXPECT_EQ(fs_stream_flush(s), -1);
    EXPECT_EQ(fs_stream_close(s), -1);
    EXPECT_EQ(dir.get("s.txt"), "");

    dir.put("r.txt", "line one\nline two\n");
    s = fs_stream_open(dir.file("r.txt").c_str(), "r");
    ASSERT_NE(s, nullptr);
    fs_inject_fault(FS_OP_READ, 2, EACCES, false);
    char line[64];
    EXPECT_TRUE(fs_stream_gets(line, sizeof line, s));
    EXPECT_STREQ(line, "line one\n");
    EXPECT_FALSE(fs_stream_gets(line, sizeof line, s));
    EXPECT_EQ(fs_last_error(), EACCES);
    EXPECT_FALSE(fs_stream_eof(s));
    EXPECT_EQ(fs_stream_getc(s), 'l');
    fs_stream_close(s);
}

TEST_F(FileLayer, IoErrorsAskTheCriticalHandler) {
    EnvSetting drive_b("KINFOLIO_DRIVE_B", dir.path);
    dir.put("card.CRD", "abcdef");
    struct Case {
        const char* what;
        FsOp op;
        int error;
        const char* path;
        bool writing;
        int drive;
        int code;
    };
    const Case cases[] = {
        {"read fault", FS_OP_READ, EIO, "card.CRD", false, 2, 11},
        {"write fault", FS_OP_WRITE, EIO, "B:card.CRD", true, 1, 10},
        {"write protected", FS_OP_WRITE, EROFS, "b:\\card.CRD", true, 1, 0},
        {"not ready on open", FS_OP_OPEN, ENXIO, "B:card.CRD", false, 1, 2},
        {"no device on create", FS_OP_CREATE, ENODEV, "B:new.CRD", true, 1, 2},
        {"general failure", FS_OP_SEEK, EIO, "card.CRD", false, 2, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = c.path[0] == 'c' ? dir.file(c.path) : c.path;
        bool opening = c.op == FS_OP_OPEN || c.op == FS_OP_CREATE;
        int h = opening ? -1 : fs_open(path.c_str(), FS_READ_WRITE);

        // Retry repeats the call, which then works.
        asked.clear();
        answers = {CRITICAL_RETRY};
        fs_inject_fault(c.op, 1, c.error, false);
        char buffer[8] = {};
        long result = 0;
        switch (c.op) {
            case FS_OP_OPEN: result = h = fs_open(path.c_str(), FS_READ_WRITE); break;
            case FS_OP_CREATE: result = h = fs_create(path.c_str()); break;
            case FS_OP_READ: result = fs_read(h, buffer, 6); break;
            case FS_OP_WRITE: result = fs_write(h, "ABC", 3); break;
            case FS_OP_SEEK: result = fs_seek(h, 2, 0); break;
            default: break;
        }
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_FALSE(asked[0].device_error);
        EXPECT_EQ(asked[0].writing, c.writing);
        EXPECT_EQ(asked[0].drive, c.drive);
        EXPECT_EQ(asked[0].error_code, c.code);
        EXPECT_GE(result, 0);
        if (c.op == FS_OP_READ) { EXPECT_STREQ(buffer, "abcdef"); }
        if (c.op == FS_OP_SEEK) { EXPECT_EQ(result, 2); }

        // Two faults in a row: the retried call fails again and the user gives up.
        asked.clear();
        answers = {CRITICAL_RETRY, CRITICAL_FAIL};
        fs_inject_fault(c.op, 1, c.error, false);
        fs_inject_fault(c.op, 2, c.error, false);
        int again = -1;
        switch (c.op) {
            case FS_OP_OPEN: again = fs_open(path.c_str(), FS_READ_WRITE); break;
            case FS_OP_CREATE: again = fs_create(path.c_str()); break;
            case FS_OP_READ: again = static_cast<int>(fs_read(h, buffer, 6)); break;
            case FS_OP_WRITE: again = static_cast<int>(fs_write(h, "ABC", 3)); break;
            case FS_OP_SEEK: again = static_cast<int>(fs_seek(h, 2, 0)); break;
            default: break;
        }
        EXPECT_EQ(again, -1);
        EXPECT_EQ(asked.size(), 2u);
        EXPECT_EQ(fs_last_error(), c.error);
        EXPECT_EQ(fs_close(h), 0);
        dir.put("card.CRD", "abcdef");
    }
}

TEST_F(FileLayer, RealDeviceFailures) {
    // Reading the start of this process's memory file fails with EIO: a real
    // I/O error, asked about on every retry until the user gives up.
    int h = fs_open("/proc/self/mem", FS_READ_ONLY);
    if (h >= 0) {
        answers = {CRITICAL_RETRY, CRITICAL_RETRY, CRITICAL_FAIL};
        char buffer[4];
        EXPECT_EQ(fs_read(h, buffer, sizeof buffer), -1);
        EXPECT_EQ(fs_last_error(), EIO);
        ASSERT_EQ(asked.size(), 3u);
        EXPECT_FALSE(asked[0].device_error);
        EXPECT_EQ(asked[2].error_code, 11);
        EXPECT_FALSE(asked[2].writing);
        fs_close(h);
    }

    // A full disk is never a critical error: the write comes back short, and a
    // stream's close reports the bytes it could not write.
    asked.clear();
    h = fs_open("/dev/full", FS_READ_WRITE);
    ASSERT_GE(h, 0);
    EXPECT_EQ(fs_write(h, "abc", 3), 0);
    EXPECT_EQ(fs_last_error(), ENOSPC);
    fs_close(h);
    FsStream* s = fs_stream_open("/dev/full", "w");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(fs_stream_write("abc\n", 1, 4, s), 4u); // still in the buffer
    EXPECT_EQ(fs_stream_close(s), -1);
    EXPECT_EQ(fs_last_error(), ENOSPC);
    EXPECT_TRUE(asked.empty());
}

TEST_F(FileLayer, FilesAreNeverReplacedOrOpenedAsDirectories) {
    dir.put("old.CRD", "old");
    dir.put("new.CRD", "new");
    EXPECT_EQ(fs_rename(dir.file("new.CRD").c_str(), dir.file("old.CRD").c_str()), -1);
    EXPECT_EQ(fs_last_error(), EEXIST);
    EXPECT_EQ(dir.get("old.CRD"), "old");
    EXPECT_EQ(fs_rename(dir.file("new.CRD").c_str(), dir.file("moved.CRD").c_str()), 0);
    EXPECT_EQ(dir.get("moved.CRD"), "new");
    EXPECT_FALSE(fs_exists(dir.file("new.CRD").c_str()));

    EXPECT_EQ(fs_open(dir.path.c_str(), FS_READ_ONLY), -1);
    EXPECT_EQ(fs_stream_open(dir.path.c_str(), "r"), nullptr);
    EXPECT_EQ(fs_remove(dir.file("missing").c_str()), -1);
    EXPECT_EQ(fs_last_error(), ENOENT);
    EXPECT_STREQ(fs_error_text(ENOENT), strerror(ENOENT));
}

TEST_F(FileLayer, StatusGivesTheTimeToTheNanosecond) {
    // Disk markers are told apart by their time stamps, so the nanoseconds
    // must come through.
    dir.put("m.tmp", "");
    struct timespec times[2] = {{1700000000, 123456789}, {1700000000, 987654321}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.file("m.tmp").c_str(), times, 0), 0);
    FsStat st;
    ASSERT_TRUE(fs_stat(dir.file("m.tmp").c_str(), &st));
    EXPECT_EQ(st.mtime, 1700000000);
    EXPECT_EQ(st.mtime_ns, 987654321);
    EXPECT_EQ(st.size, 0);
    EXPECT_EQ(st.drive, 2);
    EXPECT_FALSE(fs_stat(dir.file("none.tmp").c_str(), &st));
    EXPECT_EQ(fs_last_error(), ENOENT);
}

TEST_F(FileLayer, DiskSpaceAndItsOverride) {
    uint64_t free_bytes = 0, total = 0;
    uint32_t cluster = 0;
    ASSERT_TRUE(fs_disk_space(dir.path.c_str(), &free_bytes, &total, &cluster));
    EXPECT_GT(total, 0u);
    EXPECT_LE(free_bytes, total);
    EXPECT_GT(cluster, 0u);
    fs_set_free_space_override(12345);
    ASSERT_TRUE(fs_disk_space("", &free_bytes, &total, &cluster));
    EXPECT_EQ(free_bytes, 12345u);
    EXPECT_FALSE(fs_disk_space(dir.file("missing").c_str(), &free_bytes, &total, &cluster));
}

} // namespace
