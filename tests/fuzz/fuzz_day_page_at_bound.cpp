// fuzz_day_page with every input grown to the day files' read bound, give or take a few bytes.
#define TAVEL_FUZZ_AT_BOUND
#include "fuzz_day_page.cpp"
