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
// A fault of the module's own (a broken precondition), with the text of
// the exception that reported it.
constexpr ErrorKind kInternalError{"internalError", "Internal error of the module: %s\n"};
// Option names and values, for every entry point that takes options.
constexpr ErrorKind kOptionNameNotText{
    "unknownOption",
    "Parameter %d must be the name of an option, but is %s: option names are texts.\n"};
constexpr ErrorKind kUnknownOption{"unknownOption", "Unknown option '%s': %s.\n"};
constexpr ErrorKind kOptionWithoutValue{"badOptionValue",
                                        "The option '%s' has no value after it.\n"};
}  // namespace errors
