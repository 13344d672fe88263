#pragma once
// Force-included into every source of lib/ and game/ (-include): the C library's files, clocks,
// exits and random numbers belong to the machine, and the library allocates from the machine's
// far heap (platform/memory.h), so naming them above platform/ stops the build. The standard
// headers that use these names themselves come first: a poisoned name is refused in what
// follows, not in what was already read. So the containers stay usable (their allocator was read
// before), while a new-expression, std::make_unique or #include <random> of the source is refused.
// A delete-expression the compiler cannot refuse without refusing `= delete`:
// scripts/check-layering does.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <functional>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>
// The C names, and the heap functions of the CPU's vector intrinsics (<immintrin.h>).
#include <stdlib.h>
#if defined(__x86_64__) || defined(__i386__)
#include <mm_malloc.h>
#endif

// Files and standard streams: platform/files.h and platform/process.h.
#pragma GCC poison fopen freopen fclose fread fwrite fflush fseek ftell rewind fgetc fgets fputc
#pragma GCC poison fputs getc putc getchar putchar gets puts printf fprintf vprintf vfprintf
#pragma GCC poison scanf fscanf remove rename tmpfile tmpnam perror popen
// The wall clock: machine time only (platform/bios.h, platform/interrupts.h).
#pragma GCC poison time clock difftime mktime localtime gmtime strftime asctime ctime timespec_get
// Leaving the program: pc::exit_process.
#pragma GCC poison exit _Exit abort quick_exit atexit at_quick_exit
// Randomness that differs from run to run, and the generators of <random>: the machine is
// deterministic.
#pragma GCC poison rand srand random srandom drand48
#pragma GCC poison random_device seed_seq mt19937 mt19937_64 minstd_rand minstd_rand0 knuth_b
#pragma GCC poison default_random_engine ranlux24 ranlux48 ranlux24_base ranlux48_base
#pragma GCC poison mersenne_twister_engine linear_congruential_engine subtract_with_carry_engine
// The environment, other programs and the host's heap: the machine's memory (platform/memory.h).
#pragma GCC poison system getenv malloc calloc realloc free
#pragma GCC poison new make_unique make_shared allocate_shared
