#pragma once
// Every public header of the library includes this one: the headers use C++20 (consteval,
// char8_t, <=> and defaulted comparisons), so an older standard stops here with a message
// instead of at the first error deep inside them.
#if __cplusplus < 202002L
#error "the Tessera headers need C++20 or later: compile with -std=c++20"
#endif
