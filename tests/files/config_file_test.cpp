// kinfolio.cfg: found in the current directory or along the PATH, read as the
// 218-byte image, reported when short, and written byte for byte.

#include <sys/stat.h>

#include <cstring>

#include "files_fixture.h"

using namespace kinfolio;

namespace {

// Each case reads and writes a configuration of its own.
struct ConfigFile : FilesTest {
    Configuration config;
};

// The file image of a known set of settings, built by hand from the layout.
std::string sample_image() {
    std::string b(CONFIG_FILE_SIZE, '\0');
    const unsigned char colours_bytes[6] = {0x4F, 0x1F, 0x1E, 0x74, 0x0E, 0x0D};
    for (int i = 0; i < 6; i++) b[i] = (char)colours_bytes[i];
    memcpy(&b[6], "B:\\", 3);         // data directory
    memcpy(&b[71], "data/keys/", 10); // index directory
    b[136] = 2;                       // lpt3:
    memcpy(&b[137], "OKI192", 6);     // setup file
    b[207] = 1;                       // 12 cpi
    b[208] = 1;                       // 8 lpi
    b[209] = (char)0x2C;              // width 300 = 0x012C, low byte first
    b[210] = (char)0x01;
    b[211] = (char)0xFE; // length -2 = 0xFFFE
    b[212] = (char)0xFF;
    b[213] = 1; // form feed
    b[214] = 0; // CR with LF
    b[215] = 3; // worksheet spouses, parents, children
    b[216] = 5;
    b[217] = 7;
    return b;
}

void expect_sample_settings(const Configuration& config) {
    EXPECT_EQ(colours.border_attr, 0x4F);
    EXPECT_EQ(colours.text_attr, 0x1E);
    EXPECT_EQ(colours.bottom_line_attr, 0x0D);
    EXPECT_STREQ(config.data_directory, "B:\\");
    EXPECT_STREQ(config.index_directory, "data/keys/");
    EXPECT_EQ(config.printer.port, 2);
    EXPECT_STREQ(config.printer.setup_name, "OKI192");
    EXPECT_EQ(config.printer.cpi_index, 1);
    EXPECT_EQ(config.printer.lpi_index, 1);
    EXPECT_EQ(config.printer.printable_width, 300);
    EXPECT_EQ(config.printer.paper_length, -2);
    EXPECT_EQ(config.printer.form_feed, 1);
    EXPECT_EQ(config.printer.cr_with_lf, 0);
    EXPECT_EQ(config.worksheet.spouses, 3);
    EXPECT_EQ(config.worksheet.parents, 5);
    EXPECT_EQ(config.worksheet.children, 7);
}

void expect_defaults(const Configuration& config) {
    EXPECT_EQ(colours.border_attr, 0x70);
    EXPECT_EQ(colours.panel_attr, 0x07);
    EXPECT_EQ(colours.text_attr, 0x0F);
    EXPECT_STREQ(config.data_directory, "");
    EXPECT_EQ(config.printer.port, 0);
    EXPECT_EQ(config.printer.printable_width, 80);
    EXPECT_EQ(config.printer.paper_length, 110);
    EXPECT_EQ(config.worksheet.spouses, 1);
    EXPECT_EQ(config.worksheet.parents, 2);
    EXPECT_EQ(config.worksheet.children, 4);
}

TEST_F(ConfigFile, MissingFileKeepsTheDefaults) {
    FlowResult r = run_flow([this] { config_read(config); }, {});
    EXPECT_FALSE(r.keys_ran_out) << r.screen; // no message
    expect_defaults(config);
}

TEST_F(ConfigFile, FoundAlongThePathThenInTheCurrentDirectoryFirst) {
    tmp.mkdir("bin");
    tmp.mkdir("work");
    tmp.write("bin/kinfolio.cfg", sample_image());
    // Empty entries, one without a trailing separator, the right one last.
    setenv("PATH", (":" + at("nowhere") + "::" + at("bin")).c_str(), 1);
    ASSERT_TRUE(fs_change_dir(at("work").c_str()));
    FlowResult r = run_flow([this] { config_read(config); }, {});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    expect_sample_settings(config);
    EXPECT_EQ(guarded_tracked_count(), 0);
    EXPECT_EQ(markers_in(at("bin")), 0);

    // Saving writes a copy in the current directory, which wins from then on.
    config.worksheet.children = 9;
    r = run_flow([this] { config_write(config); }, {});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    config_set_defaults(config);
    config_read(config);
    EXPECT_EQ(config.worksheet.children, 9);
    EXPECT_EQ(tmp.read("bin/kinfolio.cfg"), sample_image());
}

TEST_F(ConfigFile, ReadOnlyFileInAPathDirectoryIsRead) {
    tmp.mkdir("bin");
    tmp.write("bin/kinfolio.cfg", sample_image());
    ASSERT_EQ(chmod(at("bin/kinfolio.cfg").c_str(), 0444), 0);
    setenv("PATH", at("bin").c_str(), 1);
    config_read(config);
    expect_sample_settings(config);
}

TEST_F(ConfigFile, ShortFileIsReportedAndItsBytesUsed) {
    const size_t lengths[] = {0, 3, 6, 100, 210, 217};
    for (size_t n : lengths) {
        SCOPED_TRACE(n);
        config_set_defaults(config);
        tmp.write("kinfolio.cfg", sample_image().substr(0, n));
        EXPECT_TRUE(stops_showing([this] { config_read(config); }, {}, "Configure - Premature End of file"));
        EXPECT_EQ(guarded_tracked_count(), 0); // closed before the message
        uint8_t image[CONFIG_FILE_SIZE];
        config_build_image(config, image);
        std::string want = sample_image();
        uint8_t defaults[CONFIG_FILE_SIZE];
        config_set_defaults(config);
        config_build_image(config, defaults);
        for (size_t i = 0; i < CONFIG_FILE_SIZE; i++) {
            uint8_t expected = i < n ? (uint8_t)want[i] : defaults[i];
            if (image[i] != expected) {
                ADD_FAILURE() << "byte " << i << " is " << (int)image[i] << ", want " << (int)expected;
                break;
            }
        }
    }
    // The message takes one key and the program runs on.
    FlowResult r = run_flow([this] { config_read(config); }, {' '});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(r.keys_left, 0u);
}

TEST_F(ConfigFile, LongerFileIsReadForItsFirstBytes) {
    std::string longer = sample_image() + std::string(100, '\x55');
    tmp.write("kinfolio.cfg", longer);
    FlowResult r = run_flow([this] { config_read(config); }, {});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    expect_sample_settings(config);
}

TEST_F(ConfigFile, WrittenByteForByteAsTheLayout) {
    tmp.write("kinfolio.cfg", sample_image());
    config_read(config);
    tmp.write("kinfolio.cfg", "");
    FlowResult r = run_flow([this] { config_write(config); }, {});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(tmp.read("kinfolio.cfg"), sample_image());
    EXPECT_EQ(markers_in(tmp.path()), 0);

    // The defaults as the layout gives them (kinsetup writes the same bytes).
    config_set_defaults(config);
    config_write(config);
    std::string defaults(CONFIG_FILE_SIZE, '\0');
    const unsigned char colour_bytes[6] = {0x70, 0x07, 0x0F, 0x70, 0x70, 0x0F};
    for (int i = 0; i < 6; i++) defaults[i] = (char)colour_bytes[i];
    defaults[209] = 80;
    defaults[211] = 110;
    defaults[215] = 1;
    defaults[216] = 2;
    defaults[217] = 4;
    EXPECT_EQ(tmp.read("kinfolio.cfg"), defaults);
}

TEST_F(ConfigFile, LongStringsAreCutInsideTheirFields) {
    memset(config.data_directory, 'd', sizeof config.data_directory - 1);
    config.data_directory[sizeof config.data_directory - 1] = '\0';
    memset(config.printer.setup_name, 's', sizeof config.printer.setup_name - 1);
    config.printer.setup_name[sizeof config.printer.setup_name - 1] = '\0';
    uint8_t image[CONFIG_FILE_SIZE];
    config_build_image(config, image);
    EXPECT_EQ(image[6 + 63], 'd');
    EXPECT_EQ(image[6 + 64], 0);
    EXPECT_EQ(image[71], 0);
    EXPECT_EQ(image[137 + 68], 's');
    EXPECT_EQ(image[137 + 69], 0);
    EXPECT_EQ(image[207], 0);
}

// Damaged files: fields without their zero, indexes out of range.
TEST_F(ConfigFile, DamagedFieldsGiveUsableSettings) {
    std::string b = sample_image();
    memset(&b[6], 'x', 65);   // data directory runs into the index directory
    memset(&b[137], 'y', 70); // setup name runs into the spacing bytes
    b[136] = 7;               // no such port
    b[207] = 3;               // no such character size
    b[208] = (char)200;       // no such line spacing
    tmp.write("kinfolio.cfg", b);
    FlowResult r = run_flow([this] { config_read(config); }, {});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(strlen(config.data_directory), 64u);
    EXPECT_STREQ(config.index_directory, "data/keys/");
    EXPECT_EQ(strlen(config.printer.setup_name), 69u);
    EXPECT_EQ(config.printer.port, 0);
    EXPECT_EQ(config.printer.cpi_index, 0);
    EXPECT_EQ(config.printer.lpi_index, 0);
    EXPECT_EQ(config.printer.printable_width, 300);
}

TEST_F(ConfigFile, WriteFailuresAreReported) {
    struct Case {
        const char* what;
        FsOp op;
        int nth;
        int error;
        bool short_io;
        const char* message;
    };
    const Case cases[] = {
        {"short colours", FS_OP_WRITE, 1, 0, true, "Configure - Error writing file"},
        {"short settings", FS_OP_WRITE, 2, 0, true, "Configure - Error writing file"},
        {"cannot open", FS_OP_OPEN, 1, EACCES, false, "Configure - Can't open FILE: kinfolio.cfg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs_clear_faults();
        fs_inject_fault(c.op, c.nth, c.error, c.short_io);
        EXPECT_TRUE(stops_showing([this] { config_write(config); }, {}, c.message));
        EXPECT_EQ(guarded_tracked_count(), 0);
        fs_clear_faults();
        fs_inject_fault(c.op, c.nth, c.error, c.short_io);
        FlowResult r = run_flow([this] { config_write(config); }, {' '});
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(r.keys_left, 0u);
    }
    // The short file left behind is reported at the next start.
    fs_clear_faults();
    fs_inject_fault(FS_OP_WRITE, 2, 0, true);
    run_flow([this] { config_write(config); }, {' '});
    fs_clear_faults();
    EXPECT_EQ(tmp.read("kinfolio.cfg").size(), 6u + 106u);
    EXPECT_TRUE(stops_showing([this] { config_read(config); }, {}, "Configure - Premature End of file"));
}

} // namespace
