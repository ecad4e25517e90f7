// One family file: a new one is closed, follows the default event table and has
// no desk tables until desk_tables_alloc gives it them.
#include "cards/cards.h"
#include "file_guard/file_guard.h"

namespace kinfolio {

FamilyFile::FamilyFile(Asker* asker) : CardEventLayout(), given_asker(asker) {
    event_table_default(&event_table);
    compute_event_layout(*this);
}

FamilyFile::~FamilyFile() {
    desk_tables_release(*this);
    if (card_file_handle >= 0) guarded_close(card_file_handle);
}

} // namespace kinfolio
