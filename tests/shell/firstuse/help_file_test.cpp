// The help file doc/kinfolio.hlp against the program: every help topic the
// code can set has its own text, shown by the real help viewer; the file keeps
// its format; and the program finds it where it was installed.
//
// The topics are read from the program's sources, so that a screen that gets
// a topic of its own fails here until the help file has a text for it:
//   - every string on a line that assigns help_topic (a ternary gives two);
//   - the string a constant holds when help_topic is assigned the constant;
//   - the field of a table whose record type has a help_topic member, when
//     help_topic is assigned from that member;
//   - a string passed to show_help.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "files/files.h"
#include "firstuse_fixture.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "support/harness.h"

using namespace kinfolio;

namespace {

namespace fs = std::filesystem;

// The folders of the programs' own code (tests, benchmarks and fuzz targets
// set no topic a user sees).
bool is_program_source(const fs::path& path) {
    static const std::set<std::string> SKIPPED = {"tests", "bench", "fuzz",   "build",
                                                  "doc",   "cmake", "scripts"};
    fs::path relative = fs::relative(path, source_dir());
    std::string top = relative.begin()->string();
    if (SKIPPED.count(top) || top.rfind("build", 0) == 0 || top[0] == '.') return false;
    std::string ext = path.extension().string();
    return ext == ".cpp" || ext == ".h";
}

// The text without // comments (a "//" inside a string is kept).
std::string without_comments(const std::string& text) {
    std::string out;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            out += c;
            if (c == '\\' && i + 1 < text.size()) {
                out += text[++i];
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
            out += c;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            out += '\n';
        } else {
            out += c;
        }
    }
    return out;
}

// The string literals of a piece of code, escapes left as written (topic
// names hold none).
std::vector<std::string> literals_in(const std::string& code) {
    std::vector<std::string> found;
    for (size_t i = 0; i < code.size(); ++i) {
        if (code[i] != '"') continue;
        std::string text;
        for (++i; i < code.size() && code[i] != '"'; ++i) {
            if (code[i] == '\\' && i + 1 < code.size()) text += code[i++];
            text += code[i];
        }
        found.push_back(text);
    }
    return found;
}

// The text from an opening brace at `open` to its closing brace, without both.
std::string braced(const std::string& code, size_t open) {
    int depth = 0;
    bool in_string = false;
    for (size_t i = open; i < code.size(); ++i) {
        char c = code[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return code.substr(open + 1, i - open - 1);
        }
    }
    return "";
}

// The top-level, comma-separated parts of an initializer's inside.
std::vector<std::string> top_level_parts(const std::string& inside) {
    std::vector<std::string> parts;
    std::string part;
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < inside.size(); ++i) {
        char c = inside[i];
        if (in_string) {
            part += c;
            if (c == '\\' && i + 1 < inside.size())
                part += inside[++i];
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') in_string = true;
        if (c == '{' || c == '(') ++depth;
        if (c == '}' || c == ')') --depth;
        if (c == ',' && depth == 0) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (part.find_first_not_of(" \t\r\n") != std::string::npos) parts.push_back(part);
    return parts;
}

struct SourceFile {
    std::string path;
    std::string code; // comments removed
};

std::vector<SourceFile> program_sources() {
    std::vector<SourceFile> files;
    for (const auto& entry : fs::recursive_directory_iterator(source_dir())) {
        if (!entry.is_regular_file() || !is_program_source(entry.path())) continue;
        files.push_back({entry.path().string(), without_comments(read_whole_file(entry.path().string()))});
    }
    return files;
}

// Record types with a help_topic member (a pointer or a row of characters), and
// that member's place among the fields.
std::map<std::string, size_t> records_with_topic(const std::vector<SourceFile>& files) {
    std::map<std::string, size_t> records;
    std::regex record_start(R"(struct\s+(\w+)\s*\{)");
    for (const SourceFile& file : files) {
        for (std::sregex_iterator m(file.code.begin(), file.code.end(), record_start), end; m != end; ++m) {
            size_t open = size_t(m->position(0) + m->length(0) - 1);
            std::string body = braced(file.code, open);
            size_t field = 0;
            std::string declaration;
            for (char c : body) {
                if (c != ';') {
                    declaration += c;
                    continue;
                }
                if (std::regex_search(declaration, std::regex(R"(\bhelp_topic\s*(\[[^\]]*\])?\s*$)"))) {
                    records[(*m)[1].str()] = field;
                    break;
                }
                ++field;
                declaration.clear();
            }
        }
    }
    return records;
}

// Every topic the program can set, with where it was found.
std::map<std::string, std::string> topics_in_code() {
    std::vector<SourceFile> files = program_sources();
    std::map<std::string, size_t> records = records_with_topic(files);
    std::map<std::string, std::string> topics;
    std::regex from_constant(R"(\bhelp_topic\s*=\s*([A-Za-z_]\w*)\s*;)");
    std::regex from_member(R"(\bhelp_topic\s*=\s*\w+\s*(\.|->)\s*help_topic\s*;)");
    std::regex to_viewer(R"(\bshow_help\s*\(\s*"([^"]*)\")");
    std::regex in_scope(R"(\bHelpTopicScope\s+\w+\s*\(\s*(\w+\s*,\s*)?"([^"]*)\")");

    bool assigns_from_member = false;
    for (const SourceFile& file : files) {
        std::istringstream lines(file.code);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.find("help_topic") != std::string::npos && line.find('=') != std::string::npos)
                for (const std::string& text : literals_in(line)) topics[text] = file.path;
            std::smatch m;
            if (std::regex_search(line, m, from_constant) && m[1] != "help_topic") {
                // A constant holding the topic, or a topic kept earlier and put back.
                std::string name = m[1];
                std::smatch value;
                std::regex constant(name + R"(\s*(\[\s*\])?\s*=\s*"([^"]*)\")");
                std::regex kept(name + R"(\s*=\s*(\w+\s*\.\s*)?help_topic\s*;)");
                if (std::regex_search(file.code, value, constant)) {
                    topics[value[2]] = file.path;
                } else {
                    EXPECT_TRUE(std::regex_search(file.code, kept))
                        << file.path << ": help_topic is set from " << name
                        << ", whose topic this test cannot read";
                }
            }
            if (std::regex_search(line, from_member)) assigns_from_member = true;
            for (std::sregex_iterator s(line.begin(), line.end(), to_viewer), end; s != end; ++s)
                topics[(*s)[1].str()] = file.path;
            for (std::sregex_iterator s(line.begin(), line.end(), in_scope), end; s != end; ++s)
                topics[(*s)[2].str()] = file.path;
        }
    }
    if (!assigns_from_member) return topics;
    // The tables of the record types with a topic member, wherever they are.
    for (const SourceFile& file : files) {
        for (const auto& [type, field] : records) {
            std::regex table(type + R"(\s+\w+\s*(\[[^\]]*\])?\s*=\s*\{)");
            for (std::sregex_iterator t(file.code.begin(), file.code.end(), table), end; t != end; ++t) {
                std::string inside = braced(file.code, size_t(t->position(0) + t->length(0) - 1));
                std::vector<std::string> rows;
                bool is_array = (*t)[1].matched;
                if (is_array) {
                    for (const std::string& part : top_level_parts(inside)) {
                        size_t open = part.find('{');
                        if (open != std::string::npos) rows.push_back(braced(part, open));
                    }
                } else {
                    rows.push_back(inside);
                }
                for (const std::string& row : rows) {
                    std::vector<std::string> parts = top_level_parts(row);
                    std::vector<std::string> texts =
                        parts.size() > field ? literals_in(parts[field]) : std::vector<std::string>();
                    EXPECT_EQ(texts.size(), 1u)
                        << file.path << ": the topic of a " << type << " is not a string";
                    if (texts.size() == 1) topics[texts[0]] = file.path;
                }
            }
        }
    }
    return topics;
}

std::string upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string help_path() {
    return source_dir() + "/doc/kinfolio.hlp";
}

// The lines of the help file, line ends taken off.
std::vector<std::string> help_lines() {
    std::string bytes = read_whole_file(help_path());
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The topic headers of the help file, in file order.
std::vector<std::string> help_headers() {
    std::vector<std::string> headers;
    for (const std::string& line : help_lines())
        if (!line.empty() && line[0] == '.') headers.push_back(line.substr(1));
    return headers;
}

// The help window's text rows (columns 24..75 of screen rows 4..21), trailing
// blanks removed.
std::vector<std::string> help_window_rows(const std::string& screen) {
    std::vector<std::string> rows;
    std::istringstream in(screen);
    std::string line;
    for (int row = 0; std::getline(in, line); ++row) {
        if (row < 4 || row > 21) continue;
        std::string text = line.size() > 24 ? line.substr(24, 52) : "";
        size_t end = text.find_last_not_of(' ');
        rows.push_back(end == std::string::npos ? "" : text.substr(0, end + 1));
    }
    return rows;
}

// The first page the real viewer shows for the topic, over the help file of
// the source tree (ESC at its first prompt ends the flow).
std::vector<std::string> first_help_page(const std::string& topic) {
    harness_reset();
    screen_init();
    session().in_help = false;
    std::snprintf(help_file_name, sizeof help_file_name, "%s", help_path().c_str());
    std::vector<std::string> screens;
    FlowResult r = run_flow_watching([&] { show_help(topic.c_str()); }, {KEY_ESC}, &screens);
    EXPECT_FALSE(r.keys_ran_out) << topic << "\n" << r.screen;
    EXPECT_EQ(window_top, 0) << topic;
    help_file_name[0] = '\0';
    return screens.empty() ? std::vector<std::string>() : help_window_rows(screens[0]);
}

// The topics every screen of the program is known to set; the scan of the
// sources must find at least these.
const char* const KNOWN_TOPICS[] = {
    "main",
    "edit card",
    "reports",
    "files",
    "utilities",
    "Select Files",
    "search menu",
    "select multiples from list",
    "select from list",
    "file setup",
    "configure screen",
    "select desc",
    "select from tree",
    "compose reports",
    "add member",
    "cross link",
};

TEST(HelpFile, EveryTopicTheProgramSetsShowsItsOwnText) {
    std::map<std::string, std::string> topics = topics_in_code();
    for (const char* known : KNOWN_TOPICS)
        EXPECT_TRUE(topics.count(known)) << "the scan missed \"" << known << "\"";
    ASSERT_GE(topics.size(), sizeof KNOWN_TOPICS / sizeof KNOWN_TOPICS[0]);

    std::vector<std::string> headers = help_headers();
    for (const auto& [topic_and_page, where] : topics) {
        SCOPED_TRACE(topic_and_page + " (set in " + where + ")");
        // "topic/PAGE": a dialogue's own page of a topic, which the viewer
        // opens at the heading PAGE.
        const size_t slash = topic_and_page.find('/');
        const std::string topic = topic_and_page.substr(0, slash);
        // The header that serves the topic is the first one it begins: it
        // must be the topic's own, not a longer one that happens to start so.
        auto serving = std::find_if(headers.begin(), headers.end(), [&](const std::string& header) {
            return help_header_matches(header.c_str(), topic.c_str());
        });
        ASSERT_NE(serving, headers.end()) << "no topic in the help file";
        EXPECT_EQ(upper(*serving), upper(topic));

        std::vector<std::string> rows = first_help_page(topic_and_page);
        ASSERT_FALSE(rows.empty());
        EXPECT_GE(rows.size(), 3u);
        // Row 0 holds the topic's first line (or the page's heading), never
        // the End line of an empty topic.
        EXPECT_NE(rows[0].find_first_not_of(' '), std::string::npos);
        if (slash != std::string::npos) {
            EXPECT_NE(rows[0].find(" " + topic_and_page.substr(slash + 1)), std::string::npos) << rows[0];
        }
        EXPECT_EQ(rows[0].find("End - PRESS ANY KEY"), std::string::npos) << rows[0];
        int text_rows = 0;
        for (const std::string& row : rows)
            if (!row.empty() && row.find("PRESS ANY KEY") == std::string::npos) ++text_rows;
        EXPECT_GE(text_rows, 8) << "a topic that explains its screen takes more than a few lines";
    }
    // And no topic of the file that no screen asks for (a misspelt header).
    for (const std::string& header : headers) {
        bool asked = std::any_of(topics.begin(), topics.end(), [&](const auto& topic) {
            return upper(topic.first.substr(0, topic.first.find('/'))) == upper(header);
        });
        EXPECT_TRUE(asked) << "the help file's topic \"" << header << "\" is set by no screen";
    }
}

TEST(HelpFile, KeepsTheFormatTheViewerReads) {
    std::string bytes = read_whole_file(help_path());
    ASSERT_FALSE(bytes.empty()) << help_path();
    // Text lines as the program writes text files: every line ends in CR LF.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') { ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "a bare LF at byte " << i; }
        if (bytes[i] == '\r') {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "a bare CR at byte " << i;
        }
    }
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

    bool in_topic = false;
    int line_number = 0;
    for (const std::string& line : help_lines()) {
        ++line_number;
        SCOPED_TRACE("line " + std::to_string(line_number) + ": " + line);
        // Code page 437 text: printable characters only, no tabs, and no
        // UTF-8 sequence (it would show as two or three strange letters).
        for (size_t i = 0; i < line.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(line[i]);
            EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "control character " << int(c);
            bool utf8_lead = c >= 0xC2 && c <= 0xF4;
            bool continuation =
                i + 1 < line.size() && (static_cast<unsigned char>(line[i + 1]) & 0xC0) == 0x80;
            EXPECT_FALSE(utf8_lead && continuation) << "a UTF-8 sequence at column " << i;
        }
        EXPECT_LE(line.size(), size_t(HELP_LINE_MAX));
        if (!line.empty() && line[0] == '.') {
            in_topic = true;
            continue;
        }
        // A text line must fit the help window: it is shown from column 1 of
        // its 52-column text area, and what is longer is cut off.
        if (in_topic) { EXPECT_LE(line.size(), 51u); }
    }
}

TEST(HelpFile, TheBuildTreeKeepsTheSameCopy) {
    EXPECT_EQ(read_whole_file(build_dir() + "/doc/kinfolio.hlp"), read_whole_file(help_path()));
}

class HelpBesideProgram : public ::testing::Test {
protected:
    void SetUp() override {
        harness_reset();
        screen_init();
        session().in_help = false;
        help_file_name[0] = '\0';
        char cwd[4096];
        ASSERT_TRUE(fs_current_dir(cwd, sizeof cwd));
        kept_cwd = cwd;
        const char* path = std::getenv("PATH");
        kept_path = path != nullptr ? path : "";
        ASSERT_TRUE(fs_change_dir(work.path().c_str()));
        setenv("PATH", work.path().c_str(), 1);
    }
    void TearDown() override {
        help_program_dir.clear();
        help_file_name[0] = '\0';
        while (window_top > 0) close_window();
        fs_change_dir(kept_cwd.c_str());
        setenv("PATH", kept_path.c_str(), 1);
    }
    TempDir prefix;
    TempDir work; // the working directory and the whole PATH: no help file there
    std::string kept_cwd, kept_path;
};

TEST_F(HelpBesideProgram, FoundInTheDataFolderThenInTheBuildTreesDoc) {
    prefix.mkdir("bin");
    char found[65] = "";
    EXPECT_FALSE(find_help_beside_program(prefix.file("bin"), found, sizeof found));
    EXPECT_FALSE(find_help_beside_program("", found, sizeof found));

    // A build tree: the program and doc/ beside it.
    prefix.mkdir("bin/doc");
    prefix.write("bin/doc/kinfolio.hlp", ".main\r\nfrom the build tree\r\n");
    ASSERT_TRUE(find_help_beside_program(prefix.file("bin"), found, sizeof found));
    EXPECT_EQ(std::string(found), prefix.file("bin/doc/kinfolio.hlp"));

    // An installation: PREFIX/share/kinfolio comes first.
    prefix.mkdir("share");
    prefix.mkdir("share/kinfolio");
    prefix.write("share/kinfolio/kinfolio.hlp", ".main\r\nfrom the data folder\r\n");
    ASSERT_TRUE(find_help_beside_program(prefix.file("bin"), found, sizeof found));
    EXPECT_EQ(std::string(found), prefix.file("share/kinfolio/kinfolio.hlp"));

    // A name longer than the buffer is not tried.
    char small[20] = "";
    EXPECT_FALSE(find_help_beside_program(prefix.file("bin"), small, sizeof small));
}

TEST_F(HelpBesideProgram, TheViewerLooksThereAfterThePath) {
    prefix.mkdir("bin");
    prefix.mkdir("share");
    prefix.mkdir("share/kinfolio");
    prefix.write("share/kinfolio/kinfolio.hlp", ".main\r\ninstalled help\r\n");

    // Without the program's directory (as in the other tests) nothing is found.
    FlowResult r = run_flow([] { show_help("main"); }, {});
    EXPECT_TRUE(screen_contains("Help file not available")) << r.screen;
    while (window_top > 0) close_window();
    session().in_help = false;

    help_program_dir = prefix.file("bin");
    r = run_flow([] { show_help("main"); }, {' '});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    r = run_flow([] { show_help("main"); }, {});
    EXPECT_TRUE(screen_contains(" installed help")) << r.screen;
    while (window_top > 0) close_window();
    session().in_help = false;

    // A help file in the working directory still comes first.
    help_file_name[0] = '\0';
    work.write("kinfolio.hlp", ".main\r\nthe working directory's\r\n");
    r = run_flow([] { show_help("main"); }, {' '});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_STREQ(help_file_name, "kinfolio.hlp");
}

} // namespace
