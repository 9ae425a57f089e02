// Reads the lock-key indicators through libX11, loaded at run time so that
// the programs neither link nor need X11 where there is no X server.

#include "LockKeys.h"

#include <QLibrary>

namespace korvo::platform {
namespace {

// The few libX11 entry points used, with the C types of Xlib.h: a display is
// an opaque pointer, an atom an unsigned long, a Bool an int.
using OpenDisplayFunction = void* (*)(const char*);
using InternAtomFunction = unsigned long (*)(void*, const char*, int);
using GetNamedIndicatorFunction = int (*)(void*, unsigned long, int*, int*, void*, int*);

class XkbIndicators
{
public:
    XkbIndicators()
    {
        m_library.setFileNameAndVersion(QStringLiteral("X11"), 6);
        if (!m_library.load())
            return;
        auto openDisplay = reinterpret_cast<OpenDisplayFunction>(m_library.resolve("XOpenDisplay"));
        m_internAtom = reinterpret_cast<InternAtomFunction>(m_library.resolve("XInternAtom"));
        m_getNamedIndicator =
            reinterpret_cast<GetNamedIndicatorFunction>(m_library.resolve("XkbGetNamedIndicator"));
        if (openDisplay && m_internAtom && m_getNamedIndicator)
            m_display = openDisplay(nullptr);
    }
    XkbIndicators(const XkbIndicators&) = delete;
    XkbIndicators& operator=(const XkbIndicators&) = delete;
    // The display stays open until the process ends; closing it from a
    // static destructor could run after libX11 is gone.

    std::optional<bool> state(const char* indicatorName) const
    {
        if (!m_display)
            return std::nullopt;
        unsigned long atom = m_internAtom(m_display, indicatorName, 1);
        if (atom == 0)
            return std::nullopt;
        int on = 0;
        if (!m_getNamedIndicator(m_display, atom, nullptr, &on, nullptr, nullptr))
            return std::nullopt;
        return on != 0;
    }

private:
    QLibrary m_library;
    void* m_display = nullptr;
    InternAtomFunction m_internAtom = nullptr;
    GetNamedIndicatorFunction m_getNamedIndicator = nullptr;
};

} // namespace

LockKeyState readLockKeyState()
{
    static XkbIndicators indicators;
    return {indicators.state("Caps Lock"), indicators.state("Num Lock"), indicators.state("Scroll Lock")};
}

} // namespace korvo::platform
