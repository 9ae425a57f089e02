#pragma once
// The interface records of CipLink_GetInterfaces, written from the host's
// list of adapter addresses.

#include "CipLink.h"

#include "../os/OsNetwork.h"

#include <vector>

namespace ciplink {

// One record per address in list order; status -2 (count unchanged) when
// more addresses remain than *count records fit.
uint32_t FillInterfaceRecords(const std::vector<InterfaceAddress>& addresses, uint16_t* count,
                              CipLinkInterface* out, uint32_t* status);

} // namespace ciplink
