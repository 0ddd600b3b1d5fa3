// The MATLAB error a call ends with, carried by the call's outcome until the
// gateway has released everything the call holds, then raised from the
// gateway's own frame. The whole text is kept, however long (a path, the
// system's reason). Raising may leave the frame without running destructors
// (a host that does not unwind), so Raise first moves the text into storage
// of the module's own that lives as long as the module: the error object is
// then left holding nothing to free.
#pragma once

#include <cstdio>
#include <new>
#include <string>

#include "mex.h"
#include "mex/errors.h"

class CallError {
 public:
  CallError() { identifier[0] = '\0'; }

  // The identifier is "<component>:<mnemonic>", as in "VarneskMatlab:notDouble".
  // Never throws: when the text cannot be made, the error becomes
  // "<component>:outOfMemory".
  template <typename... Arguments>
  void Set(const char* component, const ErrorKind& kind, Arguments... arguments) {
    try {
      if constexpr (sizeof...(Arguments) == 0)
        Format("%s", kind.text);
      else
        Format(kind.text, arguments...);
      SetIdentifier(component, kind.mnemonic);
    } catch (const std::bad_alloc&) {
      std::string().swap(text);
      SetIdentifier(component, errors::kOutOfMemory.mnemonic);
      fixedText = errors::kOutOfMemory.text;
    }
  }

  bool IsSet() const { return identifier[0] != '\0'; }
  const char* Identifier() const { return identifier; }
  const char* Text() const { return fixedText != nullptr ? fixedText : text.c_str(); }

  // The host does not return.
  void Raise();

 private:
  template <typename... Arguments>
  void Format(const char* format, Arguments... arguments) {
    const int length = std::snprintf(nullptr, 0, format, arguments...);
    if (length < 0) return Format("%s", "The error text could not be formatted.\n");
    std::string formatted(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(&formatted[0], formatted.size(), format, arguments...);
    formatted.resize(static_cast<std::size_t>(length));
    text.swap(formatted);
    fixedText = nullptr;
  }
  void SetIdentifier(const char* component, const char* mnemonic) {
    std::snprintf(identifier, sizeof identifier, "%s:%s", component, mnemonic);
  }

  char identifier[96];
  std::string text;
  const char* fixedText = nullptr;  // a text of static storage, used instead of text
};

// Sets and raises at once, for errors found before the call holds anything.
template <typename... Arguments>
void RaiseCallError(const char* component, const ErrorKind& kind, Arguments... arguments) {
  CallError error;
  error.Set(component, kind, arguments...);
  error.Raise();
}
