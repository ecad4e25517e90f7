// The asker: what the core tells and asks the user in the middle of an
// operation. The core never draws; it calls the asker it is given, with the
// system's own texts, and the client decides how the user sees them:
//   - the interactive program answers with its boxes and windows
//     (screen/screen_asker.cpp);
//   - a tool without a screen (kinged, the check command) uses a BatchAsker:
//     a notice goes to standard error, and a question ends the tool with the
//     question's text on standard error and exit code 2, writing nothing more;
//   - a program that installs none (a fuzz target) gets a SilentAsker, which
//     drops notices and answers every question No.
//
// The texts the core hands over are the ones the user reads; those of the
// questions with fixed words are the constants below, shared by every asker.
#pragma once

#include <cstddef>

namespace kinfolio {

// ---------------------------------------------------------------------------
// asker.cpp: the questions' texts, the interface, the batch and silent askers,
// and the asker in use.

// The filing's disk-space dialogue.
constexpr char ROOM_NEEDED_TEXT[] = "Not enough space on disk for this file";
constexpr char ROOM_DELETE_TEXT[] = "Delete some files to make room:";
constexpr char ROOM_DELETE_QUESTION[] = "Delete %s? ";                            // a file name
constexpr char ROOM_CARD_FILE_QUESTION[] = "%s a Card Data File, are you sure? "; // a file name
constexpr char ROOM_ABORT_QUESTION[] = "Still not enough room, Abort Program? ";
constexpr char ROOM_FREED_TEXT[] = "Enough room freed, Continuing";
// The disk prompts of the guarded file calls.
constexpr char DISK_MISSING_TEXT[] = "Put a disk containing %s in Drive %c:";            // path, drive
constexpr char DISK_CHANGED_TEXT[] = "Put the SAME DISK as before with %s in Drive %c:"; // path, drive
// A file not where it was looked for.
constexpr char FIND_AGAIN_QUESTION[] = "Can't find %s\ntry a different path? "; // the full name
// A full family file of the old version (its limit, the larger limit, its name).
constexpr char ENLARGE_QUESTION[] =
    "\n This file holds %d cards, as many as\n its version can. Enlarge it to hold"
    "\n %d cards? Older versions of the\n program will not open the enlarged"
    "\n file. A copy of it is kept first\n (%s.CR~ and .KE~). Enlarge it? ";

// What the user chose for a file that was not found.
enum FindAgain {
    FIND_GIVE_UP,    // look no further
    FIND_OTHER_DISK, // another disk is in: look in the same directory again
    FIND_TYPED_PATH, // a directory was typed into dir: look there
};

class Asker {
public:
    virtual ~Asker() = default;

    // A notice, shown until it is seen (the program's message box).
    virtual void notice(const char* text) = 0;
    // Work that may take a while begins: `text` shows until work_done.
    virtual void work_begins(const char* text) = 0;
    virtual void work_done() = 0;

    // The pair just opened or created holds no cards.
    virtual void file_is_empty() = 0;

    // The filing of the desk, when it is not quiet: it begins, each card is
    // written, and it ends with `written` cards filed (the user sees the end),
    // or it stops on a failure (nothing more is shown).
    virtual void filing_begins() = 0;
    virtual void filing_card(int number, const char* name) = 0;
    virtual void filing_ends(int written) = 0;
    virtual void filing_stops() = 0;

    // The disk lacks room for the records to be filed. room_needed opens the
    // dialogue; delete_for_room offers one file (true: delete it; a card file
    // is asked about twice); abort_for_room is the last question (true: end
    // the program); room_freed tells that there is room now.
    virtual void room_needed() = 0;
    virtual bool delete_for_room(const char* name, bool card_file) = 0;
    virtual bool abort_for_room() = 0;
    virtual void room_freed() = 0;

    // The disk holding `path` must go into `drive`: `missing` tells whether the
    // file is not there at all or another disk is in the drive. The guarded
    // call looks again once this returns.
    virtual void insert_disk(const char* path, char drive, bool missing) = 0;

    // The file `full` (dir + name + ext) was not found. The user may type
    // another directory (written into dir, of dir_size bytes), put in another
    // disk, or give up.
    virtual FindAgain find_again(const char* full, char* dir, size_t dir_size, const char* name,
                                 const char* ext) = 0;

    // The open family file `stem` holds `limit` cards, all its version can:
    // true when it may be enlarged to hold `wide_limit` (the answer defaults
    // to No).
    virtual bool enlarge_full_file(int limit, int wide_limit, const char* stem) = 0;
};

// Drops every notice and answers every question No (gives up): for a program
// that installs no asker, so that nothing waits for a user who is not there.
class SilentAsker : public Asker {
public:
    void notice(const char*) override {}
    void work_begins(const char*) override {}
    void work_done() override {}
    void file_is_empty() override {}
    void filing_begins() override {}
    void filing_card(int, const char*) override {}
    void filing_ends(int) override {}
    void filing_stops() override {}
    void room_needed() override {}
    bool delete_for_room(const char*, bool) override { return false; }
    bool abort_for_room() override { return false; }
    void room_freed() override {}
    void insert_disk(const char*, char, bool) override {}
    FindAgain find_again(const char*, char*, size_t, const char*, const char*) override {
        return FIND_GIVE_UP;
    }
    bool enlarge_full_file(int, int, const char*) override { return false; }
};

// The asker of a tool without a screen. A notice is one line on standard
// error, `program` and ": " before it. A question (or a prompt the user must
// act on) calls `on_stop` (which tidies up: markers, half-written files),
// writes `stop_lead` and the question's text on standard error and ends the
// process with exit code 2. Work in progress, the filing's progress and the
// empty-file notice of a pair the tool has just made show nothing.
class BatchAsker : public Asker {
public:
    BatchAsker(const char* program, const char* stop_lead, void (*on_stop)() = nullptr);

    void notice(const char* text) override;
    void work_begins(const char*) override {}
    void work_done() override {}
    void file_is_empty() override {}
    void filing_begins() override {}
    void filing_card(int, const char*) override {}
    void filing_ends(int) override {}
    void filing_stops() override {}
    void room_needed() override {}
    bool delete_for_room(const char* name, bool card_file) override;
    bool abort_for_room() override;
    void room_freed() override {}
    void insert_disk(const char* path, char drive, bool missing) override;
    FindAgain find_again(const char* full, char* dir, size_t dir_size, const char* name,
                         const char* ext) override;
    bool enlarge_full_file(int limit, int wide_limit, const char* stem) override;

    // Ends the tool at a question whose text is `text`. Never returns.
    [[noreturn]] void stop(const char* text);

private:
    const char* program_;
    const char* stop_lead_;
    void (*on_stop_)();
};

// The asker the core reports to when no family file's asker is at hand (the
// guarded file calls' disk prompts, the configuration, a family file made
// without one). The program installs its own at start-up, a tool its batch
// asker; nullptr puts the silent one back. The asker must live until it is
// replaced.
void set_asker(Asker* asker);
Asker& asker();

// An asker installed for the length of a scope; the one before comes back at
// its end.
class ScopedAsker {
public:
    explicit ScopedAsker(Asker& given) : before_(&asker()) { set_asker(&given); }
    ~ScopedAsker() { set_asker(before_); }
    ScopedAsker(const ScopedAsker&) = delete;
    ScopedAsker& operator=(const ScopedAsker&) = delete;

private:
    Asker* before_;
};

// Formats a notice (at most 1023 bytes) and gives it to the asker in use.
void tell(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats a notice the same way and gives it to `to` (a family file's asker).
void tell(Asker& to, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace kinfolio
