// The interactive program's session.
#include "form/form.h"

namespace kinfolio {

Session& session() {
    // One per process: the program runs one session (transitional, see form.h).
    static Session the_session;
    return the_session;
}

} // namespace kinfolio
