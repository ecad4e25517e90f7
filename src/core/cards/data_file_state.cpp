// The state of the open data file pair, read by the screen's top line, the
// desk and the exit path.
#include "cards/cards.h"
#include "storage/storage.h"

namespace kinfolio {

bool pair_is_open = false;
long records_base = 0;
int highest_number = 0;
uint32_t update_stamp = 0;
int card_file_handle = -1;
int file_version_minor = FILE_VERSION_MINOR;
int card_limit = CARD_LIMIT;
KeyIndex key_index;
char data_file_name[DATA_FILE_NAME_MAX + 1] = "";

} // namespace kinfolio
