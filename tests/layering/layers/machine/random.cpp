// fence: refused poisoned
// The machine drawing random numbers.
#include <random>
