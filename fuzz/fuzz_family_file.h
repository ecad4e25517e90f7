// The start of the fuzz targets that feed bytes to a card file: a new family
// file made in a scratch directory through the program's own calls, and the
// bytes of its card file up to the count word, which each run then changes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cards/cards.h"
#include "files/files.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "storage/storage.h"
#include "form/form.h"

namespace kinfolio {

// Makes "FUZZ", the family file of `session`, in the directory `scratch` (made by the caller) on the virtual
// console, with `out_of_keys` called when a run asks for a key nobody gave;
// fills `header` with the card file up to its records and `base` with where
// they begin, then closes the pair. Any failure aborts: a fuzz target that
// cannot set up its file has nothing to try.
inline void make_fuzz_family_file(Session& session, char* scratch, void (*out_of_keys)(), std::vector<uint8_t>* header,
                                  long* base) {
    if (!fs_change_dir(scratch)) abort();
    console_open(CONSOLE_VIRTUAL, nullptr);
    vconsole_set_exhausted_hook(out_of_keys);
    screen_init();
    setenv("PATH", "", 1);
    config_set_defaults(session.configuration);
    session.family.data_directory[0] = 0;
    session.family.index_directory[0] = 0;
    session.family.filing_quietly = true;
    if (!desk_tables_alloc(session.family)) abort();
    vconsole_clear_keys();
    vconsole_push_keys(std::vector<int>(4, KEY_ENTER));
    if (!data_file_create(session.family, "FUZZ").is_ok()) abort();
    *base = session.family.records_base;
    header->resize(size_t(*base));
    if (fs_seek(session.family.card_file_handle, 0, 0) != 0 ||
        fs_read(session.family.card_file_handle, header->data(), header->size()) != *base)
        abort();
    data_file_close(session.family);
    db_close(session.family.key_index, session.family.update_stamp);
}

} // namespace kinfolio
