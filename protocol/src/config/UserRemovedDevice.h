#pragma once
// A device taken out of the configuration to make room for another one,
// kept whole until the other one is in: when that does not happen, the
// device goes back under its own key, at its own place, as it was.

#include <QString>

#include <memory>

class CAppParam;

class CRemovedConfigDevice
{
public:
    // Takes the device (a child of the configuration root) out.
    explicit CRemovedConfigDevice(CAppParam* device);
    ~CRemovedConfigDevice();
    CRemovedConfigDevice(const CRemovedConfigDevice&) = delete;
    CRemovedConfigDevice& operator=(const CRemovedConfigDevice&) = delete;

    // Puts the device back (once); the device put back, or null.
    CAppParam* Restore();

private:
    QString m_key;
    unsigned m_place = 0;
    std::unique_ptr<CAppParam> m_saved;
};
