#pragma once

// Counts the calls into the C library's local-time functions (mktime,
// localtime, localtime_r, tzset) made anywhere in the test program. Without
// TZ in the environment each of them may look at the time-zone file again,
// so work on dates that calls them once per value is slow however fast the
// rest of it is. A test program that uses this counter links definitions of
// those functions that take precedence over the C library's and pass every
// call on to it.
int ZoneLookups();
