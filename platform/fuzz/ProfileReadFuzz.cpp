// An arbitrary profile (.ini) file read as the programs read theirs: its
// encoding, its sections, the keys of each and their values. Anything but a
// value or a default (a crash, a sanitizer report) is a finding.

#include "FuzzFile.h"
#include "PrivateProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzFile file(QStringLiteral(".ini"));
    file.write(data, size);
    using namespace korvo::profile;
    profileEncoding(file.path());
    const QStringList sections = readProfileSectionNames(file.path());
    for (qsizetype i = 0; i < sections.size() && i < 8; ++i) {
        const QStringList keys = readProfileKeyNames(file.path(), sections[i]);
        for (qsizetype k = 0; k < keys.size() && k < 8; ++k) {
            readProfileString(file.path(), sections[i], keys[k], QStringLiteral("none"), 16);
            readProfileInt(file.path(), sections[i], keys[k], -1);
        }
    }
    return 0;
}
