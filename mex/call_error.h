// The MATLAB error a call ends with, carried by the call's outcome until the
// gateway has released everything the call holds, then raised from the
// gateway's own frame. Trivially destructible, so raising leaves nothing
// behind.
#pragma once

#include <cstdio>

#include "mex.h"
#include "mex/errors.h"

class CallError {
 public:
  CallError() {
    identifier[0] = '\0';
    text[0] = '\0';
  }

  // The identifier is "<component>:<mnemonic>", as in "VarneskMatlab:notDouble".
  template <typename... Arguments>
  void Set(const char* component, const ErrorKind& kind, Arguments... arguments) {
    std::snprintf(identifier, sizeof identifier, "%s:%s", component, kind.mnemonic);
    if constexpr (sizeof...(Arguments) == 0)
      std::snprintf(text, sizeof text, "%s", kind.text);
    else
      std::snprintf(text, sizeof text, kind.text, arguments...);
  }

  bool IsSet() const { return identifier[0] != '\0'; }

  // The host does not return.
  void Raise() const { mexErrMsgIdAndTxt(identifier, "%s", text); }

 private:
  char identifier[64];
  char text[512];
};

// Sets and raises at once, for errors found before the call holds anything.
template <typename... Arguments>
void RaiseCallError(const char* component, const ErrorKind& kind, Arguments... arguments) {
  CallError error;
  error.Set(component, kind, arguments...);
  error.Raise();
}
