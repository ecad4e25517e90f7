// The engine object: what one open engine holds, and giving it all back.

#include "storage/storage.h"

namespace kinfolio {

// Closes the engine files, frees the pool, the cursors and the dictionary;
// writes nothing.
void key_index_release(KeyIndex& ix) {
    if (ix.dict_files != nullptr)
        for (int i = 0; i < ix.dict_file_count; i++) page_file_close(ix, i);
    key_cursors_release(ix);
    page_pool_release(ix);
    ix.db_mode = 0;
    ix.engine_ready = false;
    dict_release(ix);
}

KeyIndex::~KeyIndex() {
    key_index_release(*this);
}

} // namespace kinfolio
