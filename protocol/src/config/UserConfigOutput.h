#pragma once
// What a save asks of the configuration output: the writer of "config.xml"
// and of the module's binary configuration. The configuration output
// installs its implementation when it is built, and the tests install
// fakes; without one the writer refuses (after a level-0 message), so that
// no channel file is written beside a missing module configuration.

// The operation behind the seam.
class CConfigOutputService
{
public:
    virtual ~CConfigOutputService() = default;
    // 1 when config.xml and the module's configuration were written; 0
    // after the writer's own message.
    virtual int WriteXML() = 0;
};
// Null puts the stand-ins back.
void SetConfigOutputService(CConfigOutputService* service);

// The writer of one save: config.xml and the module's configuration. 1 when
// both were written.
int WriteConfigOutput();
