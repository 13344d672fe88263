// fence: refused poisoned
// A second thread in the machine.
#include <thread>
