// Feeds arbitrary bytes to the check as a family file pair: the header of a
// real new card file with the card count, the free list, optionally the event
// table and the card records taken from the input, and either a key file from
// the input or the empty one of the new pair. The pair is checked and, when
// the input asks for it and the check found problems, repaired and checked again. Whatever the
// files hold, the check must end with its report: never a message box (which
// would wait for a key nobody presses), a crash, a hang or a read outside a
// buffer. After a repair, the index must check sound whenever the repair
// rebuilt it.
//
// Input: u16 card count, u16 free list head, u8 flags (bit 0: the next 206
// bytes are the event table; bit 1: a u16 length and that many bytes of key
// file follow; bit 2: repair and check again; bit 3: the card file is of
// version 1.2), then records of 505 bytes (a last short one kept as a file cut
// short would be). Seeds: fuzz/corpus/check/.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cards/cards.h"
#include "check/check.h"
#include "files/files.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "storage/storage.h"
#include "fuzz_family_file.h"
#include "form/form.h"

using namespace kinfolio;

// The session the target runs in, as the program would. Made on first use, so
// that it goes before the machine's own state when the process ends.
static Session& fuzz_session() {
    static Session session;
    return session;
}

namespace {

// A message box that waits would stop the check in use.
void keys_ran_out() {
    __builtin_trap();
}

std::vector<uint8_t> header;    // the card file as data_file_create made it, to the count word
std::vector<uint8_t> empty_key; // its key file
long base = 0;                  // records_base of that file

bool write_file(const char* name, const std::vector<uint8_t>& bytes) {
    int handle = fs_create(name);
    if (handle < 0) return false;
    bool whole = fs_write(handle, bytes.data(), bytes.size()) == long(bytes.size());
    return fs_close(handle) == 0 && whole;
}

std::vector<uint8_t> read_file(const char* name) {
    std::vector<uint8_t> bytes;
    int handle = fs_open(name, FS_READ_ONLY);
    if (handle < 0) return bytes;
    uint8_t buffer[4096];
    long got;
    while ((got = fs_read(handle, buffer, sizeof buffer)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    fs_close(handle);
    return bytes;
}

PairCheck run_check(bool for_repair) {
    PairCheck check;
    check.writing = for_repair;
    if (!check_pair_paths("FUZZ", &check.paths).is_ok()) abort();
    check_pair(fuzz_session().family, &check);
    return check;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Each run writes a dozen small files: in memory where the machine has a
    // file system there, so that the smoke run stays short.
    const char* temp_root = fs_exists("/dev/shm/.") ? "/dev/shm" : "/tmp";
    setenv("TMPDIR", temp_root, 1);
    static char scratch[64];
    snprintf(scratch, sizeof scratch, "%s/kinfolio-fuzz-check-XXXXXX", temp_root);
    if (mkdtemp(scratch) == nullptr) abort();
    make_fuzz_family_file(fuzz_session(), scratch, keys_ran_out, &header, &base);
    guarded_files_reset();
    vconsole_clear_keys();
    empty_key = read_file("FUZZ.KEY");
    fuzz_session().family.key_index.db_errors_quiet = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    std::vector<uint8_t> file = header;
    memcpy(file.data() + base - 2, data, 2);              // card count
    memcpy(file.data() + CRD_FREE_CHAIN_AT, data + 2, 2); // free list
    if (data[4] & 8) file[CRD_VERSION_AT + 2] = uint8_t(FILE_VERSION_WIDE_MINOR);
    size_t at = 5;
    if ((data[4] & 1) && size >= at + EVENT_TABLE_SIZE) {
        memcpy(file.data() + CRD_EVENT_TABLE_AT, data + at, EVENT_TABLE_SIZE);
        at += EVENT_TABLE_SIZE;
    }
    std::vector<uint8_t> key = empty_key;
    if ((data[4] & 2) && size >= at + 2) {
        size_t length = size_t(data[at] | (data[at + 1] << 8));
        at += 2;
        if (length > size - at) length = size - at;
        key.assign(data + at, data + at + length);
        at += length;
    }
    file.resize(file.size() + CARD_RECORD_SIZE, 0); // the template record
    file.insert(file.end(), data + at, data + size);
    if (!write_file("FUZZ.CRD", file) || !write_file("FUZZ.KEY", key)) abort();

    event_table_default(&fuzz_session().family.event_table);
    compute_event_layout(fuzz_session().family);
    // The repair writes many files: it runs for the inputs that ask for it.
    PairCheck check = run_check((data[4] & 4) != 0);
    if (!check.writing || !check.report.stopped.empty() || check.report.problems.empty()) {
        check_close_card_file(fuzz_session().family, &check);
        return 0;
    }
    if (!check_repair(fuzz_session().family, &check)) return 0;
    bool rebuilt = false;
    for (const std::string& line : check.report.changes) rebuilt |= line.rfind("index: rebuilt from", 0) == 0;
    PairCheck again = run_check(false);
    if (again.report.stopped.empty() && rebuilt) {
        for (const std::string& line : again.report.problems)
            if (line.rfind("index:", 0) == 0) __builtin_trap(); // a rebuilt index checks sound
    }
    desk_clear(fuzz_session().family);
    guarded_files_reset();
    return 0;
}
