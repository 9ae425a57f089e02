/*
 * Merges the channel's extended parameters into the loaded configuration and has the target's
 * identity read from the resources. The merge needs the configuration link and its root group to
 * exist already, and does nothing without them.
 */
#include "UserExtendFile.h"

#include "BaseDeviceServices.h"
#include "BaseDllRules.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "CAppException.h"
#include "CAppResources.h"
#include "CAppStreamBin.h"
#include "COutputInfoInterface.h"

#include <QFileInfo>

#include <memory>

namespace {

// The caller owns the returned tree. The character mode is a static setting of the stream class,
// so it is put back on both ways out; otherwise later loads would read in 8-bit mode.
CAppParamGroup* readExtendFile(const QString& fileName, bool eightBit)
{
    CAppStreamBin::NonUnicode(eightBit ? 1 : 0);
    try {
        CAppParamGroup* tree = CAppStreamBin::Load(fileName);
        CAppStreamBin::NonUnicode(0);
        return tree;
    } catch (...) {
        CAppStreamBin::NonUnicode(0);
        throw;
    }
}

} // namespace

void LoadBinaryConfiguration()
{
    CBaseLnkConfig* link = GetUserConfigLink();
    if (!link || !link->GetRootGroup())
        return;
    const QString olderName = link->GetExtendParamFileName();
    const bool older = QFileInfo(olderName).isFile();
    const QString fileName = older ? olderName : link->GetExtendParamV2FileName();
    try {
        // Owned here, so the tree is freed after the merge and also when the merge throws.
        std::unique_ptr<CAppParamGroup> extended(readExtendFile(fileName, older));
        if (extended)
            CAppStreamBin::MergeParam(link->GetRootGroup(), extended.get());
    } catch (const CAppException& error) {
        SendHostMessage(KelFormat(QStringLiteral("The extended parameters of the channel cannot be read: %s"),
                                  error.GetMessageW()),
                        COutputInfoInterface::Error);
    }
}

void InitHeaderVersions(CAppResources* resources)
{
    ReadTargetIdentity(resources);
}
