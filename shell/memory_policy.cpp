// The program's memory policy: the layers below the desk (windows, the text
// editor's lines, the index engine) ask the platform's memory function, and the
// desk's release policy answers; the desk in turn files changed cards through
// the card file's quiet filing when nothing else is left to give up. Both are
// installed here, so that no lower layer calls up to find them.

#include "cards/cards.h"
#include "files/files.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace kinfolio {

void install_memory_policy() {
    card_memory_set_filing(file_cards_quietly);
    mem_set_function(card_memory_alloc);
}

} // namespace kinfolio
