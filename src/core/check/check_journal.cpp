// The save journal a check finds beside the card file (file_guard/
// save_journal.h): a save that did not complete. The check reports it and
// changes nothing; the repair keeps both files as they are first, then rolls
// the journal back, so that the check and the fixes that follow work on the
// last completed save.
#include "check/check.h"

#include "file_guard/save_journal.h"
#include "platform/platform.h"

namespace kinfolio {

bool check_journal(PairCheck* check, bool repair) {
    const PairPaths& p = check->paths;
    const std::string journal = journal_path_for(p.card_path);
    JournalReport found = journal_roll_back(journal, p.card_path, p.key_path, false, false);
    if (found.outcome == JOURNAL_NONE) return true;
    if (!repair) {
        if (found.outcome == JOURNAL_IGNORED)
            check_problem(&check->report,
                          "journal: %s is torn or made for another card file; the next opening "
                          "removes it (nothing was written under it)",
                          journal.c_str());
        else
            check_problem(&check->report,
                          "journal: %s holds a save that was not completed (%d ranges of "
                          "old contents); the next opening or --repair rolls it back",
                          journal.c_str(), found.ranges);
        return true;
    }
    if (!check_make_backups(check)) return false;
    for (const std::string& line : check->report.changes) check_print_line(line);
    check->report.changes.clear();
    JournalReport done = journal_roll_back(journal, p.card_path, p.key_path, true, true);
    switch (done.outcome) {
        case JOURNAL_NONE: return true;
        case JOURNAL_IGNORED:
            check_print_line("journal: " + journal + " was torn and is removed");
            return true;
        case JOURNAL_ROLLED_BACK:
            check_print_line("journal: " + journal + " rolled back (" + std::to_string(done.ranges) +
                             " ranges): the pair is as at its last completed save");
            return true;
        case JOURNAL_FAILED: break;
    }
    check->report.stopped = "the journal " + journal + " cannot be rolled back: " + done.why;
    return false;
}

} // namespace kinfolio
