/*
 * Lays the connections of all devices one after another in an input and an output image and prints
 * where each lies. Write resets two running offsets and takes the devices in turn; for each, the
 * collecting methods advance the offsets and fill m_entries, and only then are the input and
 * output tables printed from that same list. The order in which devices, modules and connections
 * are visited therefore decides every printed offset.
 */
#include "CIoDataPlacement.h"

#include "CBaseLstFile.h"
#include "CUserRuleLstTls.h"
#include "ListingTexts.h"

#include "BaseDeviceServices.h"
#include "BaseDiagServices.h"
#include "BaseHostMessages.h"
#include "UserChannelTotals.h"
#include "UserDeviceNames.h"
#include "UserDeviceQueries.h"

#include "CAppFormat.h"
#include "CAppParamGroup.h"

#include <QList>

namespace {

constexpr int kRackModuleConnection = 63;
// The name cell is padded, not cut: a longer name pushes the offset and size columns to the right.
constexpr int kPlacementNameWidth = 43;

QString PlacementRule()
{
    return QString(9, u' ') + QString(57, u'-');
}

} // namespace

CIoDataPlacement::CIoDataPlacement(CAppParamGroup* root, CBaseLstFile* file) : m_pRoot(root), m_pFile(file) {}

void CIoDataPlacement::Write()
{
    m_pFile->WriteLine(QString(65, u'='));
    m_pFile->WriteLine(ProtocolString(kListingPlacementText));
    m_pFile->WriteLine(QString(65, u'='));
    QList<CAppParamGroup*> devices;
    CollectDevicesByNumber(devices, m_pRoot, QStringLiteral("EQUIPMENT_PROFILE_EIP"), QString(), QString());
    // Starts both images at zero again, so a repeated Write gives the same offsets.
    m_dwInputOffset = 0;
    m_dwOutputOffset = 0;
    for (CAppParamGroup* device : devices)
        WriteDevice(device);
}

void CIoDataPlacement::WriteDevice(CAppParamGroup* device)
{
    // Aligning before the start is taken keeps the gap after the previous device out of this
    // device's counts.
    AlignOffset(m_dwInputOffset);
    AlignOffset(m_dwOutputOffset);
    const quint32 inputStart = m_dwInputOffset;
    const quint32 outputStart = m_dwOutputOffset;
    // Must run before any output, since the totals stand above the rows they sum up.
    CollectDevice(device);
    quint32 inputCount = m_dwInputOffset - inputStart;
    quint32 outputCount = m_dwOutputOffset - outputStart;
    // Rounds an odd total up to even: 7 becomes 8, while 8 stays. The running offset itself is not
    // changed, and gaps between connections are part of the total.
    inputCount += inputCount % 2;
    outputCount += outputCount % 2;

    m_pFile->WriteLine(QString(64, u'-'));
    m_pFile->WriteLine(GetEquipmentNodeText(device));
    m_pFile->WriteLine(PlacementRule());
    m_pFile->WriteLine(KelFormat(ProtocolString(kListingPlacementInputText), inputCount));
    m_pFile->WriteLine(PlacementRule());
    for (const ST_PLACEMENT_ENTRY& entry : m_entries)
        WriteRow(entry.m_strName, entry.m_dwInputOffset, entry.m_dwInputSize);
    m_pFile->WriteLine(KelFormat(ProtocolString(kListingPlacementOutputText), outputCount));
    m_pFile->WriteLine(PlacementRule());
    for (const ST_PLACEMENT_ENTRY& entry : m_entries)
        WriteRow(entry.m_strName, entry.m_dwOutputOffset, entry.m_dwOutputSize);
    // The next device would otherwise print these rows again.
    m_entries.clear();
}

void CIoDataPlacement::CollectDevice(CAppParamGroup* device)
{
    CollectConnections(device);
    CAppParamGroup* chassis = ListingFirstGroup(device, QStringLiteral("GRP_CHASSISMODULE*"));
    if (!chassis)
        return;
    QList<CAppParamGroup*> modules;
    BuildSlotModuleArray(modules, chassis);
    for (CAppParamGroup* module : modules) {
        // Empty slots, modules without a file name and modules for which IsSameEdsFile holds
        // against the device take no place in the images.
        if (!module || ListingText(module, QStringLiteral("INF_FILE_NAME")).isEmpty() ||
            IsSameEdsFile(module, device))
            continue;
        CollectConnections(module);
    }
}

void CIoDataPlacement::CollectConnections(CAppParamGroup* node)
{
    CAppParamGroup* displayed = ListingChildGroup(node, QStringLiteral("DISPLAYGRP_CONN"));
    if (!displayed)
        return;
    for (CAppKeyPosition position = displayed->GetStartPosition(); position;) {
        CAppParam* child = displayed->GetNextPtr(QStringLiteral("DISPLAY_CONN*"), position);
        if (!child)
            return;
        ST_PLACEMENT_ENTRY entry;
        entry.m_strName = child->GetName(nullptr, 1);
        // Both offsets are aligned for each connection, even if it has data in one direction only.
        AlignOffset(m_dwInputOffset);
        AlignOffset(m_dwOutputOffset);
        entry.m_dwInputOffset = m_dwInputOffset;
        entry.m_dwOutputOffset = m_dwOutputOffset;
        CAppParamGroup* connection = child->GetGroup();
        // A connection of this type, or a child without a group, still gets an entry, but with
        // sizes of 0 and no advance of the offsets.
        if (connection && GetConnType(connection) != kRackModuleConnection) {
            if (connection->GetValue(QStringLiteral("GEN_INPUT_SIZE"), entry.m_dwInputSize))
                m_dwInputOffset += entry.m_dwInputSize;
            if (connection->GetValue(QStringLiteral("GEN_OUTPUT_SIZE"), entry.m_dwOutputSize))
                m_dwOutputOffset += entry.m_dwOutputSize;
        }
        m_entries.push_back(entry);
    }
}

void CIoDataPlacement::WriteRow(const QString& name, quint32 offset, quint32 size)
{
    // Without data the offset is left blank. Offset 4 with size 8 prints "004    008"; size 0
    // prints three blanks and then "000".
    const QString offsetText = size != 0 ? KelFormat(QStringLiteral("%03d"), offset) : QString(3, u' ');
    m_pFile->WriteLine(QString(9, u' ') + name.leftJustified(kPlacementNameWidth) +
                       KelFormat(QStringLiteral("%s    %03d"), offsetText, size));
    m_pFile->WriteLine(PlacementRule());
}
