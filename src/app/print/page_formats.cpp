// The page formats of a printed chart: three character sizes on paper 8.5 or
// 14 inches wide, and the generations a page of each holds.

#include "print/print.h"

namespace kinfolio {

const PageFormat PAGE_FORMATS[PAGE_FORMAT_COUNT] = {
    {10, "max 2 Gen/pg,10 ch/in,8.5 in wide", 2, "max  7 Gen/pg,10 ch/in,8.5in wide", 7,
     "10 char/in,8.5 in paper"},
    {12, "max 3 Gen/pg,12 ch/in,8.5 in wide", 3, "max 13 Gen/pg,12 ch/in,8.5in wide", 13,
     "12 char/in,8.5 in paper"},
    {17, "max 4 Gen/pg,17 ch/in,8.5 in wide", 4, "max 25 Gen/pg,17 ch/in,8.5in wide", 25,
     "17 char/in,8.5 in paper"},
    {10, "max 4 Gen/pg,10 ch/in,14  in wide", 4, "max 25 Gen/pg,10 ch/in,14 in wide", 25,
     "10 char/in,14  in paper"},
    {12, "max 5 Gen/pg,12 ch/in,14  in wide", 5, "max 35 Gen/pg,12 ch/in,14 in wide", 35,
     "12 char/in,14  in paper"},
    {17, "max 7 Gen/pg,17 ch/in,14  in wide", 7, "max 56 Gen/pg,17 ch/in,14 in wide", 56,
     "17 char/in,14  in paper"},
};

} // namespace kinfolio
