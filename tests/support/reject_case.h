// A record file that a Read rejects without a message, and how many of its
// bytes the rejection leaves consumed: a row of a parameterized test.
#pragma once

#include <cstdint>
#include <ostream>

#include "support/bytes.h"

struct RejectCase {
  const char* name;
  Bytes file;
  std::int64_t consumed;
};

inline void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }
