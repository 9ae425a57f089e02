#pragma once
// The state of the keyboard's lock keys (Caps Lock, Num Lock, Scroll Lock) as
// the X server's keyboard extension reports its indicators. Where no X server
// answers (offscreen, Wayland without X, no libX11), every state is unknown.

#include <optional>

namespace korvo::platform {

struct LockKeyState
{
    std::optional<bool> capsLock;
    std::optional<bool> numLock;
    std::optional<bool> scrollLock;
};

// Asks the X server now. The connection is opened at the first call and kept
// for the process; call it from the GUI thread only.
LockKeyState readLockKeyState();

} // namespace korvo::platform
