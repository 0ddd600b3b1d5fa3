#include "tool/interrupt.h"

#include <csignal>
#include <cstdlib>

namespace {

volatile std::sig_atomic_t caught = 0;

extern "C" void Note(int number) { caught = number; }

void Catch(int number) {
  if (std::signal(number, Note) == SIG_IGN) std::signal(number, SIG_IGN);
}

}  // namespace

void CatchInterrupts() {
  Catch(SIGINT);
  Catch(SIGTERM);
}

bool Interrupted() { return caught != 0; }

void EndAsInterrupted() {
  const int number = caught;
  std::signal(number, SIG_DFL);
  std::raise(number);
  // Where raising it did not end the process: the shells' code for it.
  std::_Exit(128 + number);
}
