// Runs a record's read and build so that no exception escapes into the host
// (an exception leaving mexFunction ends the whole MATLAB or Octave process):
// one that is thrown becomes the pending error text, raised by the gateway
// once it has released what the call holds.
#pragma once

#include <exception>
#include <new>

#include "mex/pending_error.h"

// True when work threw; the pending error then says what happened.
template <typename Work>
bool ThrewWhileReading(Work&& work) {
  try {
    work();
    return false;
  } catch (const std::bad_alloc&) {
    pending_error::SetText("Not enough memory to read the record.\n");
  } catch (const std::exception& error) {
    pending_error::Set("Reading the record failed: %s\n", error.what());
  } catch (...) {
    pending_error::SetText("Reading the record failed.\n");
  }
  return true;
}
