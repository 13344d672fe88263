// Calls the text search does not see (no name followed by a parenthesis); the compiler does.
#include <cstdlib>

void (*const leave_later)(int) = &std::exit;
int (*const roll)() = &std::rand;
