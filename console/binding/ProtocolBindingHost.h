#pragma once
// What the protocol binding needs of the application object: its message
// box, the program folder the libraries are loaded from, the message sink
// and flags handed to a new library, the device library tree it clears, the
// open channel's protocol and the output view. Tests fake it.

#include "ConsoleMessageHost.h"

#include <QString>

class COutputInfoInterface;

class ProtocolBindingHost : public ConsoleMessageHost
{
public:
    // The executable's own folder.
    virtual QString programFolder() const = 0;
    virtual COutputInfoInterface* messageSink() = 0;
    virtual int developerMode() const = 0;
    virtual int expertMode() const = 0;
    // Deletes every item of the device library tree.
    virtual void clearLibraryTree() = 0;
    // The protocol key of the open channel ("PROTOCOL_%d"), empty when none.
    virtual QString currentProtocolKey() const = 0;
    virtual void invalidateOutputView() = 0;

protected:
    ~ProtocolBindingHost() = default;
};
