// fence: refused poisoned
// Random numbers that differ from run to run.
#include <random>
