// The interactive program's session.
#include "screen/screen.h"

#include <cstring>

namespace kinfolio {

// Copies the data and index directories between the session's family and its configuration, one
// function per direction. Each copy takes its length from the destination, so unequal sizes, which
// could read past the source or cut a path short, stop the build here.
static_assert(sizeof FamilyFile::data_directory == sizeof Configuration::data_directory,
              "one directory size");
static_assert(sizeof FamilyFile::index_directory == sizeof Configuration::index_directory,
              "one directory size");

void session_direct_family(Session& session) {
    memcpy(session.family.data_directory, session.configuration.data_directory,
           sizeof session.family.data_directory);
    memcpy(session.family.index_directory, session.configuration.index_directory,
           sizeof session.family.index_directory);
}

// Changes the configuration in memory only; whatever directories it held before are overwritten
// whole.
void session_keep_family_directories(Session& session) {
    memcpy(session.configuration.data_directory, session.family.data_directory,
           sizeof session.configuration.data_directory);
    memcpy(session.configuration.index_directory, session.family.index_directory,
           sizeof session.configuration.index_directory);
}

} // namespace kinfolio
