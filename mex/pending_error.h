// The text of a MATLAB error that a gateway raises once the call has released
// everything it holds: it lives in module storage, not in the call's scope,
// so raising it leaves nothing behind.
#pragma once

#include <cstdio>

namespace pending_error {

constexpr std::size_t kCapacity = 512;
extern char text[kCapacity];

template <typename... Arguments>
void Set(const char* format, Arguments... arguments) {
  std::snprintf(text, kCapacity, format, arguments...);
}

inline void SetText(const char* message) { Set("%s", message); }

}  // namespace pending_error
