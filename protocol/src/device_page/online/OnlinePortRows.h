#pragma once
// What the two pages of a device's port configuration share: the keys of
// the rows they touch, the marks of a row read or refused, and the address
// of the device as the group stores it.

#include <QString>
#include <QStringList>
#include <QtGlobal>

class CAppParamGroup;
class CAppResources;
class CListCtrlStyled;

namespace onlineport {

// Row flags: not listed, read-only, value not read ("###"); a row with
// kFlagKeepOut is a heading, never marked unread, never failed.
inline constexpr quint32 kFlagNotListed = 0x1;
inline constexpr quint32 kFlagReadOnly = 0x2;
inline constexpr quint32 kFlagKeepOut = 0x40;
inline constexpr quint32 kUnreadMark = 0x4000;
// The marks the address page gives rows not read yet, and the link page's.
inline constexpr quint32 kUnreadMarks = 0x4040;
inline constexpr quint32 kLinkPageMarks = 0x4042;

// "You have to get values from device before doing a write."
inline constexpr unsigned kMustGetFirstText = 11180;

inline const QString kTargetKey = QStringLiteral("GEN_IPADDR");
inline const QString kNewAddressKey = QStringLiteral("GEN_NEWIPADDR");
inline const QString kHostKey = QStringLiteral("NET_HOST");
inline const QString kNetAddressKey = QStringLiteral("NET_IPADDR");

// The four heading rows get their colour and style; each row's image is
// "IconKO" when its key failed, else "IconOK" when confirmed, else "None",
// the indexes from the resources.
void MarkRows(CListCtrlStyled* list, CAppResources* resources, const QStringList& confirmed,
              const QStringList& failed);
// Calls the function with each child of the group.
template <typename Function> void ForEachRow(CAppParamGroup* group, Function function);

// Appends the key of every row but the headings.
void FailEveryRow(CAppParamGroup* group, QStringList& failed);

} // namespace onlineport

#include "CAppParamGroup.h"

template <typename Function> void onlineport::ForEachRow(CAppParamGroup* group, Function function)
{
    for (CAppKeyPosition at = group ? group->GetStartPosition() : nullptr; at;)
        if (CAppParam* row = group->GetNextPtr(at))
            function(row);
}
