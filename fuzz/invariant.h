#pragma once

#include <cstdio>
#include <cstdlib>

// Stops the fuzzer, which keeps the input as a crash, when an invariant does not hold.
inline void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}
