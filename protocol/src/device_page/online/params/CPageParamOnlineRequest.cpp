// The online parameter page's requests: the request path from a path
// text, the bytes Set_Attribute_Single sends for a value, the value a
// Get_Attribute_Single reply holds, the comparison of two values, and the
// explicit request itself, straight to the device or through an
// Unconnected Send to a module's slot.

#include "CPageParamOnline.h"
#include "ParamOnlineLevels.h"

#include "BaseDiagServices.h"
#include "BaseHostMessages.h"
#include "EipUnconnectedSend.h"
#include "TextCodec.h"
#include "UserParamHelpers.h"
#include "UserParamPath.h"
#include "UserParamString.h"
#include "UserServices.h"
#include "UserStatusTexts.h"
#include "UserVariantTools.h"

#include "CAppParam.h"
#include "CAppTools.h"

#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"

#include <QThread>

#include <array>
#include <cstring>

using namespace paramonline;

namespace {

constexpr unsigned kCommunicationText = 11533;
constexpr unsigned kNetworkErrorText = 11168;
constexpr unsigned kSetActionText = 11535;

// The logical segments the path is built of, in order, with their type
// in bits 2 to 4 of the segment byte.
constexpr quint8 kLogicalSegment = 0x20;
constexpr quint8 kClassType = 0;
constexpr quint8 kInstanceType = 1;
constexpr quint8 kAttributeType = 4;
constexpr int kLongestPathWords = 255;
// The Unconnected Send to the connection manager (class 6, instance 1)
// and the backplane port of the route.
constexpr quint8 kUnconnectedSend = 0x52;
constexpr std::array<quint8, 4> kConnectionManagerPath = {0x20, 0x06, 0x24, 0x01};
constexpr quint8 kBackplanePort = 1;
// A string reply's length field, and the reply's own room.
constexpr int kStringLengthBytes = 2;

// Copied also covers a segment that is absent because the text has ended. Refused makes
// ParseCipPathText fall back to the raw bytes, and Truncated makes it give up with 0.
enum class SegmentCopy { Copied, Refused, Truncated };

// One logical segment of the type at the reading position, copied with the
// pad byte of its 16- and 32-bit forms; an exhausted text has the segment
// absent.
SegmentCopy CopyLogicalSegment(const QByteArray& parsed, qsizetype& at, quint8 type, QByteArray& path)
{
    if (at >= parsed.size())
        return SegmentCopy::Copied;
    const auto segment = static_cast<quint8>(parsed.at(at));
    // The top three bits must read 001 and bits 2 to 4 must hold the wanted type. The byte 0x30
    // passes as an attribute: masked with 0xE0 it gives 0x20, and shifted down by 2 and masked
    // with 7 it gives 4.
    if ((segment & 0xE0) != kLogicalSegment || ((segment >> 2) & 0x07) != type)
        return SegmentCopy::Refused;
    static constexpr int kValueBytes[] = {1, 2, 4, 0};
    const int format = segment & 0x03;
    const int count = kValueBytes[format];
    if (count == 0)
        return SegmentCopy::Refused;
    if (at + 1 + count > parsed.size())
        return SegmentCopy::Truncated;
    path.append(static_cast<char>(segment));
    // The pad byte keeps the path on 16-bit words: 25 01 02 becomes 25 00 01 02, while the 8-bit
    // form 24 01 already fills one word and stays as it is.
    if (format != 0)
        path.append('\0');
    path.append(parsed.mid(at + 1, count));
    at += 1 + count;
    return SegmentCopy::Copied;
}

// The order class, instance, attribute is fixed, but a path may end early: 20 04 24 01 gives two
// segments, and the attribute counts as copied with nothing added. In 20 04 30 03 the attribute
// stands where the instance belongs, so the path is refused.
SegmentCopy BuildLogicalPath(const QByteArray& parsed, QByteArray& path)
{
    qsizetype at = 0;
    for (quint8 type : {kClassType, kInstanceType, kAttributeType}) {
        const SegmentCopy copy = CopyLogicalSegment(parsed, at, type, path);
        if (copy != SegmentCopy::Copied)
            return copy;
    }
    return SegmentCopy::Copied;
}

// The lowest bytes of a number, least significant first.
void appendLittleEndian(QByteArray& data, quint32 value, int count)
{
    // Each round takes the next higher byte, so 0x1234 with a count of 2 gives 34 12. The count
    // must not pass 4, as shifting a 32-bit value by 32 is undefined.
    for (int index = 0; index < count; ++index)
        data.append(static_cast<char>((value >> (8 * index)) & 0xFF));
}

// The parameter's data size wins when it lies between 1 and the width: size 2 with width 4 gives
// 2, while sizes 0 and 8 both give 4.
int byteCount(quint32 dataSize, int width)
{
    // A data size wider than the value's type has no layout of its own:
    // the type's own bytes are sent.
    return dataSize == 0 || dataSize > quint32(width) ? width : int(dataSize);
}

QString stringOfReply(const quint8* reply, quint16 replySize, quint32 maxLength)
{
    if (replySize < kStringLengthBytes)
        return {};
    // The field is little-endian, so 05 00 means five bytes of text. A length of 530 or more, or
    // one above the parameter's maximum, gives an empty string.
    const quint16 length = static_cast<quint16>(reply[0] | reply[1] << 8);
    if (length >= CPageParamOnline::kReplyRoom || length > maxLength)
        return {};
    // Up to the terminating zero, never past the length field's count nor
    // the reply's own bytes.
    const int available = std::min<int>(length, replySize - kStringLengthBytes);
    const char* text = reinterpret_cast<const char*>(reply + kStringLengthBytes);
    // A length field of 10 in a reply of 8 bytes leaves 6 bytes to look through, and an earlier
    // zero among them ends the text sooner.
    const int size = int(::strnlen(text, size_t(available)));
    return QString::fromStdU16String(korvo::textcodec::decode(std::string_view(text, size_t(size))));
}

void reportNotSupported(CAppParam* param)
{
    OutputParamMessage(KelFormat(ProtocolString(kNotSupportedText), param ? param->GetName() : QString()),
                       kErrorLevel, param);
}

} // namespace

quint8 CPageParamOnline::ParseCipPathText(const QByteArray& text, QByteArray& path)
{
    path.clear();
    QByteArray parsed;
    ParseHexBytes(text, parsed);
    if (parsed.isEmpty())
        return 0;
    const SegmentCopy copy = BuildLogicalPath(parsed, path);
    if (copy == SegmentCopy::Truncated) {
        path.clear();
        return 0;
    }
    // The partly built path is replaced as a whole, so the raw bytes are not mixed with segments
    // that were already padded.
    if (copy == SegmentCopy::Refused)
        path = parsed;
    // Rounded up because the closing zero byte is added only below: 5 raw bytes count as 3 words.
    // Copied segments take 2, 4 or 6 bytes, so only raw bytes can be odd. The limit is tested
    // before the cast, which would turn 256 words into 0.
    const qsizetype words = (path.size() + 1) / 2;
    if (words > kLongestPathWords) {
        path.clear();
        return 0;
    }
    // The request carries whole words: an odd path ends with a zero byte.
    if (path.size() % 2 != 0)
        path.append('\0');
    return static_cast<quint8>(words);
}

bool CPageParamOnline::EncodeParamValue(CAppParam* param, const CAppVariant& value, QByteArray& data)
{
    data.clear();
    const quint32 dataSize = GetParamDataSize(param);
    switch (GetParamVarType(param)) {
    case CAppVariant::VT_I1:
    case CAppVariant::VT_I2:
    case CAppVariant::VT_I4:
        // The signed value goes out as its two's complement pattern and loses only upper bytes: -2
        // is 0xFFFFFFFE, and a data size of 2 sends FE FF.
        appendLittleEndian(data, static_cast<quint32>(VariantToInt32(value)), byteCount(dataSize, 4));
        return true;
    case CAppVariant::VT_UI1:
        appendLittleEndian(data, VariantToUInt32(value) & 0xFF, byteCount(dataSize, 1));
        return true;
    case CAppVariant::VT_UI2:
        appendLittleEndian(data, VariantToUInt32(value) & 0xFFFF, byteCount(dataSize, 2));
        return true;
    case CAppVariant::VT_UI4:
        appendLittleEndian(data, VariantToUInt32(value), byteCount(dataSize, 4));
        return true;
    case CAppVariant::VT_R4: {
        const float real = VariantToFloat(value);
        quint32 bits = 0;
        // The bit pattern of the float is sent, not a converted number: 1.0 is 0x3F800000 and goes
        // out as 00 00 80 3F. The data size plays no part here.
        std::memcpy(&bits, &real, sizeof bits);
        appendLittleEndian(data, bits, 4);
        return true;
    }
    case CAppVariant::VT_BSTR: {
        // The length, then that many bytes: a text shorter than its data
        // size is followed by zeros, and none longer than the request's room
        // is sent.
        if (dataSize > quint32(kRequestDataRoom - kStringLengthBytes))
            return false;
        const std::string text = korvo::textcodec::encode(
            (value.GetType() == CAppVariant::VT_BSTR ? value.RawText() : value.ToString()).toStdU16String());
        // The length field holds the parameter's data size, not the length of the text: a two-byte
        // text with data size 4 goes out as 04 00, the two bytes and two zeros. A text longer than
        // the data size is cut by the copy below.
        appendLittleEndian(data, dataSize, 2);
        QByteArray bytes(int(dataSize), '\0');
        std::memcpy(bytes.data(), text.data(), std::min<size_t>(text.size(), dataSize));
        data.append(bytes);
        return true;
    }
    default:
        return false;
    }
}

// The tool value's type picks the reading of a number, so both sides of the later comparison have
// the same type. A path fills deviceBytes, the other kinds fill deviceValue. The buffer must be
// kReplyRoom bytes long whatever replySize says, because four bytes are read from it even for a
// one-byte reply.
bool CPageParamOnline::DecodeDeviceValue(CAppParam* param, const CAppVariant& toolValue, const quint8* reply,
                                         quint16 replySize, CAppVariant& deviceValue, QByteArray& deviceBytes)
{
    if (dynamic_cast<CUserParamPath*>(param)) {
        deviceBytes = QByteArray(reinterpret_cast<const char*>(reply), replySize);
        return true;
    }
    if (auto* text = dynamic_cast<CUserParamString*>(param)) {
        deviceValue = CAppVariant(stringOfReply(reply, replySize, text->GetMaxSizeString()));
        return true;
    }
    // The reply buffer is zeroed before each request: a short reply reads
    // zero-extended.
    korvo::wire::ByteReader in(reply, kReplyRoom);
    const quint32 raw = in.u32le();
    switch (toolValue.GetType()) {
    case CAppVariant::VT_I1:
        deviceValue = CAppVariant(static_cast<qint8>(static_cast<qint32>(raw)));
        return true;
    case CAppVariant::VT_I2:
        // The casts keep the low bytes and bring back the sign: a reply of FE FF reads as
        // 0x0000FFFE and becomes -2.
        deviceValue = CAppVariant(static_cast<qint16>(static_cast<qint32>(raw)));
        return true;
    case CAppVariant::VT_I4:
        deviceValue = CAppVariant(static_cast<qint32>(raw));
        return true;
    case CAppVariant::VT_UI1:
        deviceValue = CAppVariant(static_cast<quint8>(raw));
        return true;
    case CAppVariant::VT_UI2:
        deviceValue = CAppVariant(static_cast<quint16>(raw));
        return true;
    case CAppVariant::VT_UI4:
        deviceValue = CAppVariant(raw);
        return true;
    case CAppVariant::VT_R4: {
        float real = 0;
        std::memcpy(&real, &raw, sizeof real);
        deviceValue = CAppVariant(real);
        return true;
    }
    case CAppVariant::VT_BSTR: {
        const int size =
            int(::strnlen(reinterpret_cast<const char*>(reply), std::min<size_t>(replySize, kReplyRoom)));
        deviceValue = CAppVariant(QString::fromStdU16String(
            korvo::textcodec::decode(std::string_view(reinterpret_cast<const char*>(reply), size_t(size)))));
        return true;
    }
    default:
        return false;
    }
}

bool CPageParamOnline::IsValueDifferent(CAppVariant deviceValue, CAppVariant toolValue)
{
    // Both arguments are copies, so converting one leaves the caller's entry as it was. Only a
    // text set against another type is converted, and it is converted to that other type.
    try {
        if (deviceValue.GetType() != toolValue.GetType()) {
            if (deviceValue.GetType() == CAppVariant::VT_BSTR)
                deviceValue.ChangeTypeThrow(static_cast<quint16>(toolValue.GetType()));
            else if (toolValue.GetType() == CAppVariant::VT_BSTR)
                toolValue.ChangeTypeThrow(static_cast<quint16>(deviceValue.GetType()));
        }
    } catch (...) {
        return true;
    }
    switch (deviceValue.GetType()) {
    case CAppVariant::VT_I1:
    case CAppVariant::VT_I2:
    case CAppVariant::VT_I4:
        return VariantToInt32(deviceValue) != VariantToInt32(toolValue);
    case CAppVariant::VT_R4:
    case CAppVariant::VT_R8:
        return deviceValue.ToDouble() != toolValue.ToDouble();
    case CAppVariant::VT_UI1:
    case CAppVariant::VT_UI2:
    case CAppVariant::VT_UI4:
        return VariantToUInt32(deviceValue) != VariantToUInt32(toolValue);
    default:
        return false;
    }
}

// On entry replySize is the room behind reply, on success the count of data bytes. Reads and
// writes both end here, and a failure has been reported before 0 is returned, so callers add no
// message of their own.
int CPageParamOnline::SendParamRequest(const QString& pathText, quint32 ip, CAppParam* param,
                                       unsigned actionTextId, quint8 service, quint16& replySize,
                                       quint8* reply, quint16 dataSize, const quint8* requestData)
{
    try {
        QByteArray path;
        const quint8 words = ParseCipPathText(
            QByteArray::fromStdString(korvo::textcodec::encode(pathText.toStdU16String())), path);
        if (words == 0) {
            // No request path can be made of the text: nothing is sent.
            reportNotSupported(param);
            return 0;
        }
        EipExpMsgRequest request;
        request.service = service;
        request.pathSize = words;
        // The request only points into path, so path has to outlive the send.
        request.path = reinterpret_cast<const quint8*>(path.constData());
        EipExpMsgRequest route;
        route.service = kUnconnectedSend;
        route.pathSize = static_cast<quint8>(kConnectionManagerPath.size() / 2);
        route.path = kConnectionManagerPath.data();
        quint8 slot = 0;
        const bool routed = routeOfNode(slot);
        // The route is two bytes, port and then slot, so slot 3 gives 01 03. For a node without a
        // route the array is still passed, but with a null route request and a 0 in place of the
        // 1.
        const std::array<quint8, 2> routePath = {kBackplanePort, slot};
        const quint8 none = 0;
        quint16 length = replySize;
        quint32 status = 0;
        quint32 extended = 0;
        quint32 general = 0;
        std::array<quint8, 4> additional{};
        const int done =
            EIP_EMUnconnectedSend(ip, &request, routed ? &route : nullptr, kTimeoutMs, routed ? 1 : 0,
                                  routePath.data(), requestData ? requestData : &none, dataSize, reply,
                                  &length, &status, &extended, &general, additional.data());
        // A length of 6 leaves 2 data bytes. A length under 4 gives 0, as the subtraction would
        // otherwise wrap to a huge 16-bit size.
        if (done) {
            // The send counts the reply's four header bytes.
            replySize = length >= 4 ? static_cast<quint16>(length - 4) : 0;
            return 1;
        }
        replySize = 0;
        QString statusText;
        // A non-zero driver status supplies the text; the CIP general status does so only when the
        // driver status is 0. The message carries both numbers in either case.
        if (status != 0)
            GetDriverStatusText(status, statusText);
        else
            GetCipStatusText(general, statusText);
        korvo::wire::ByteReader in(additional.data(), additional.size());
        const quint32 deviceExtended = in.u32le();
        OutputParamMessage(KelFormat(ProtocolString(kCommunicationText), param ? param->GetKey() : QString(),
                                     param ? param->GetName() : QString(), ProtocolString(actionTextId),
                                     statusText, qint32(status), qint32(extended), qint32(general),
                                     qint32(deviceExtended)),
                           kErrorLevel, param);
        return 0;
    } catch (...) {
        CAppTools::MessageBoxW(ProtocolString(kNetworkErrorText), kBoxOk);
        return 0;
    }
}

int CPageParamOnline::WriteParamValue(quint32 ip, const QString& pathText, const CAppVariant& value,
                                      const QByteArray& bytes, int isPath, CAppParam* param)
{
    try {
        QByteArray requestData;
        if (isPath) {
            requestData = bytes;
            if (requestData.size() > kRequestDataRoom) {
                CAppTools::MessageBoxW(KelFormat(ProtocolString(kNotSupportedText), param->GetName()),
                                       kBoxOk);
                return 0;
            }
        } else if (!EncodeParamValue(param, value, requestData)) {
            CAppTools::MessageBoxW(KelFormat(ProtocolString(kNotSupportedText), param->GetName()), kBoxOk);
            return 0;
        }
        std::array<quint8, kReplyRoom> reply{};
        quint16 replySize = kReplyRoom;
        const int done = SendParamRequest(pathText, ip, param, kSetActionText, kSetAttributeSingle, replySize,
                                          reply.data(), static_cast<quint16>(requestData.size()),
                                          reinterpret_cast<const quint8*>(requestData.constData()));
        // The pause follows a failed send as well, while a value refused above returns without it.
        // It blocks the calling thread, so writing 10 parameters adds 2 seconds.
        QThread::msleep(kPauseAfterWriteMs);
        return done;
    } catch (...) {
        CAppTools::MessageBoxW(ProtocolString(kNetworkErrorText), kBoxOk);
        return 0;
    }
}
