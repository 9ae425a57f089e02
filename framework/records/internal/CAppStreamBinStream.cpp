/*
 * Holds what writing and reading the binary stream have in common: a byte stream it uses but does
 * not free, and a name table in which SetName turns a text into an index and GetName turns an
 * index back into its text.
 */
#include "CAppStreamBinStream.h"

#include "CAppException.h"

namespace {
constexpr unsigned kBadPointerText = 57811;
constexpr unsigned kBadDataIndexText = 57831;
} // namespace

CAppStreamBin::Stream::Stream(CAppToolsBin::Stream* buffer) : m_pBuffer(buffer)
{
    if (!m_pBuffer)
        KEL_THROW(kBadPointerText);
}

CAppStreamBin::Stream::~Stream() = default;

quint32 CAppStreamBin::Stream::SetName(const QString& name)
{
    return m_names.GetIndex(name, 1);
}

const QString& CAppStreamBin::Stream::GetName(quint32 id) const
{
    // The function returns a reference, so the reserved texts are statics that outlive the call.
    static const QString identName = QStringLiteral("SYS_IDENT_VALUE");
    static const QString versionName = QStringLiteral("SYS_VERSION_VALUE");
    static const QString headerName = QStringLiteral("SYS_HEADER_SECTION");
    static const QString dataName = QStringLiteral("SYS_DATA_SECTION");
    static const QString stringName = QStringLiteral("SYS_STRING_SECTION");
    // Reserved ids are answered before the table is consulted, so the range check below does not
    // apply to them.
    switch (id) {
    case ID_IDENT_VALUE:
        return identName;
    case ID_VERSION_VALUE:
        return versionName;
    case ID_HEADER_SECTION:
        return headerName;
    case ID_DATA_SECTION:
        return dataName;
    case ID_STRING_SECTION:
        return stringName;
    default:
        break;
    }
    // The table's own lookup would raise a bare number; a damaged file
    // deserves a message.
    if (id >= m_names.GetCount())
        KEL_THROW(kBadDataIndexText);
    return m_names.GetString(id);
}
