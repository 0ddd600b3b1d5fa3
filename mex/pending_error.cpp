#include "mex/pending_error.h"

namespace pending_error {
char identifier[64];
char text[kCapacity];
}  // namespace pending_error
