// The interactive program's session.
#include "screen/screen.h"

namespace kinfolio {

Session& session() {
    // One per process: the program runs one session (transitional, see screen.h).
    static Session the_session;
    return the_session;
}

} // namespace kinfolio
