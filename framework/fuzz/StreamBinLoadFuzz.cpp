// Feeds arbitrary bytes to the binary stream reader: a load either gives a
// tree or raises CAppException; anything else (a crash, a sanitizer report,
// another exception) is a finding.

#include "CAppException.h"
#include "CAppParamGroup.h"
#include "CAppStreamBin.h"

#include "FuzzFile.h"

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzFile input(QStringLiteral(".bin"));
    input.write(data, size);
    // Every other run reads the names as 8-bit characters, as older files.
    CAppStreamBin::NonUnicode(size % 2 == 1);
    try {
        std::unique_ptr<CAppParamGroup> root(CAppStreamBin::Load(input.path()));
    } catch (const CAppException&) {
    }
    CAppStreamBin::NonUnicode(0);
    return 0;
}
