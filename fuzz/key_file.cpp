// Feeds arbitrary bytes to the engine as a key file and runs finds, walks,
// inserts and deletes on it: whatever the file holds, every call must end with
// a status, never crash, loop or read outside a page, and closing must give
// back every buffer and handle. Each input runs twice: once as the program
// opens a key file (the whole tree checked first) and once with the check off,
// so that the tree code itself meets the damage.
// The target works in a scratch directory of its own, so give the corpus
// directories as absolute paths (seeds: fuzz/corpus/key_file/).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/files.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "storage/storage.h"
#include "form/form.h"

using namespace kinfolio;

// The session the target runs in, as the program would. Made on first use, so
// that it goes before the machine's own state when the process ends.
static Session& fuzz_session() {
    static Session session;
    return session;
}

namespace {

constexpr int WALK_LIMIT = 4000; // more entries than a fuzzed file can hold
constexpr int CHANGES = 24;

char key_path[200];

// A message box that waits after the keys ran out would end the run.
void keys_ran_out() {
    __builtin_trap();
}

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// A status every key call may give on a damaged file.
void check_status(const Status& result) {
    int status = result.code();
    check(status == 0 || status == 2 || status == 3 || status == DB_KEY_FILE || status == DB_NODE_FULL ||
          status == DB_NO_SPACE || status == DB_PAGE_FAULT);
}

// Walks a key to its end in one direction; the walk must end.
void walk(int key, bool forward) {
    char value[KEY_LENGTH + 1];
    int32_t card = 0;
    (void)key_find(fuzz_session().family.key_index, key, nullptr, nullptr);
    int steps = 0;
    Status status;
    while ((status = forward ? key_next(fuzz_session().family.key_index, key, value, &card)
                             : key_prev(fuzz_session().family.key_index, key, value, &card)) == 0) {
        check(strlen(value) <= KEY_LENGTH);
        check(++steps < WALK_LIMIT);
    }
    check_status(status);
}

// A name made of input bytes, so that inserts land all over the tree.
void name_from(const uint8_t* data, size_t size, int i, char* out) {
    int length = 1 + i % 12;
    for (int j = 0; j < length; j++) {
        uint8_t byte = size > 0 ? data[(i * 7 + j * 13) % size] : 0;
        out[j] = static_cast<char>('A' + byte % 26 + (byte & 32));
    }
    out[length] = '\0';
}

void run_once(const uint8_t* data, size_t size, bool check_trees) {
    int handle = fs_create(key_path);
    check(handle >= 0);
    if (size > 0) check(fs_write(handle, data, size) == static_cast<long>(size));
    fs_close(handle);

    fuzz_session().family.key_index.db_check_trees = check_trees;
    vconsole_clear_keys();
    vconsole_push_keys(std::vector<int>(400, KEY_ESC));
    uint32_t stamp = 0;
    Status status = db_open(fuzz_session().family.key_index, "x", &stamp);
    if (!status.is_ok()) {
        check(fuzz_session().family.key_index.db_mode == 0 && fuzz_session().family.key_index.page_slots == nullptr &&
              fuzz_session().family.key_index.key_cursors == nullptr);
        return;
    }
    for (int key = 0; key < 2; key++) {
        walk(key, true);
        walk(key, false);
    }
    char name[16];
    int32_t card = 0;
    for (int i = 0; i < CHANGES; i++) {
        name_from(data, size, i, name);
        check_status(key_find(fuzz_session().family.key_index, i % 2, name, &card));
        check_status(key_insert(fuzz_session().family.key_index, i % 2, name, i));
    }
    for (int i = 0; i < CHANGES; i += 2) {
        name_from(data, size, i, name);
        check_status(key_delete(fuzz_session().family.key_index, i % 2, name, i));
    }
    walk(0, true);
    Status verdict = check_key_tree(fuzz_session().family.key_index, 0);
    // A tree that was sound when opened stays sound through every change.
    if (check_trees) check(verdict.is_ok());
    db_close(fuzz_session().family.key_index, stamp);
    check(fuzz_session().family.key_index.db_mode == 0 && fuzz_session().family.key_index.page_slots == nullptr &&
          fuzz_session().family.key_index.page_zero == nullptr &&
          fuzz_session().family.key_index.key_cursors == nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fs_set_sync_to_disk(false); // thousands of runs a minute: the disk is not what is tried here
    static char scratch[] = "/tmp/kinfolio-fuzz-key-XXXXXX";
    if (mkdtemp(scratch) == nullptr || !fs_change_dir(scratch)) abort();
    console_open(CONSOLE_VIRTUAL, nullptr);
    vconsole_set_exhausted_hook(keys_ran_out);
    screen_init(); // the message box sits on the window stack
    snprintf(fuzz_session().family.index_directory, sizeof fuzz_session().family.index_directory, "%s/", scratch);
    snprintf(fuzz_session().family.data_file_name, sizeof fuzz_session().family.data_file_name, "%s", "FUZZ");
    snprintf(key_path, sizeof key_path, "%s/FUZZ.KEY", scratch);

    // The dictionary of a new pair, read as opening a card file reads it.
    char dict_path[200];
    snprintf(dict_path, sizeof dict_path, "%s/dict.bin", scratch);
    int handle = guarded_create(dict_path, FILE_READ_WRITE);
    if (handle < 0 || dict_write(handle) != 0 || guarded_seek(handle, 0, 0) != 0 ||
        dict_read(fuzz_session().family.key_index, handle, fuzz_session().family.data_file_name,
                  fuzz_session().family.index_directory, nullptr) != 0)
        abort();
    guarded_close(handle);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A file of more pages than this only costs time.
    if (size > 64 * PAGE_SIZE) return 0;
    size_t available = mem_available();
    run_once(data, size, true);
    run_once(data, size, false);
    // Every buffer, table and handle of the engine came back.
    check(guarded_tracked_count() == 0);
    check(mem_available() == available);
    return 0;
}
