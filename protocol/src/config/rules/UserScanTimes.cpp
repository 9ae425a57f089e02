/*
 * Derives the channel's two scan-time figures from its load. UpdateScanTimes looks up the margin
 * and the free CPU for the packet rate, computes the exchange time from the bytes, divides it by
 * the CPU share left above the margin and stores both results. The ini file is consulted again at
 * each update, so no table is kept in memory. A lookup that fails, or one that would lead to a
 * division by zero, stops before anything is stored.
 */
#include "UserScanTimes.h"

#include "UserConfigKeys.h"
#include "UserFieldAccess.h"
#include "UserTreeWalk.h"

#include "BaseDllRules.h"
#include "BaseFolders.h"

#include "PrivateProfile.h"

#include "CAppParamGroup.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

using namespace userkeys;

const QString kValuesSection = QStringLiteral("Values");
const QString kBandMissing = QStringLiteral("NotFound");
constexpr int kNoMargin = -1;
constexpr int kNoCpuFree = -1;
constexpr qsizetype kBandBufferUnits = 50;
constexpr quint32 kBytesPerExchangeUnit = 1000;
constexpr quint32 kMaxExchangeUnits = 51;
constexpr float kPercent = 100.0f;
constexpr float kHalf = 0.5f;

// One number as "%lu" reads it: blanks, an optional '+', digits (a value
// too large for 32 bits stops at the largest). A '-' sign is no number of
// packets.
std::optional<quint32> readNumber(const QString& text, qsizetype& at)
{
    while (at < text.size() && (text.at(at) == u' ' || text.at(at) == u'\t'))
        ++at;
    if (at < text.size() && text.at(at) == u'+')
        ++at;
    // Marks where the digits begin; if at has not moved past it, the text held no number, for
    // instance just "+".
    const qsizetype start = at;
    quint64 value = 0;
    // Capping after each digit keeps value within 32 bits, so the next multiplication by ten
    // cannot overflow the 64-bit variable. "4294967296" therefore reads as 4294967295, and its
    // remaining digits are still consumed.
    for (; at < text.size() && text.at(at) >= u'0' && text.at(at) <= u'9'; ++at)
        value = std::min<quint64>(value * 10 + quint64(text.at(at).unicode() - u'0'),
                                  std::numeric_limits<quint32>::max());
    if (at == start)
        return std::nullopt;
    return quint32(value);
}

// "<low>-<high>" (anything after the second number is not read).
bool readBand(const QString& text, quint32& low, quint32& high)
{
    qsizetype at = 0;
    const std::optional<quint32> first = readNumber(text, at);
    // The '-' must follow the first number directly, while readNumber skips blanks before the
    // second: "100- 200" reads, "100 -200" does not.
    if (!first || at >= text.size() || text.at(at) != u'-')
        return false;
    ++at;
    const std::optional<quint32> second = readNumber(text, at);
    if (!second)
        return false;
    low = *first;
    high = *second;
    return true;
}

} // namespace

QString ScanTimeIniPath()
{
    return JoinFolder(GetIniPath(), QStringLiteral("_Scan.ini"));
}

int ReadScanTimeIni(int& margin, int& cpuFree, quint32 packets)
{
    namespace profile = korvo::profile;
    const QString path = ScanTimeIniPath();
    // -1 doubles as the sign for a missing entry, so a stored margin of -1 also ends the lookup.
    margin = profile::readProfileInt(path, kValuesSection, QStringLiteral("Margin"), kNoMargin);
    if (margin == kNoMargin)
        return 0;
    // Bands are tried from PPS_0 to PPS_19 and the first match wins, so of two overlapping bands
    // the lower index counts. An unreadable band ends the search even if a later one would match.
    for (int band = 0; band < kMaxScanTimeBands; ++band) {
        const QString range = profile::readProfileString(
            path, kValuesSection, QStringLiteral("PPS_%1").arg(band), kBandMissing, kBandBufferUnits);
        quint32 low = 0;
        quint32 high = 0;
        if (range == kBandMissing || !readBand(range, low, high))
            return 0;
        if (low <= packets && packets <= high) {
            cpuFree = profile::readProfileInt(path, kValuesSection, QStringLiteral("CPU_Free_%1").arg(band),
                                              kNoCpuFree);
            return 1;
        }
    }
    return 0;
}

quint32 ModuleExchangeTime(quint32 bytes)
{
    if (bytes == 0)
        return 1;
    // Rounds up without adding to bytes first, which could overflow: 2500 gives 2 + 1 = 3, 51,000
    // gives 51, and 51,001 gives 52, which is over the limit and becomes 0.
    const quint32 units = bytes / kBytesPerExchangeUnit + (bytes % kBytesPerExchangeUnit ? 1 : 0);
    return units > kMaxExchangeUnits ? 0 : units;
}

quint32 MinimumScanTime(quint32 exchangeTime, int margin, int cpuFree)
{
    // A free CPU below the margin wraps round to a large share and so gives
    // a scan time of 0.
    const float share = float(quint32(qint64(cpuFree) - qint64(margin))) / kPercent;
    // cpuFree must differ from margin, which UpdateScanTimes checks before the call. Exchange time
    // 5, free CPU 40 and margin 10 give a share of 0.3, a quotient of about 16.67 and a scan time
    // of 17.
    const float quotient = float(exchangeTime) / share;
    quint32 scanTime = quint32(quotient);
    if (quotient - float(scanTime) > kHalf)
        ++scanTime;
    return scanTime;
}

void UpdateScanTimes(quint32 bytes, quint32 packets)
{
    CAppParamGroup* root = GetUserConfigRoot();
    int margin = kNoMargin;
    int cpuFree = kNoCpuFree;
    if (!ReadScanTimeIni(margin, cpuFree, packets) || cpuFree == margin) {
        UpdateScanTimeFieldsAccess(root, 0);
        return;
    }
    CAppParamGroup* general = ParamAt<CAppParamGroup>(root, kGeneral);
    const quint32 exchangeTime = ModuleExchangeTime(bytes);
    // Each figure is stored just when its parameter exists, so a configuration that has one of the
    // two still gets that one.
    if (ParamAt<CAppParam>(general, kModuleExchangeTime))
        general->SetValue(kModuleExchangeTime, exchangeTime);
    if (ParamAt<CAppParam>(general, kMinimumScanTime))
        general->SetValue(kMinimumScanTime, MinimumScanTime(exchangeTime, margin, cpuFree));
}
