// fence: refused poisoned
// The machine reading the wall clock: its time would differ from run to run.
#include <chrono>

long long machine_now() {
  return std::chrono::steady_clock::now().time_since_epoch().count();
}
