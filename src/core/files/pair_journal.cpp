// The open pair and its save journal (file_guard/save_journal.h): a journal
// left by a save that did not complete is rolled back when the pair opens,
// before anything of it is read; the opened pair is watched from then on; a
// save that reached the disk deletes the journal.
#include "files/files.h"

#include <string>

#include "file_guard/save_journal.h"
#include "platform/asker.h"
#include "storage/storage.h"

namespace kinfolio {

// The key file of the pair, by path, and its handle while the engine has it
// open (-1 otherwise).
static int key_file_of_pair(FamilyFile& ff, std::string* path) {
    path->clear();
    for (int i = 0; i < ff.key_index.dict_file_count; i++) {
        const FileDef& file = ff.key_index.dict_files[i];
        if (file.type != 'k') continue;
        *path = file.name;
        return file.status == 'o' ? file.handle : -1;
    }
    return -1;
}

Status pair_journal_recover(FamilyFile& ff) {
    std::string key_path = std::string(ff.index_directory) + ff.data_file_name + ".KEY";
    JournalReport report =
        journal_roll_back(journal_path_for(ff.card_file_path), ff.card_file_path, key_path, true, false);
    switch (report.outcome) {
        case JOURNAL_NONE:
        case JOURNAL_IGNORED: return Status();
        case JOURNAL_ROLLED_BACK:
            tell(ff.asker(), "Last save of %s not completed - file put back as saved before",
                 ff.data_file_name);
            return Status();
        case JOURNAL_FAILED: break;
    }
    return told(ff.asker(), "%s needs its last save put back first, which failed: %s - not opened",
                ff.data_file_name, report.why.c_str());
}

Status pair_journal_watch(FamilyFile& ff, bool fresh) {
    // A pair being made under a name of its own is nobody's last save: a
    // power cut loses nothing of it that anyone was promised.
    if (fresh && ff.pair_journal_scratch) return Status();
    std::string journal_path = journal_path_for(ff.card_file_path);
    // A journal beside a pair made just now belongs to an older pair of that
    // name: rolled back onto the new one it would garble it.
    if (fresh && fs_exists(journal_path.c_str())) fs_remove(journal_path.c_str());
    std::string key_path;
    int key_handle = key_file_of_pair(ff, &key_path);
    journal_watch(ff.journal, journal_path, ff.card_file_path, ff.card_file_handle, key_path, key_handle);
    return Status();
}

Status pair_journal_saved(FamilyFile& ff) {
    if (journal_has_failed_write(ff.journal))
        return told(
            ff.asker(),
            "A write to %s failed - changes are not saved; closing the file puts it back as it was saved",
            ff.data_file_name);
    if (journal_commit(ff.journal)) return Status();
    return told(ff.asker(), "Save journal of %s cannot be removed - %s", ff.data_file_name,
                fs_error_text(fs_last_error()));
}

} // namespace kinfolio
