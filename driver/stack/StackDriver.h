#pragma once
// The stack behind the driver's exported calls: start (init, configure
// without an image, online, start scanner) and stop (stop scanner, offline,
// exit), and the entries by which requests reach the stack.

#include "CipLinkStack.h"

namespace ciplink {

// The stack built into the library.
CipLinkStack& EipStackDriver();

} // namespace ciplink
