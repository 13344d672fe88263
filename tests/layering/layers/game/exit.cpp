// fence: refused poisoned
// The game leaving the program on its own instead of through pc::exit_process.
#include <cstdlib>

void (*const leave_later)(int) = &std::exit;
