// The attribute texts of a Connection element: bytes as hexadecimal text,
// the options of each direction, trigger and transport, the RPIs and the
// character references of the names.

#include "CWriteXML.h"

#include "CWriteXMLSteps.h"

#include "UserParamConnection.h"
#include "UserValueServices.h"

#include "BaseHostMessages.h"

#include "CAppParamArray.h"
#include "CAppParamGroup.h"

#include <cmath>

namespace {

// Produces the attribute texts and numbers that fill a Connection element. Options are looked up
// in small value-to-text tables, with a default when the display group lacks the key; RPIs are
// converted from float milliseconds to whole microseconds; byte arrays become spaced hexadecimal.
// The option getters build up one text per direction, and GetSizeType has to come first because it
// replaces the text while the others append.
constexpr unsigned kUnsupportedSizeTypeText = 11596;
constexpr float kRpiMicrosecondsPerMillisecond = 1000.0f;
constexpr double kLargestRpi = 4294967295.0;

struct ConnectionOptionText
{
    quint32 value;
    const char* text;
};

constexpr ConnectionOptionText kSizeTypes[] = {{1, "fixedSize=\"1\" "}, {2, "variableSize=\"1\" "}};
constexpr ConnectionOptionText kConnectionTypes[] = {{1, "connectionTypeNULL = \"1\" "},
                                                     {2, "connectionTypeMulticast = \"1\" "},
                                                     {4, "connectionTypePoint2Point = \"1\" "}};
constexpr ConnectionOptionText kPriorities[] = {{1, "priorityLow = \"1\" "},
                                                {2, "priorityHigh = \"1\" "},
                                                {4, "priorityScheduled = \"1\" "},
                                                {8, "priorityUrgent = \"1\" "}};
constexpr ConnectionOptionText kTriggers[] = {{1, "Cyclic"}, {2, "ChangeOfState"}, {4, "Application"}};
constexpr ConnectionOptionText kTransports[] = {
    {1, "ListenOnly"}, {2, "InputOnly"}, {4, "ExclusiveOwner"}, {8, "RedundantOwner"}};

// Matches one value exactly, not as a bit mask: 3 finds nothing and gives an empty text.
template <size_t N> QString TextOf(const ConnectionOptionText (&table)[N], quint32 value)
{
    for (const ConnectionOptionText& option : table) {
        if (option.value == value)
            return QString::fromLatin1(option.text);
    }
    return QString();
}

quint32 OptionValueOr(CAppParamGroup* displayed, const QString& key, quint32 missing)
{
    quint32 value = missing;
    if (!displayed || !displayed->GetValue(key, value))
        value = missing;
    return value;
}

// Milliseconds as whole microseconds: below 0 (or not a number) gives 0,
// beyond 32 bits the largest RPI.
quint32 MicrosecondsOf(float milliseconds)
{
    const float microseconds = milliseconds * kRpiMicrosecondsPerMillisecond;
    // Written as a negated comparison so that NaN, for which the inner test is false, ends up here
    // as well.
    if (!(microseconds > 0.0f))
        return 0;
    // Converting a float beyond the range of the target is undefined in C++, so this must precede
    // the cast. The largest float that gets past it is 4294967040.
    if (double(microseconds) >= kLargestRpi)
        return 0xFFFFFFFFu;
    // The fraction is cut off: 2.5 ms gives 2500, 0.0005 ms gives 0.
    return static_cast<quint32>(microseconds);
}

bool KeepsCharacter(char16_t code)
{
    // XML 1.0 allows no other characters below 0x20, not even as references, so they are dropped.
    return code >= 0x20 || code == u'\t' || code == u'\n' || code == u'\r';
}

bool NeedsReference(char16_t code)
{
    // Covers the ASCII punctuation on both sides of the digits, which includes the ampersand, both
    // quotes and the angle brackets.
    return (code >= 0x21 && code <= 0x2F) || (code >= 0x3A && code <= 0x3F);
}

} // namespace

int CWriteXML::GetData(CAppParamGroup* group, const QString& key, QString& text, quint32& size)
{
    return RunStep("GetData", [&] {
        size = 0;
        CAppParamArray* array = nullptr;
        if (!group || !group->GetAt<CAppParamArray>(key, array) || !array)
            return 0;
        QByteArray bytes;
        array->GetData(bytes);
        BytesToHex(bytes, text, size);
        return 1;
    });
}

void CWriteXML::BytesToHex(const QByteArray& bytes, QString& text, quint32& count)
{
    text.clear();
    text.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        if (!text.isEmpty())
            text += u' ';
        // The cast to quint8 keeps bytes from 0x80 up from turning negative; the bytes 0x0A and
        // 0xFF give "0A FF".
        text += QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    count = quint32(bytes.size());
}

void CWriteXML::GetSizeType(CAppParamGroup* displayed, const QString& key, QString& text)
{
    const quint32 type = OptionValueOr(displayed, key, 1);
    text = TextOf(kSizeTypes, type);
    if (text.isEmpty())
        SendHostMessage(
            KelFormat(ProtocolString(kUnsupportedSizeTypeText), displayed ? displayed->GetName() : QString()),
            0);
}

void CWriteXML::GetConnectionType(CAppParamGroup* displayed, const QString& key, QString& text)
{
    // The value 4, point to point, stands in when the key is missing; an unknown value adds
    // nothing and is not reported.
    text += TextOf(kConnectionTypes, OptionValueOr(displayed, key, 4));
}

void CWriteXML::GetPriority(CAppParamGroup* displayed, const QString& key, QString& text)
{
    text += TextOf(kPriorities, OptionValueOr(displayed, key, 4));
}

void CWriteXML::GetTriggerAndTransport(quint32& server, quint8& transportClass, QString& trigger,
                                       QString& transport, quint32 mask, CAppParamGroup* displayed)
{
    transportClass = 0;
    for (quint8 bit = 0; bit < 16; ++bit) {
        if (mask & (1u << bit)) {
            transportClass = bit;
            break;
        }
    }
    // Bit 1 wins over a lower bit 0: a mask of 0x84000003 first yields class 0, then 1, with
    // server 1 and ExclusiveOwner from bits 24 to 27.
    if (mask & 0x2u)
        transportClass = 1;
    trigger = TextOf(kTriggers, OptionValueOr(displayed, QStringLiteral("GEN_INPUT_TRIGGER"), 1));
    server = mask >> 31;
    transport = TextOf(kTransports, (mask >> 24) & 0xFu);
}

int CWriteXML::GetRpi(quint32& rpi, CAppParamGroup* displayed, CUserParamConnection* connection,
                      const QString& key, int family)
{
    float milliseconds = 0.0f;
    if (!FindFloatValue(displayed, key, milliseconds))
        return 0;
    // The value has to exist even for a rack module of family 1, whose RPI is then set to 0.
    rpi = connection && connection->GetIOType() == CUserParamConnection::kRackModuleConnection && family == 1
              ? 0
              : MicrosecondsOf(milliseconds);
    return 1;
}

// Takes the RPI from the first rack adapter connection displayed for the current device. A key
// missing there gives 0 with success; a return of 0 means that no such connection was found.
int CWriteXML::GetAdapterRpi(quint32& rpi, const QString& key)
{
    CAppParamGroup* displays = nullptr;
    if (!m_pCurrentDevice ||
        !m_pCurrentDevice->GetAt<CAppParamGroup>(QStringLiteral("DISPLAYGRP_CONN"), displays) || !displays)
        return 0;
    for (CAppKeyPosition position = displays->GetStartPosition(); position;) {
        CAppParam* child = displays->GetNextPtr(position);
        CAppParamGroup* displayed = child ? child->GetGroup() : nullptr;
        quint8 type = 0;
        if (!displayed || !displayed->GetValue(QStringLiteral("CONNTYPE"), type) ||
            type != CUserParamConnection::kRackAdapterConnection)
            continue;
        float milliseconds = 0.0f;
        rpi = FindFloatValue(displayed, key, milliseconds) ? MicrosecondsOf(milliseconds) : 0;
        return 1;
    }
    return 0;
}

// Must run once per text: an ampersand becomes a reference to character 38, and a second pass
// would encode the punctuation of that reference again.
void CWriteXML::EncodeCharRefs(QString& text)
{
    if (text.isEmpty())
        return;
    QString encoded;
    encoded.reserve(text.size());
    for (const QChar character : std::as_const(text)) {
        const char16_t code = character.unicode();
        if (!KeepsCharacter(code))
            continue;
        if (NeedsReference(code))
            encoded += QStringLiteral("&#%1;").arg(unsigned(code));
        else
            encoded += character;
    }
    text = encoded;
}
