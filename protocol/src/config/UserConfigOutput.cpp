/*
 * Passes a save's output request to the installed service, or reports an error and returns 0 when
 * none is set. The service is only borrowed: the installer keeps it alive until it is replaced.
 */
#include "UserConfigOutput.h"

#include "BaseHostMessages.h"

#include "COutputInfoInterface.h"

namespace {

CConfigOutputService*& installed()
{
    static CConfigOutputService* service = nullptr;
    return service;
}

} // namespace

void SetConfigOutputService(CConfigOutputService* service)
{
    installed() = service;
}

int WriteConfigOutput()
{
    if (CConfigOutputService* service = installed())
        return service->WriteXML();
    SendHostMessage(QStringLiteral("The configuration output is not available: config.xml and the module's "
                                   "configuration were not written."),
                    COutputInfoInterface::Error);
    return 0;
}
