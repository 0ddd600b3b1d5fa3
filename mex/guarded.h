// Runs a call's work so that none of the module's own exceptions escapes
// into the host (an exception leaving mexFunction can end the whole MATLAB
// or Octave process): its allocations failing, the image library's
// precondition checks, and a broken precondition of the module's own or of
// the standard library (std::logic_error: length_error, out_of_range, ...).
// The one that is thrown becomes the call's error, raised by the gateway
// once it has released what the call holds. The host's own exceptions (an
// interrupt, exit, its raised errors, which in Octave derive from
// std::runtime_error) pass through untouched: the holders on the way
// release what the call made.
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
CallError RunGuarded(const char* component, Work&& work,
                     const ErrorKind& outOfMemory = errors::kOutOfMemory) {
  CallError outcome;
  try {
    work();
  } catch (const std::bad_alloc&) {
    outcome.Set(component, outOfMemory);
  } catch (const vigra::ContractViolation& error) {
    outcome.Set(component, errors::kReadFailed, error.what());
  } catch (const ModuleError& error) {
    outcome.Set(component, errors::kReadFailed, error.what());
  } catch (const std::logic_error& error) {
    outcome.Set(component, errors::kInternalError, error.what());
  }
  return outcome;
}
