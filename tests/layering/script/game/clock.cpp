// The game reading the wall clock.
#include <chrono>
