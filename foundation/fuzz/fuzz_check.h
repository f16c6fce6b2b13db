// A fuzz target's own check: when it fails it says which and where, and ends the run the way a
// memory fault does, so that libFuzzer keeps the input.
#pragma once

#include <cstdio>

#define FUZZ_CHECK(condition)                                                       \
  do {                                                                              \
    if (!(condition)) {                                                             \
      fprintf(stderr, "%s:%d: %s fails\n", __FILE__, __LINE__, #condition);        \
      __builtin_trap();                                                             \
    }                                                                               \
  } while (0)
