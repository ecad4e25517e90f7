// An import or export run on the core alone: the settings, the desk and the
// built-in event table it starts from, and leaving a run that ends half-way.
#include "gedcom/gedcom.h"

#include "cards/cards.h"
#include "files/files.h"
#include "file_guard/file_guard.h"
#include "platform/platform.h"

namespace kinfolio {

// One per process: the signal and fatal-error paths that abandon a run reach
// the pair being written only through it.
static std::string gedcom_temp_stem;

void gedcom_set_temp_pair(const std::string& stem) {
    gedcom_temp_stem = stem;
}

void gedcom_abandon() {
    guarded_files_reset(); // the markers beside the open files
    if (gedcom_temp_stem.empty()) return;
    for (const char* ext : {".CRD", ".KEY"}) {
        std::string path = gedcom_temp_stem + ext;
        if (fs_exists(path.c_str())) fs_remove(path.c_str());
    }
    gedcom_temp_stem.clear();
}

Status gedcom_start(FamilyFile& ff) {
    guarded_files_track(false); // no disk markers: a run's files stay where they are
    if (!desk_tables_alloc(ff)) return Status(NOT_DONE, "not enough memory for the cards");
    event_table_default(&ff.event_table);
    compute_event_layout(ff);
    return Status();
}

} // namespace kinfolio
