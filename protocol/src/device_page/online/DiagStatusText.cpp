/*
 * Turns the state words and the last CIP status of a diagnostic record into one text put together
 * from numbered strings. BuildDiagStatusText picks the local slave or the connection tables, and
 * each non-zero state word goes through functions that choose a heading and a complement as a
 * Piece, which joined sets behind the two prefixes. Codes without a text of their own mostly fall
 * back to the raw state, general and extended values. Nothing is kept between calls.
 */
#include "DiagStatusText.h"

#include "BaseHostMessages.h"

namespace {

constexpr unsigned kStatusPrefix = 11548;
constexpr unsigned kComplementPrefix = 11549;
constexpr unsigned kStatusValues = 11675;
// Complement of "OK", used when both state words and both statuses are zero.
constexpr unsigned kDataExchanged = 11763;
constexpr unsigned kVendorSpecific = 11737;
constexpr unsigned kReservedByCip = 11696;

// The part of the text that varies; joined adds the prefixes, so neither field may carry one.
struct Piece
{
    QString heading;
    QString complement;
};

QString stringOf(unsigned id)
{
    return ProtocolString(id);
}

QString valuesText(quint16 state, quint8 general, quint16 extended)
{
    return KelFormat(stringOf(kStatusValues), unsigned(state), unsigned(general), unsigned(extended));
}

QString joined(const Piece& piece)
{
    return stringOf(kStatusPrefix) + piece.heading + stringOf(kComplementPrefix) + piece.complement;
}

// The id of a code among pairs (code, id); 0 when none matches.
template <size_t N> unsigned lookup(const quint16 (&pairs)[N][2], quint16 code)
{
    // N is deduced from the array, so a table can grow without a count to update. The first match
    // wins.
    for (const auto& pair : pairs)
        if (pair[0] == code)
            return pair[1];
    // Zero can mean "no match" only as long as no table uses 0 as a text id.
    return 0;
}

// The complement of a text id, or F when the id is 0.
QString complementOf(unsigned id, quint16 state, quint8 general, quint16 extended)
{
    return id != 0 ? stringOf(id) : valuesText(state, general, extended);
}

// In state 0x21 the general status chooses the complement, and 0xFB also looks up the extended
// one. With g 0xFB, e 0xFB07 gives heading 11667 and complement 11671, while e 0xFB02 is not in
// the table and gives the raw values.
Piece localSlavePiece(quint16 state, quint8 g, quint16 e)
{
    const QString f = valuesText(state, g, e);
    switch (state) {
    case 0x21: {
        static const quint16 timeouts[][2] = {
            {0xFB01, 11670}, {0xFB07, 11671}, {0xFB0B, 11672}, {0xFB0C, 11673}, {0xFB0E, 11674}};
        // Preset to the raw values, so a general status that no branch below names still gets a
        // complement.
        QString complement = f;
        if (g == 0x02)
            complement = stringOf(11668);
        else if (g == 0x20)
            complement = stringOf(11669);
        else if (g == 0xFB)
            complement = complementOf(lookup(timeouts, e), state, g, e);
        else if (g == 0xFD)
            complement = KelFormat(stringOf(11676), unsigned(e));
        else if (g == 0xFE)
            complement = KelFormat(stringOf(11677), unsigned(e));
        return {stringOf(11667), complement};
    }
    case 0x35:
        // The state has its own complement only when both statuses are zero; otherwise the raw
        // values keep the error visible.
        return {stringOf(11678), g == 0 && e == 0 ? stringOf(11679) : f};
    case 0x36:
        return {stringOf(11680), g == 0 && e == 0 ? stringOf(11681) : f};
    default:
        return {stringOf(11682), f};
    }
}

// Connection state 0x41: here the general status chooses the heading too.
Piece notConnectedPiece(quint16 state, quint8 g, quint16 e)
{
    const QString f = valuesText(state, g, e);
    switch (g) {
    case 0x01: {
        const unsigned id = ExtendedStatusTextId(e);
        // Text 11737 takes the extended status as an argument, unlike the other texts of this
        // case, so it is formatted. For example, e 0x0400 lies in the vendor range and comes here,
        // while e 0x0103 goes on with text 11697.
        if (id == kVendorSpecific)
            return {stringOf(11693), KelFormat(stringOf(id), unsigned(e))};
        // From 0xFD00 up the id is 0, and complementOf shows the raw values instead.
        return {stringOf(11693), complementOf(id, state, g, e)};
    }
    case 0x09:
        return {stringOf(11742), KelFormat(stringOf(11743), unsigned(e))};
    case 0x0C:
        return {stringOf(11742), KelFormat(stringOf(11744), unsigned(e))};
    case 0x10:
        return {stringOf(11742), KelFormat(stringOf(11745), unsigned(e))};
    case 0xFB: {
        static const quint16 codes[][2] = {{0xFB01, 11747}, {0xFB02, 11748}, {0xFB03, 11749}, {0xFB04, 11750},
                                           {0xFB05, 11751}, {0xFB06, 11752}, {0xFB07, 11753}};
        return {stringOf(11746), complementOf(lookup(codes, e), state, g, e)};
    }
    default:
        return {stringOf(11754), f};
    }
}

// Connection state 0x36. The heading is the same on each path and only the complement varies: g
// 0xFB with e 0xFB09 gives text 11689.
Piece establishedPiece(quint16 state, quint8 g, quint16 e)
{
    static const quint16 codes[][2] = {{0xFB08, 11688}, {0xFB09, 11689}, {0xFB0A, 11690}};
    if (g == 0 && e == 0)
        return {stringOf(11686), stringOf(11687)};
    if (g == 0xFB)
        return {stringOf(11686), complementOf(lookup(codes, e), state, g, e)};
    return {stringOf(11686), valuesText(state, g, e)};
}

Piece connectionPiece(quint16 state, quint8 g, quint16 e)
{
    const QString f = valuesText(state, g, e);
    switch (state) {
    case 0x21:
        // Both codes must match; g 0xFB with another extended status shows the raw values.
        return {stringOf(11684), g == 0xFB && e == 0xFB0B ? stringOf(11685) : f};
    case 0x35:
        return {stringOf(11678), g == 0 && e == 0 ? stringOf(11683) : f};
    case 0x36:
        return establishedPiece(state, g, e);
    case 0x3A:
        return {stringOf(11691), g == 0xFE ? KelFormat(stringOf(11692), unsigned(e)) : f};
    case 0x41:
        return notConnectedPiece(state, g, e);
    case 0x44: {
        static const quint16 codes[][2] = {{1, 11756}, {2, 11757}};
        return {stringOf(11755), g == 0xD0 ? complementOf(lookup(codes, e), state, g, e) : f};
    }
    case 0x46:
        return {stringOf(11758), g == 0xFD ? KelFormat(stringOf(11762), unsigned(e)) : f};
    case 0x4D:
        // The one state whose complement ignores both statuses.
        return {stringOf(11759), stringOf(11761)};
    default:
        return {stringOf(11760), f};
    }
}

// Extended statuses 0x0100 to 0x031F and 0x0810 to 0x0813 that have a
// title of their own.
const quint16 kExtendedTitles[][2] = {
    {0x0100, 11695}, {0x0103, 11697}, {0x0106, 11698}, {0x0107, 11699}, {0x0108, 11700}, {0x0109, 11701},
    {0x0110, 11702}, {0x0111, 11703}, {0x0113, 11704}, {0x0114, 11705}, {0x0115, 11706}, {0x0116, 11707},
    {0x0117, 11708}, {0x0118, 11709}, {0x0119, 11710}, {0x011A, 11711}, {0x011B, 11712}, {0x0203, 11713},
    {0x0204, 11714}, {0x0205, 11715}, {0x0206, 11716}, {0x0207, 11717}, {0x0301, 11718}, {0x0302, 11719},
    {0x0303, 11720}, {0x0304, 11721}, {0x0305, 11722}, {0x0306, 11723}, {0x0311, 11724}, {0x0312, 11725},
    {0x0315, 11726}, {0x0316, 11727}, {0x0317, 11728}, {0x0318, 11729}, {0x0319, 11730}, {0x031A, 11731},
    {0x031B, 11732}, {0x031C, 11733}, {0x031D, 11734}, {0x031E, 11735}, {0x031F, 11736}, {0x0800, 11738},
    {0x0810, 11739}, {0x0811, 11740}, {0x0813, 11741},
};

} // namespace

// The order of the tests matters: the table goes before the vendor range and the reserved
// fallback, so listed codes keep their own title. For example, 0x0103 gives 11697, 0x0102 is in no
// table or range and gives 11696, and 0xFD00 gives 0.
unsigned ExtendedStatusTextId(quint16 e)
{
    if (e <= 0x00FF)
        return 11694;
    if (const unsigned id = lookup(kExtendedTitles, e))
        return id;
    if (e >= 0x0320 && e <= 0x07FF)
        return kVendorSpecific;
    if (e >= 0xFD00)
        return 0;
    return kReservedByCip;
}

void DescribeLocalSlaveStatus(quint16 state, quint8 general, quint16 extended, QString& out)
{
    out = joined(localSlavePiece(state, general, extended));
}

void DescribeConnectionStatus(quint16 state, quint8 general, quint16 extended, QString& out)
{
    out = joined(connectionPiece(state, general, extended));
}

QString BuildDiagStatusText(const DiagRecordBytes& record, bool localSlave)
{
    const quint8 g = DiagGeneralStatus(record);
    const quint16 e = DiagExtendedStatus(record);
    // Both functions share one signature, so the choice is made once and serves both directions.
    const auto describe = localSlave ? DescribeLocalSlaveStatus : DescribeConnectionStatus;
    QString out;
    // The input word goes first because a later call replaces the text; a set output word
    // therefore wins.
    if (const quint16 input = DiagInputStatus(record))
        describe(input, g, e, out);
    if (const quint16 output = DiagOutputStatus(record))
        describe(output, g, e, out);
    if (!out.isEmpty())
        return out;
    // Neither state word is set here, so a leftover CIP status is shown with 0 as its state.
    if (g != 0 || e != 0)
        return joined({QStringLiteral("Bad Status"), valuesText(0, g, e)});
    return joined({QStringLiteral("OK"), stringOf(kDataExchanged)});
}
