#pragma once
// Force-included into every source of lib/ and game/ (-include): the C library's files, clocks,
// exits and random numbers belong to the machine, so naming them above platform/ stops the
// build. The standard headers that use these names themselves come first: a poisoned name is
// refused in what follows, not in what was already read.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <string>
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
// Randomness that differs from run to run: the machine is deterministic.
#pragma GCC poison rand srand random srandom drand48
// The environment, other programs and the host's heap: the machine's memory (platform/memory.h).
#pragma GCC poison system getenv malloc calloc realloc free
