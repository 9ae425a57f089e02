// The lock keys' state where no X server answers: every state unknown, so
// that the status bar shows its key indicators disabled.

#include "LockKeys.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(LockKeys, UnknownWithoutAnXServer)
{
    // A display that no server serves; the reader opens its display once, at
    // its first call, which is this one in this executable.
    setenv("DISPLAY", "unix:65000", 1);
    korvo::platform::LockKeyState state = korvo::platform::readLockKeyState();
    EXPECT_FALSE(state.capsLock.has_value());
    EXPECT_FALSE(state.numLock.has_value());
    EXPECT_FALSE(state.scrollLock.has_value());
    // Asking again reuses the failed connection and still answers.
    EXPECT_FALSE(korvo::platform::readLockKeyState().capsLock.has_value());
}

} // namespace
