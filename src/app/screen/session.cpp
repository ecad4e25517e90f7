// The interactive program's session.
#include "screen/screen.h"

#include <cstring>

namespace kinfolio {

Session& session() {
    // One per process: the program runs one session (transitional, see screen.h).
    static Session the_session;
    return the_session;
}

static_assert(sizeof FamilyFile::data_directory == sizeof Configuration::data_directory, "one directory size");
static_assert(sizeof FamilyFile::index_directory == sizeof Configuration::index_directory, "one directory size");

void session_direct_family(Session& s) {
    memcpy(s.family.data_directory, s.configuration.data_directory, sizeof s.family.data_directory);
    memcpy(s.family.index_directory, s.configuration.index_directory, sizeof s.family.index_directory);
}

void session_keep_family_directories(Session& s) {
    memcpy(s.configuration.data_directory, s.family.data_directory, sizeof s.configuration.data_directory);
    memcpy(s.configuration.index_directory, s.family.index_directory, sizeof s.configuration.index_directory);
}

} // namespace kinfolio
