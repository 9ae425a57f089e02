#pragma once
// The opening of every exported call that needs the running driver: its
// checks, then the API mutex for the call's scope.

#include "ApiLock.h"

#include <cstdint>

namespace ciplink {

// The checks of a call that needs the running driver, then the API mutex
// for the scope; Ok() false with the status written when either fails.
class ReadyApiLock
{
public:
    explicit ReadyApiLock(uint32_t* status);
    bool Ok() const { return m_ready && m_lock.Obtained(); }

private:
    bool m_ready;
    ApiLock m_lock;
};

} // namespace ciplink
