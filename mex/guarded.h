// Runs a record's read and build so that none of the module's own exceptions
// escapes into the host (an exception leaving mexFunction can end the whole
// MATLAB or Octave process): its allocations failing and the image library's
// precondition checks. The one that is thrown becomes the pending error,
// raised by the gateway once it has released what the call holds. The host's
// own exceptions (an interrupt, exit, its raised errors) pass through
// untouched: the holders on the way release what the call made.
#pragma once

#include <new>
#include <vigra/error.hxx>

#include "mex/pending_error.h"

// True when work threw; the pending error then says what happened.
template <typename Work>
bool ThrewWhileReading(const char* component, Work&& work) {
  try {
    work();
    return false;
  } catch (const std::bad_alloc&) {
    pending_error::Set(component, errors::kOutOfMemory);
  } catch (const vigra::ContractViolation& error) {
    pending_error::Set(component, errors::kReadFailed, error.what());
  }
  return true;
}
