#pragma once
// Force-included into every source of the machine (-include): the machine is deterministic, the
// same keys at the same machine times giving the same trace, samples and pixels on every host,
// so the wall clock, threads and randomness are the hosts' and naming them here stops the build.
// Files, the heap and the standard error stay the machine's (DOS's files, the far heap, its
// faults). The standard headers that use these names themselves come first, those the
// machine's sources include among them (see lib/forbidden_calls.h, the library's stricter list).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

// The wall clock: machine time moves only by the machine's own rules (platform/machine_time.h).
// (`time` stays: the trace's events have a field of that name.)
#pragma GCC poison clock difftime mktime localtime gmtime timespec_get clock_gettime gettimeofday
#pragma GCC poison system_clock steady_clock high_resolution_clock
// Threads: one machine, one thread.
#pragma GCC poison thread jthread this_thread
// Randomness.
#pragma GCC poison rand srand random srandom drand48 random_device mt19937 mt19937_64
#pragma GCC poison minstd_rand minstd_rand0 default_random_engine
