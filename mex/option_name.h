// Option names and values are matched as MATLAB matches them: letter by
// letter, whatever their case.
#pragma once

#include <cctype>

inline bool SameLetters(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) !=
        std::tolower(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}
