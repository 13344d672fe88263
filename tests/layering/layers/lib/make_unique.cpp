// fence: refused poisoned
// The host's heap through the standard library.
#include <memory>

std::unique_ptr<int> counter() {
  return std::make_unique<int>(0);
}
