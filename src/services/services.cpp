// The three process-wide service objects. Defined in one translation unit so
// that they are constructed in this order before main and destroyed after
// every object that was made later.
#include "errormanager.h"
#include "messagemanager.h"
#include "shutdownmanager.h"

namespace ts {

MessageManager warning("Warning: ");
ShutdownManager shutdown;
ErrorManager error;

}  // namespace ts
