#include "mex/pending_error.h"

namespace pending_error {
char text[kCapacity];
}
