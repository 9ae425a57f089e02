/*
 * Registers one static service whose WriteXML runs a fresh CWriteXML per call; being static, its
 * pointer stays valid after the function returns.
 */
#include "ConfigOutputService.h"

#include "CWriteXML.h"

#include "UserConfigOutput.h"

namespace {

class ConfigOutputService : public CConfigOutputService
{
public:
    int WriteXML() override
    {
        CWriteXML writer;
        return writer.WriteXML();
    }
};

} // namespace

void InstallConfigOutput()
{
    static ConfigOutputService service;
    SetConfigOutputService(&service);
}
