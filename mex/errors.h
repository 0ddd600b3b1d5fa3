// The errors a gateway raises: each an identifier's mnemonic and the text
// the user reads. The texts are the system's own; scripts match them.
#pragma once

struct ErrorKind {
  const char* mnemonic;
  const char* text;  // a printf format for the arguments the raise passes
};

namespace errors {
constexpr ErrorKind kNotDouble{"notDouble", "Parameter must be double type.\n"};
constexpr ErrorKind kNotScalar{"notScalar", "Only one parameter supported.\n"};
constexpr ErrorKind kUnknownOperation{"unknownOperation", "Unknown operation %d\n"};
constexpr ErrorKind kOutOfMemory{"outOfMemory", "Not enough memory to read the record.\n"};
constexpr ErrorKind kReadFailed{"readFailed", "Reading the record failed: %s\n"};
}  // namespace errors
