// The full item implementation: the listing "item configuration.lst" of the
// devices' input and output images and of every item, UTF-16 without a
// byte-order mark.

#include "CUseTag.h"

#include "ConsoleStrings.h"
#include "ItemHost.h"
#include "ItemTexts.h"
#include "ItemTypes.h"
#include "MessageBoxes.h"

#include "CAppFormat.h"
#include "TextCodec.h"

#include <QSaveFile>

#include <ctime>

namespace {

// Devices are listed for the numbers 0 to 255; a device with a number outside that range does not
// appear.
constexpr int kLastListedDevice = 255;
// A module name is cut to 43 characters and padded to 44, so at least one space separates it from
// the offset column.
constexpr int kListedNameMost = 43;
constexpr int kListedNameWidth = 44;
constexpr size_t kDateCapacity = 128;

// The frame is 65 characters wide with its corners; header rows match it with 63 characters
// between two bars.
const QString kFrame = QStringLiteral("+") + QString(63, u'-') + QStringLiteral("+\r\n");
const QString kDeviceLine = QString(64, u'-');
const QString kModuleLine = QStringLiteral("\r\n       ") + QString(57, u'-');
const QString kTotalLine = QString(65, u'=') + QStringLiteral("\r\n");

// The local time in the C library's form of the locale ("%c"); empty when
// it does not fit.
QString localeDate(const QDateTime& time)
{
    std::tm parts{};
    // The C structure counts years from 1900, and months and days of the year from 0, whereas Qt
    // counts the latter two from 1.
    parts.tm_year = time.date().year() - 1900;
    parts.tm_mon = time.date().month() - 1;
    parts.tm_mday = time.date().day();
    parts.tm_hour = time.time().hour();
    parts.tm_min = time.time().minute();
    parts.tm_sec = time.time().second();
    // Qt numbers Monday 1 to Sunday 7, the C structure Sunday 0 to Saturday 6; the remainder turns
    // 7 into 0 and leaves the rest.
    parts.tm_wday = time.date().dayOfWeek() % 7;
    parts.tm_yday = time.date().dayOfYear() - 1;
    // A negative value says that it is not known whether daylight saving time applies.
    parts.tm_isdst = -1;
    char text[kDateCapacity];
    // The result is 0 when the text does not fit, and the buffer's content is then undefined.
    // Passing the length on makes that case an empty string.
    const size_t length = std::strftime(text, sizeof text, "%c", &parts);
    return QString::fromLocal8Bit(text, qsizetype(length));
}

// Rounds up to whole bytes: 8 bits take 1 byte, 9 bits take 2. Zero and negative sizes take none.
int bytesOf(qint32 bits)
{
    return bits <= 0 ? 0 : (bits + 7) / 8;
}

// The descriptor is packed: its values are copied out before a format
// takes them by reference.
QString limitText(const st_tag& item, ITEM_VALUE value)
{
    // The data type decides first and the format second: a real is printed as such whatever its
    // format, and only other types are split into signed and unsigned.
    if (item.dwDataType == kItemReal)
        return KelFormat(QStringLiteral("%g"), double(value.fValue));
    if (IsSignedFormat(item.desc.Props().dwFormat))
        return KelFormat(QStringLiteral("%d"), qint32(value.lValue));
    return KelFormat(QStringLiteral("%u"), quint32(value.dwValue));
}

// Writes nothing unless a format other than the default is set. For items that are not bits the
// text continues the DEADBAND line, which appendItem leaves without a line break.
void appendItemValues(QString& out, const st_tag& item)
{
    const ST_ITEM_PROPS& props = item.desc.Props();
    if (!(props.dwFlags & kItemFormatSet) || props.dwFormat == kFormatDefault)
        return;
    const bool real = item.dwDataType == kItemReal;
    if (props.dwFlags & kItemLowerSet)
        out += QStringLiteral("      MIN. = ") + limitText(item, props.lower);
    if (props.dwFlags & kItemUpperSet)
        out += QStringLiteral("   MAX. = ") + limitText(item, props.upper);
    if (props.dwFlags & kItemScalingSet)
        out += QStringLiteral("   SCALING COEFFICIENT = ") +
               (real ? KelFormat(QStringLiteral("%g"), double(props.scaling.fValue))
                     : KelFormat(QStringLiteral("%d"), qint32(props.scaling.lValue)));
    // The constant comes last and ends the line itself. Without it the line stays open until the
    // next block, which begins with its own line break.
    if (props.dwFlags & kItemConstantSet)
        out += real ? KelFormat(QStringLiteral("   CONSTANT = %g\r\n"), double(props.constant.fValue))
                    : KelFormat(QStringLiteral("   CONSTANT = %d\r\n"), qint32(props.constant.lValue));
}

void appendItem(QString& out, const st_tag& item)
{
    out += KelFormat(QStringLiteral("\r\n    <ITEM NAME = %s >\r\n"), item.strName);
    out += KelFormat(QStringLiteral("      SYNTAX          = %s\r\n"), item.strSyntax);
    const quint32 place = item.desc.dwPlace;
    // A bit item's place counts bits, so it is split: place 13 is byte 1, bit 5. For other types
    // the place is already a byte offset and is written as it stands.
    if (item.dwDataType == kItemBit) {
        out += KelFormat(QStringLiteral("      OFFSET / MODULE = %u\r\n"), place / 8);
        out += KelFormat(QStringLiteral("      BIT IN THE BYTE = %u\r\n"), place % 8);
    } else {
        out += KelFormat(QStringLiteral("      OFFSET / MODULE = %u\r\n"), place);
    }
    out += KelFormat(QStringLiteral("      DATA TYPE       = %s\r\n"), ItemDataTypeText(item));
    const ST_ITEM_PROPS& props = item.desc.Props();
    if (item.dwDataType != kItemBit) {
        // An item without a set format is listed with the default one, so its stored format number
        // is not shown.
        const quint32 format = (props.dwFlags & kItemFormatSet) ? props.dwFormat : quint32(kFormatDefault);
        out += KelFormat(QStringLiteral("      FORMAT          = %s\r\n"), FormatName(format));
        out += KelFormat(QStringLiteral("      DEADBAND        = %.*g"), 6, double(props.fDeadband));
    }
    appendItemValues(out, item);
}

} // namespace

void CUseTag::WriteListingHeader(QString& out) const
{
    const QString blank = QStringLiteral("|") + QString(63, u' ') + QStringLiteral("|\r\n");
    out += kFrame + blank;
    out += QStringLiteral("| Item configuration listing                                    |\r\n");
    out += blank + kFrame;
    out += QStringLiteral("| COMPANY = Halvorn Industries, a Division of Zintrel\r\n");
    out += KelFormat(QStringLiteral("| DATE    = %s\r\n"), localeDate(m_host.ItemListingTime()));
    out += KelFormat(QStringLiteral("| VERSION = %s SERVICE PACK = %d\r\n"), m_host.ItemVersionText(),
                     m_host.ItemServicePack());
    out += kFrame;
}

// Adds nothing without a tree, not even the totals. Each device gets a heading from the tree
// labels, then its input and output modules with offset and size in bytes.
void CUseTag::WriteListingImage(QString& out) const
{
    if (!m_pTree)
        return;
    int totalInput = 0;
    int totalOutput = 0;
    // Going through the numbers outside and the devices inside lists them by ascending number;
    // devices sharing a number follow each other in the map's order.
    for (int number = 0; number <= kLastListedDevice; ++number)
        for (const auto& device : m_devices.Devices()) {
            if (device->nEquip != number)
                continue;
            out += QStringLiteral("\r\n") + kDeviceLine + QStringLiteral("\r\n") +
                   (m_treeText ? m_treeText(device->hDevice) : QString());
            int input = 0;
            int output = 0;
            // The rows are collected apart because the heading above them shows the direction's
            // total, which is known only after the last module.
            QString inputRows;
            QString outputRows;
            for (const auto& module : device->modules) {
                const QString name = QStringLiteral("\r\n       ") +
                                     module->strName.left(kListedNameMost).leftJustified(kListedNameWidth);
                if (module->nInputSize > 0) {
                    inputRows +=
                        name + KelFormat(QStringLiteral("%3d    %3d"), input, bytesOf(module->nInputSize));
                    // The running sum is the next module's offset. Inputs of 12 and 16 bits are
                    // listed at offsets 0 and 2 with 2 bytes each, 4 in total. A module without
                    // inputs gets no row and does not move the offset.
                    input += bytesOf(module->nInputSize);
                }
                if (module->nOutputSize > 0) {
                    outputRows +=
                        name + KelFormat(QStringLiteral("%3d    %3d"), output, bytesOf(module->nOutputSize));
                    output += bytesOf(module->nOutputSize);
                }
            }
            out += kModuleLine + QStringLiteral("\r\n");
            if (input > 0)
                out += KelFormat(
                           QStringLiteral("       Input  =  %3d byte(s)                      Offset  Size"),
                           input) +
                       kModuleLine + inputRows;
            out += kModuleLine + QStringLiteral("\r\n");
            if (output > 0)
                out += KelFormat(QStringLiteral(
                                     "\r\n       Output =  %3d byte(s)                      Offset  Size"),
                                 output) +
                       kModuleLine + outputRows;
            out += QStringLiteral("\r\n");
            // These sums run over all listed devices and feed the closing totals, while input and
            // output start at 0 for each device.
            totalInput += input;
            totalOutput += output;
        }
    out += QStringLiteral("\r\n") + kDeviceLine + QStringLiteral("\r\n\r\n") + kTotalLine;
    out += KelFormat(QStringLiteral("Total Input         = %d  Byte(s)\r\n"), totalInput);
    out += KelFormat(QStringLiteral("Total Output        = %d  Byte(s)\r\n"), totalOutput);
    out += kTotalLine;
}

// Needs no tree, so the items are listed even when WriteListingImage adds nothing. The order of
// devices is the same as there.
void CUseTag::WriteListingItems(QString& out) const
{
    for (int number = 0; number <= kLastListedDevice; ++number)
        for (const auto& device : m_devices.Devices()) {
            if (device->nEquip != number)
                continue;
            out += KelFormat(QStringLiteral("\r\n  <Equipment %d >\r\n"), number);
            out += KelFormat(QStringLiteral("    TOPIC NAME     = %s\r\n"), device->strName);
            out += KelFormat(QStringLiteral("    REFRESH PERIOD = %d\r\n"), device->nRefreshPeriod);
            for (const auto& module : device->modules)
                for (const auto& item : module->items)
                    appendItem(out, *item);
        }
}

QString CUseTag::ListingText() const
{
    QString out;
    WriteListingHeader(out);
    WriteListingImage(out);
    WriteListingItems(out);
    return out;
}

void CUseTag::WriteListing()
{
    const QString text = ListingText();
    // The size counts UTF-16 units, not bytes; the encoder's result is what the file receives. The
    // view points into `text`, which has to live until the conversion is done.
    const std::string bytes = korvo::textcodec::utf16LittleEndian(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed write
    // leaves an earlier listing untouched.
    QSaveFile file(m_host.ItemConfigDir() + QStringLiteral("/item configuration.lst"));
    // The steps stop at the first failure: a short write counts as one and keeps commit from
    // running. Whichever step fails, the user sees the same message.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size()) &&
                         file.commit();
    if (!written)
        m_host.ShowItemMessage(ConsoleString(kListingErrorText), mb::kOk | mb::kIconError);
}
