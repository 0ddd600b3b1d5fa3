// The MATLAB error that a gateway raises once the call has released
// everything it holds: identifier and text live in module storage, not in
// the call's scope, so raising leaves nothing behind.
#pragma once

#include <cstdio>

#include "mex.h"
#include "mex/errors.h"

namespace pending_error {

constexpr std::size_t kCapacity = 512;
extern char identifier[64];
extern char text[kCapacity];

// The identifier is "<component>:<mnemonic>", as in "VarneskMatlab:notDouble".
template <typename... Arguments>
void Set(const char* component, const ErrorKind& kind, Arguments... arguments) {
  std::snprintf(identifier, sizeof identifier, "%s:%s", component, kind.mnemonic);
  if constexpr (sizeof...(Arguments) == 0)
    std::snprintf(text, kCapacity, "%s", kind.text);
  else
    std::snprintf(text, kCapacity, kind.text, arguments...);
}

// Raises the pending error; the host does not return.
inline void Raise() { mexErrMsgIdAndTxt(identifier, "%s", text); }

// Sets and raises at once, for errors found before the call holds anything.
template <typename... Arguments>
void Raise(const char* component, const ErrorKind& kind, Arguments... arguments) {
  Set(component, kind, arguments...);
  Raise();
}

}  // namespace pending_error
