// The library link, its tables read back, the seed folder and the
// connection-word rules.

#include "LibraryDescription.h"

#include "ShippedFiles.h"

#include "CAppParamGroup.h"
#include "CAppParamValue.h"

namespace korvo::shipped {

// Finds the device library's files, reads its tables and judges connection words by its limits.
// LibraryLink holds the loaded link and hands out groups from it; ConnectionJudge works on two
// such groups, which must not be null when allows is called. allows splits the two words into bit
// ranges and fields for the private checks, and edsNumber turns the text of an EDS field into such
// a word.
QString librarySourceFolder()
{
    return resourcesFolder() + QStringLiteral("/KORVO_Protocol/stored-data/Device Library/ETHERNET_IP_EDS/");
}

QString libraryInstalledFolder()
{
    // The closing slash lets callers append a file name directly.
    return installedSeedFolder() + QStringLiteral("/Device Library/ETHERNET_IP_EDS/");
}

QStringList genericEdsNames()
{
    return {QStringLiteral("QXGeneric.eds"), QStringLiteral("QXAdvance.EDS"),
            QStringLiteral("QXAdvanceLargeFO.EDS"), QStringLiteral("QXGenericChassis.eds"),
            QStringLiteral("QXEMOnly.eds")};
}

QStringList librarySeedNames()
{
    return QStringList{QStringLiteral("template.qx"), QStringLiteral("rackopt.qx")} + genericEdsNames();
}

std::map<QString, Keyword> keywordTable(LoadedLink& library, const QString& table)
{
    std::map<QString, Keyword> keywords;
    CAppParamGroup* group = nullptr;
    // A link without a root or a table that is not found gives an empty map, the same result as a
    // table without values.
    if (!library.root || !library.root->GetAt<CAppParamGroup>(table, group) || !group)
        return keywords;
    CAppKeyPosition position = group->GetStartPosition();
    while (position) {
        // The call moves the position on, so it must come before the continue below or the loop
        // would not end.
        CAppParam* entry = group->GetNextPtr(position);
        auto* value = dynamic_cast<CAppParamValue*>(entry);
        if (!value)
            continue;
        keywords[entry->GetKey()] = Keyword{value->GetVariant().ToLong(), entry->GetName()};
    }
    return keywords;
}

LibraryLink::LibraryLink() : m_link(loadLink(QStringLiteral("lib_tcp"))) {}

CAppParamGroup* LibraryLink::group(const QString& path)
{
    CAppParamGroup* found = nullptr;
    if (root())
        root()->GetAt<CAppParamGroup>(path, found);
    return found;
}

ConnectionJudge::ConnectionJudge(CAppParamGroup* triggerAndTransport, CAppParamGroup* connectionParameters)
    : m_transport(triggerAndTransport), m_parameters(connectionParameters)
{
}

bool ConnectionJudge::bitAllowed(CAppParamGroup* limits, int bit) const
{
    // Only the lowest bit of the entry counts: 1 and 3 allow, 0 and 2 refuse.
    quint32 value = 1;
    limits->GetValue(QString::number(bit), value);
    return value % 2 == 1;
}

bool ConnectionJudge::anyAllowed(CAppParamGroup* limits, int first, int last, quint32 word) const
{
    for (int bit = first; bit <= last; ++bit) {
        // One bit that is both set and allowed is enough, even beside refused ones. A range with
        // no bit set fails, as bits 24 to 27 do in 0x00010002.
        if ((word >> bit & 1u) && bitAllowed(limits, bit))
            return true;
    }
    return false;
}

bool ConnectionJudge::fieldAllowed(int first, int last, quint32 word) const
{
    QString allowed;
    m_parameters->GetValue(QStringLiteral("%1 - %2").arg(first).arg(last), allowed);
    // For bits 8 to 10 the mask is 7, so 0x44640405 gives 4. The search below is for a substring,
    // which works because a field of up to three bits is a single digit; a wider one could find 1
    // inside "12".
    const quint32 value = word >> first & ((1u << (last - first + 1)) - 1);
    return !allowed.isEmpty() && allowed.contains(QString::number(value));
}

bool ConnectionJudge::allows(quint32 transport, quint32 parameters) const
{
    QString clientOrServer;
    m_transport->GetValue(QStringLiteral("31"), clientOrServer);
    // The fixed masks demand bit 1 and one of bits 16 and 17 whatever the table allows: 0x04010008
    // fails the first and 0x04040002 the second.
    const bool transportOk = anyAllowed(m_transport, 0, 15, transport) && (transport & 0x2u) &&
                             anyAllowed(m_transport, 16, 23, transport) && (transport & 0x30000u) &&
                             anyAllowed(m_transport, 24, 27, transport) &&
                             clientOrServer.contains(QString::number(transport >> 31));
    if (!transportOk)
        return false;
    // Each of the two lowest bit pairs must be non-zero: a word ending in 404 fails the first
    // test, one ending in 401 the second.
    return (parameters & 0x3u) && (parameters & 0xCu) && fieldAllowed(4, 5, parameters) &&
           fieldAllowed(6, 7, parameters) && fieldAllowed(8, 10, parameters) &&
           fieldAllowed(12, 14, parameters) && anyAllowed(m_parameters, 16, 19, parameters) &&
           anyAllowed(m_parameters, 20, 23, parameters) && anyAllowed(m_parameters, 24, 27, parameters) &&
           anyAllowed(m_parameters, 28, 31, parameters);
}

std::optional<quint32> edsNumber(const QString& text)
{
    // Blanks inside the number are dropped too, so "0x0401 0002" reads as one word.
    QString digits = text.trimmed();
    digits.remove(u' ');
    bool ok = false;
    // Without the prefix the base is fixed at 10, so "010" is ten. A bare "0x", other text or a
    // value beyond 32 bits gives no number.
    const quint32 value = digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                              ? digits.mid(2).toUInt(&ok, 16)
                              : digits.toUInt(&ok, 10);
    return ok ? std::optional<quint32>(value) : std::nullopt;
}

} // namespace korvo::shipped
