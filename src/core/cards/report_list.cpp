// The report list: up to 500 card numbers in the order they were added, each
// at most once. Removing a number moves the last one into its place, so the
// order of addition holds only until the first removal.
#include "cards/cards.h"
#include "platform/asker.h"

namespace kinfolio {

int report_list_find(const ReportList& list, int number) {
    for (int i = 0; i < list.count; i++)
        if (list.numbers[i] == number) return i + 1;
    return 0;
}

int report_list_add(FamilyFile& ff, int number) {
    ReportList& list = ff.report_list;
    if (number <= 0 || number > ff.card_limit) return 0;
    if (report_list_find(list, number)) return 0;
    if (list.count >= REPORT_LIST_LIMIT) {
        tell(ff.asker(), "Exceeded maximum number of cards for one report (%d)", REPORT_LIST_LIMIT);
        return list.count;
    }
    list.numbers[list.count++] = uint16_t(number);
    return list.count;
}

void report_list_remove(ReportList& list, int number) {
    int at = report_list_find(list, number);
    if (at == 0) return;
    list.count--;
    list.numbers[at - 1] = list.numbers[list.count];
    list.numbers[list.count] = 0;
}

void report_list_clear(ReportList& list) {
    for (int i = 0; i < list.count; i++) list.numbers[i] = 0;
    list.count = 0;
}

} // namespace kinfolio
