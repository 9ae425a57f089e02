// The library's entry: the object whose construction and destruction are
// the library's load and unload, and the exports the console binds by name.
#include "KorvoProtocol.h"

#include "baseprotocolmodule.h"

#include <type_traits>

#define KORVO_PROTOCOL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct ProtocolModule
{
    ProtocolModule() { LoadProtocolModule(this); }
    ~ProtocolModule() { UnloadProtocolModule(); }
    ProtocolModule(const ProtocolModule&) = delete;
    ProtocolModule& operator=(const ProtocolModule&) = delete;
};

const ProtocolModule module;

} // namespace

KORVO_PROTOCOL_EXPORT int InitDLL(COutputInfoInterface* sink, int developer)
{
    return InitProtocolLibrary(sink, developer);
}

// The export's type is the console's.
static_assert(std::is_same_v<decltype(&InitDLL), PFN_InitDLL>);
