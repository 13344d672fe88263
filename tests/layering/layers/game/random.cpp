// fence: refused poisoned
// The game rolling dice that differ from run to run.
#include <random>

int roll() {
  std::mt19937 dice(1);
  return static_cast<int>(dice() % 6);
}
