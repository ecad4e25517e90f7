// The report list: up to 500 card numbers in the order they were added, each
// at most once. Removing a number moves the last one into its place, so the
// order of addition holds only until the first removal.
#include "cards/cards.h"
#include "platform/asker.h"

namespace kinfolio {

ReportList report_list;

int report_list_find(int number) {
    for (int i = 0; i < report_list.count; i++)
        if (report_list.numbers[i] == number) return i + 1;
    return 0;
}

int report_list_add(int number) {
    if (number <= 0 || number > card_limit) return 0;
    if (report_list_find(number)) return 0;
    if (report_list.count >= REPORT_LIST_LIMIT) {
        tell("Exceeded maximum number of cards for one report (%d)", REPORT_LIST_LIMIT);
        return report_list.count;
    }
    report_list.numbers[report_list.count++] = uint16_t(number);
    return report_list.count;
}

void report_list_remove(int number) {
    int at = report_list_find(number);
    if (at == 0) return;
    report_list.count--;
    report_list.numbers[at - 1] = report_list.numbers[report_list.count];
    report_list.numbers[report_list.count] = 0;
}

void report_list_clear() {
    for (int i = 0; i < report_list.count; i++) report_list.numbers[i] = 0;
    report_list.count = 0;
}

} // namespace kinfolio
