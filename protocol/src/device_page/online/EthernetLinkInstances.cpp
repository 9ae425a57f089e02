/*
 * Asks a device for its Ethernet Link instances one after another and lists the answers in a combo
 * box. The calls run one by one on the calling thread, so a wait cursor is shown and the refresh
 * button is locked until the list is complete.
 */
#include "EthernetLinkInstances.h"

#include "BaseHostMessages.h"
#include "UserStatusTexts.h"

#include "CAppHostInterface.h"
#include "CAppTools.h"

#include "CipProbe.h"

#include <QComboBox>

#include <cstring>

namespace {

constexpr unsigned kReadErrorText = 11562;
constexpr unsigned kRefreshInstancesButton = 11121;

QWidget* refreshButtonBeside(QComboBox* combo)
{
    QWidget* parent = combo->parentWidget();
    // Found by object name, so the page must name the button with its control id.
    return parent ? parent->findChild<QWidget*>(QString::number(kRefreshInstancesButton)) : nullptr;
}

QString instanceText(const CipProbeEthernetLinkClass& record, unsigned instance)
{
    // The length byte can say up to 255, so it is cut to the 64 characters of room. The explicit
    // length also means the label needs no terminator.
    const int length = qMin(int(record.byInterfaceLabelLength), kEthernetLinkLabelRoom);
    if (length == 0)
        return QString::number(instance);
    return QString::fromLatin1(reinterpret_cast<const char*>(record.szInterfaceLabel), length);
}

} // namespace

void FillEthernetLinkInstances(QComboBox* combo, quint32 address)
{
    if (!combo)
        return;
    const kel::detail::WaitCursor wait;
    QWidget* button = refreshButtonBeside(combo);
    if (button)
        button->setEnabled(false);
    combo->clear();
    for (unsigned instance = 1; instance <= kLastEthernetLinkInstance; ++instance) {
        CipProbeEthernetLinkClass record;
        // Cleared for each instance, so no label is carried over from the one before.
        std::memset(&record, 0, sizeof record);
        uint8_t cipStatus = 0;
        uint32_t status = 0;
        const uint32_t result = CipProbe_GetClassEthernetLink(address, uint8_t(instance), &record,
                                                              sizeof record, &cipStatus, &status);
        if (result == 0) {
            // Only a failure of instance 1 is an error; a later one simply marks the end of the
            // list.
            if (instance == 1)
                CAppTools::MessageBoxW(KelFormat(ProtocolString(kReadErrorText),
                                                 QString::fromUtf16(FormatFunctionStatus(status, cipStatus))),
                                       kBoxOk);
            break;
        }
        combo->addItem(instanceText(record, instance), instance);
    }
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    combo->setEnabled(combo->count() >= 2);
    if (button)
        button->setEnabled(true);
}
