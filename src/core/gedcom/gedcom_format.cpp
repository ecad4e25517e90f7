// Which version of family file an import makes. A tree that fits in 2040
// records makes a 1.1 file, which every version of the program opens; a larger
// one makes a 1.2 file, which holds 65535 records and which older versions
// refuse. --format 1.1 or 1.2 names the version instead.
#include "gedcom/gedcom.h"

namespace kinfolio {

int import_format_from_text(const std::string& text) {
    if (text == "1.1") return FILE_VERSION_MINOR;
    if (text == "1.2") return FILE_VERSION_WIDE_MINOR;
    return 0;
}

std::string import_format_note(int asked_minor, int made_minor, int records) {
    std::string version = "family file version 1." + std::to_string(made_minor);
    std::string size = std::to_string(records) + " card records";
    if (asked_minor != 0 || made_minor == FILE_VERSION_MINOR) return version + " (--format), " + size;
    return version + ": the " + size + " do not fit in the " + std::to_string(CARD_LIMIT) +
           " of a 1.1 file; older versions of the program do not open it";
}

} // namespace kinfolio
