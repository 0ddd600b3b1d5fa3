// Runs a record's read and build so that none of the module's own exceptions
// escapes into the host (an exception leaving mexFunction can end the whole
// MATLAB or Octave process): its allocations failing and the image library's
// precondition checks. The one that is thrown becomes the call's error,
// raised by the gateway once it has released what the call holds. The host's
// own exceptions (an interrupt, exit, its raised errors) pass through
// untouched: the holders on the way release what the call made.
#pragma once

#include <new>
#include <stdexcept>
#include <vigra/error.hxx>

#include "mex/call_error.h"

// A failure of the module's own that ends the call with an error.
struct ModuleError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Runs work; the error is set when it threw and says what happened.
template <typename Work>
CallError RunGuarded(const char* component, Work&& work) {
  CallError outcome;
  try {
    work();
  } catch (const std::bad_alloc&) {
    outcome.Set(component, errors::kOutOfMemory);
  } catch (const vigra::ContractViolation& error) {
    outcome.Set(component, errors::kReadFailed, error.what());
  } catch (const ModuleError& error) {
    outcome.Set(component, errors::kReadFailed, error.what());
  }
  return outcome;
}
