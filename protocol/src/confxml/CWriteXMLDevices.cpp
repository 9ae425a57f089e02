// The DeviceList of the document.

#include "CWriteXML.h"

#include "CWriteXMLSteps.h"

int CWriteXML::WriteDeviceList()
{
    return RunStep("WriteDeviceList", [&] {
        // The remote devices and their connections join the list with the
        // device and connection templates; until then the module is given
        // its own settings, local slaves and tag targets only.
        m_strOutput += QStringLiteral("<DeviceList>\r\n");
        m_strOutput += QStringLiteral("</DeviceList>\r\n");
        return 1;
    });
}
