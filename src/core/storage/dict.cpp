// The dictionary: which files the engine keeps and which keys they hold. It lives
// in the card file header; the layout is drawn in storage.h. This system writes
// one key file with two keys, both case-blind text of 30 bytes with duplicates.

#include <cassert>
#include <cstdio>
#include <cstring>

#include "file_guard/file_guard.h"
#include "platform/hooks.h"
#include "platform/platform.h"
#include "storage/storage.h"

namespace kinfolio {

namespace {

constexpr int FILEDEF_SIZE = 56;
constexpr int KEYDEF_SIZE = 14;
constexpr int FILEDEF_NAME_SIZE = 48;

// Fills one FileDef of a new pair: the key file, named when the dictionary is read.
void new_file_def(FileDef* f) {
    memset(f, 0, sizeof *f);
    f->handle = 0;
    f->status = 'c';
    f->type = 'k';
    f->slots_per_page = (PAGE_SIZE - 10) / SLOT_SIZE;
    f->slot_size = SLOT_SIZE;
}

// Fills KeyDef n of a new pair: names as stored (0) and given names first (1).
void new_key_def(KeyDef* k, int n) {
    memset(k, 0, sizeof *k);
    k->key_type = 'd';
    k->field_type = 'c';
    k->length = KEY_LENGTH;
    k->key_file = 0;
    k->key_number = static_cast<int16_t>(n);
}

void encode_file_def(const FileDef* f, uint8_t* p) {
    memset(p, 0, FILEDEF_SIZE);
    // The name is stored empty: it is made from the data file's name on reading.
    put_int16(p + 48, 0);
    p[50] = static_cast<uint8_t>(f->status);
    p[51] = static_cast<uint8_t>(f->type);
    put_int16(p + 52, f->slots_per_page);
    put_int16(p + 54, f->slot_size);
}

void decode_file_def(const uint8_t* p, FileDef* f) {
    memset(f, 0, sizeof *f);
    memcpy(f->name, p, FILEDEF_NAME_SIZE - 1);
    f->name[FILEDEF_NAME_SIZE - 1] = '\0';
    f->handle = 0;
    f->status = 'c';
    f->type = static_cast<char>(p[51]);
    f->slots_per_page = get_int16(p + 52);
    f->slot_size = get_int16(p + 54);
}

void encode_key_def(const KeyDef* k, uint8_t* p) {
    memset(p, 0, KEYDEF_SIZE);
    p[0] = static_cast<uint8_t>(k->key_type);
    p[1] = static_cast<uint8_t>(k->field_type);
    put_int16(p + 2, k->length);
    put_int16(p + 4, k->key_file);
    put_int16(p + 6, k->key_number);
    put_int16(p + 8, k->reserved1);
    put_int16(p + 10, k->reserved2);
    put_int16(p + 12, k->flags);
}

void decode_key_def(const uint8_t* p, KeyDef* k) {
    k->key_type = static_cast<char>(p[0]);
    k->field_type = static_cast<char>(p[1]);
    k->length = get_int16(p + 2);
    k->key_file = get_int16(p + 4);
    k->key_number = get_int16(p + 6);
    k->reserved1 = get_int16(p + 8);
    k->reserved2 = get_int16(p + 10);
    k->flags = get_int16(p + 12);
}

// True when the tree code can work on this file: a node of slots_per_page
// entries and its last child fit in a page, and a split leaves both halves
// non-empty.
bool file_def_usable(const FileDef* f, int page_size) {
    if (f->type != 'k' && f->type != 'd') return false;
    if (f->type == 'd') return true;
    if (f->slot_size < 14 || f->slot_size > page_size) return false;
    // Fewer than 8 entries a node could leave a node below the root empty.
    if (f->slots_per_page < 8) return false;
    return 6 + static_cast<long>(f->slots_per_page) * f->slot_size + 4 <= page_size;
}

bool key_def_usable(KeyIndex& ix, const KeyDef* k) {
    if (k->key_type != 'd' && k->key_type != 'u' && k->key_type != 'n') return false;
    if (k->key_type == 'n') return true;
    if (k->field_type != 'c' && k->field_type != 'C') return false;
    if (k->key_file < 0 || k->key_file >= ix.dict_file_count) return false;
    const FileDef* f = &ix.dict_files[k->key_file];
    if (f->type != 'k') return false;
    return k->length >= 1 && k->length <= KEY_LENGTH && k->length <= f->slot_size - 12;
}

// Reads exactly n bytes; false on a short read.
bool read_exact(int handle, void* buffer, size_t n) {
    return guarded_read(handle, buffer, n) == static_cast<long>(n);
}

// Sizes the pool from free memory: a third of it in pages, 5 to 30, and lets it
// grow while memory allows.
void size_pool(KeyIndex& ix) {
    size_t left = mem_available();
    long pages = static_cast<long>(left / static_cast<size_t>(ix.dict_page_size) / 3);
    if (pages > MAX_PAGES_AUTO) pages = MAX_PAGES_AUTO;
    if (pages < 6) pages = MIN_PAGES;
    (void)d_setpages(ix, static_cast<int>(pages)); // never refused: the engine is closed, pages >= 5
    ix.page_grow_limit = ix.page_grow_wanted > MAX_PAGES_GROWN ? ix.page_grow_wanted : MAX_PAGES_GROWN;
}

// Gives the key file its full name: key_stem + ".KEY" when the stored name is
// empty, looked for with the locator when there is one, key_directory first.
// The full name may be longer than the 47 characters of the stored field: it is
// only ever kept in memory. False when it does not fit even there.
bool name_engine_file(FileDef* f, const char* key_stem, char* key_directory, KeyFileLocator locate) {
    char stem[ENGINE_PATH_SIZE];
    const char* ext = "";
    if (f->name[0] == '\0') {
        if (strlen(key_stem) >= sizeof stem) return false;
        strcpy(stem, key_stem);
        ext = ".KEY";
    } else {
        strcpy(stem, f->name); // at most 47 characters
    }
    if (locate != nullptr && f->type == 'k') {
        int handle = locate(key_directory, stem, ext);
        if (handle >= 0) guarded_close(handle);
    }
    size_t dir_length = strnlen(key_directory, ENGINE_DIRECTORY_SIZE);
    if (dir_length + strlen(stem) + strlen(ext) >= sizeof f->name) return false;
    memcpy(f->name, key_directory, dir_length);
    strcpy(f->name + dir_length, stem);
    strcat(f->name, ext);
    return true;
}

} // namespace

// Frees the FileDef and KeyDef tables.
void dict_release(KeyIndex& ix) {
    assert(ix.db_mode == 0);
    db_free(ix.dict_files);
    db_free(ix.dict_keys);
    ix.dict_files = nullptr;
    ix.dict_keys = nullptr;
    ix.dict_file_count = 0;
    ix.dict_key_count = 0;
    ix.dict_page_size = 0;
}

// Reads and checks the dictionary, sizes the pool and names the key file.
static int dict_read_code(KeyIndex& ix, int handle, const char* key_stem, char* key_directory,
                          KeyFileLocator locate) {
    assert(key_stem != nullptr && key_directory != nullptr);
    if (ix.db_mode != 0) return db_error(ix, DB_EXCLUSIVE);
    dict_release(ix);
    uint8_t word[2];
    if (!read_exact(handle, word, 2)) return db_error(ix, DB_INVALID_DATABASE);
    int16_t page_size = get_int16(word);
    if (page_size < 64 || page_size > MAX_ENGINE_PAGE_SIZE) return db_error(ix, DB_INVALID_DATABASE);
    ix.dict_page_size = page_size;
    size_pool(ix);

    uint8_t counts[4];
    if (!read_exact(handle, counts, 4)) {
        dict_release(ix);
        return db_error(ix, DB_INVALID_DATABASE);
    }
    int file_count = get_int16(counts);
    int key_count = get_int16(counts + 2);
    if (file_count < 1 || file_count > MAX_DICT_FILES || key_count < 1 || key_count > MAX_DICT_KEYS) {
        dict_release(ix);
        return db_error(ix, DB_INVALID_DATABASE);
    }
    ix.dict_files = static_cast<FileDef*>(db_alloc(sizeof(FileDef) * file_count));
    ix.dict_keys = static_cast<KeyDef*>(db_alloc(sizeof(KeyDef) * key_count));
    if (ix.dict_files == nullptr || ix.dict_keys == nullptr) {
        dict_release(ix);
        return db_error(ix, DB_NO_MEMORY);
    }
    ix.dict_file_count = static_cast<int16_t>(file_count);
    ix.dict_key_count = static_cast<int16_t>(key_count);

    uint8_t record[FILEDEF_SIZE];
    for (int i = 0; i < file_count; i++) {
        if (!read_exact(handle, record, FILEDEF_SIZE)) {
            dict_release(ix);
            return db_error(ix, DB_INVALID_DATABASE);
        }
        decode_file_def(record, &ix.dict_files[i]);
        if (!file_def_usable(&ix.dict_files[i], page_size)) {
            dict_release(ix);
            return db_error(ix, DB_INVALID_DATABASE);
        }
    }
    for (int i = 0; i < key_count; i++) {
        if (!read_exact(handle, record, KEYDEF_SIZE)) {
            dict_release(ix);
            return db_error(ix, DB_INVALID_DATABASE);
        }
        decode_key_def(record, &ix.dict_keys[i]);
        if (!key_def_usable(ix, &ix.dict_keys[i])) {
            dict_release(ix);
            return db_error(ix, DB_INVALID_DATABASE);
        }
    }
    for (int i = 0; i < file_count; i++) {
        if (!name_engine_file(&ix.dict_files[i], key_stem, key_directory, locate)) {
            dict_release(ix);
            return db_error(ix, DB_INVALID_DATABASE);
        }
    }
    return db_error(ix, DB_OK);
}

Status dict_read(KeyIndex& ix, int handle, const char* key_stem, char* key_directory, KeyFileLocator locate) {
    return engine_status(dict_read_code(ix, handle, key_stem, key_directory, std::move(locate)));
}

// The 90 dictionary bytes of a new pair.
void dict_new_image(uint8_t out[DICTIONARY_SIZE]) {
    FileDef file;
    KeyDef key;
    put_int16(out, PAGE_SIZE);
    put_int16(out + 2, 1);
    put_int16(out + 4, 2);
    new_file_def(&file);
    encode_file_def(&file, out + 6);
    for (int n = 0; n < 2; n++) {
        new_key_def(&key, n);
        encode_key_def(&key, out + 6 + FILEDEF_SIZE + n * KEYDEF_SIZE);
    }
}

// Writes the dictionary of a new pair at the handle's position.
static int dict_write_code(int handle) {
    // The tables are built in memory as they are for an open engine, then
    // encoded; the engine's own dictionary is left alone.
    const int file_count = 1;
    const int key_count = 2;
    if (file_count == 0) fatal_error("no file defined");
    if (key_count == 0) fatal_error("no database keys defined");
    FileDef* files = static_cast<FileDef*>(db_alloc(sizeof(FileDef) * file_count));
    if (files == nullptr) fatal_error("not enough memory");
    KeyDef* keys = static_cast<KeyDef*>(db_alloc(sizeof(KeyDef) * key_count));
    if (keys == nullptr) {
        db_free(files);
        fatal_error("Not Enough Memory");
    }
    uint8_t image[DICTIONARY_SIZE];
    put_int16(image, PAGE_SIZE);
    put_int16(image + 2, file_count);
    put_int16(image + 4, key_count);
    for (int i = 0; i < file_count; i++) {
        new_file_def(&files[i]);
        encode_file_def(&files[i], image + 6 + i * FILEDEF_SIZE);
    }
    for (int n = 0; n < key_count; n++) {
        new_key_def(&keys[n], n);
        encode_key_def(&keys[n], image + 6 + file_count * FILEDEF_SIZE + n * KEYDEF_SIZE);
    }
    db_free(files);
    db_free(keys);
    if (guarded_write(handle, image, DICTIONARY_SIZE) != DICTIONARY_SIZE) {
        notice("Data base error - %s", db_error_text(DB_NO_SPACE));
        return DB_NO_SPACE;
    }
    return DB_OK;
}

Status dict_write(int handle) {
    return engine_status(dict_write_code(handle));
}

} // namespace kinfolio
