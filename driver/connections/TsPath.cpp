// The padded EPATH decoder: every segment is checked against the bytes the
// path size leaves before it is read.

#include "TsPath.h"

#include "wire/CipVocabulary.h"
#include "wire/ByteReader.h"
#include "../os/Trace.h"

#include <cstring>

namespace {

// Decodes a path in one forward pass: TS_DecodePaddedPath resets the result and PathWalker then
// takes one segment after another until the bytes run out or a step ends the walk. The top three
// bits of a segment byte choose the handler, which moves the reader on and records flags and
// values in the caller's TS_PathInfo. Data and safety segments are not copied; the result points
// into the caller's path, which must stay alive as long as those pointers are used.
constexpr uint16_t kExtendedBadKey = 0x0315;

// Stop ends the walk but keeps what was decoded and still counts as success; Fail makes the whole
// decoding return 0.
enum class Step { Next, Stop, Fail };

class PathWalker
{
public:
    // The reader takes its bound from info.wPathSize, so that field must be set before the walker
    // is built.
    PathWalker(TS_PathInfo& info, const uint8_t* path, CipStatusPair* status)
        : m_info(info), m_path(path, info.wPathSize), m_status(status)
    {
    }

    // The loop ends because each handler that returns Next has moved the reader on; a new handler
    // must do the same.
    int Run()
    {
        while (Left() > 0) {
            const Step step = Segment();
            if (step == Step::Fail)
                return 0;
            if (step == Step::Stop)
                break;
        }
        return 1;
    }

private:
    uint32_t Left() const { return static_cast<uint32_t>(m_path.remaining()); }
    uint32_t Position() const { return static_cast<uint32_t>(m_path.position()); }
    // The byte `at` bytes ahead (the caller has checked that it is there).
    uint8_t Peek(uint32_t at) const
    {
        // Works on a copy of the reader, so looking ahead does not move the walk.
        korvo::wire::ByteReader ahead = m_path;
        ahead.skip(at);
        return ahead.u8();
    }

    // Sets the path segment error. A failure that needs another status must set it itself and
    // return Step::Fail directly, as Key does.
    Step Fail(uint16_t extended = 0)
    {
        AS_SetCipStatus(m_status, korvo::cip::status::kPathSegmentError, extended);
        return Step::Fail;
    }

    // A value of `width` bytes after `skip` bytes (segment byte, pad).
    bool Take(uint32_t skip, uint32_t width, uint32_t& value)
    {
        // The copy replaces the reader only after a complete read, so a short path leaves the
        // position unchanged. With skip 2 and width 2, four bytes are consumed.
        korvo::wire::ByteReader at = m_path;
        at.skip(skip);
        value = width == 1 ? at.u8() : (width == 2 ? at.u16() : at.u32());
        if (at.failed())
            return false;
        m_path = at;
        return true;
    }

    Step Segment()
    {
        const uint8_t segment = Peek(0);
        // For example 0x24 & 0xE0 is 0x20 (logical) and 0x50 & 0xE0 is 0x40 (network).
        switch (segment & 0xE0) {
        case 0x00:
            return Port(segment);
        case 0x20:
            return Logical(segment);
        case 0x40:
            return Network(segment);
        case 0x80:
            return Data(&m_info.wDataSegmentWords, &m_info.lpDataSegment);
        default:
            TRACE_Error("TS_DecodePaddedPath Segment Unknown : Pos (%u) - (0x%X)", Position(), segment);
            return Step::Stop;
        }
    }

    Step Port(uint8_t segment)
    {
        // One port segment per path. Its route is skipped, not stored; only the flag tells that it
        // was there.
        if ((m_info.wSegmentFlags & kTsSegmentPort) != 0)
            return Fail();
        // Port 15 means that the real port number follows in two more bytes.
        const bool extendedPort = (segment & 0x0F) == 0x0F;
        uint32_t length = 2;
        if ((segment & 0x10) != 0) {
            if (Left() < 2)
                return Fail();
            const uint32_t addressSize = Peek(1);
            // An odd address is padded to an even length: 13 bytes give 2 + 13 + 1 = 16, and 18
            // with an extended port.
            length = 2 + addressSize + (addressSize & 1u);
        }
        if (extendedPort)
            length += 2;
        if (!m_path.skip(length))
            return Fail();
        m_info.wSegmentFlags |= kTsSegmentPort;
        return Step::Next;
    }

    Step Logical(uint8_t segment)
    {
        m_info.wSegmentFlags |= kTsSegmentLogical;
        uint32_t value = 0;
        switch (segment) {
        case 0x20:
        case 0x21:
            // The 8-bit form has its value right after the segment byte; the 16-bit form has a pad
            // byte between them.
            if (!Take(segment == 0x20 ? 1 : 2, segment == 0x20 ? 1 : 2, value))
                return Fail();
            // A class may repeat: wClass keeps the last one, the list the first three, and
            // dwClassRepeated tells the caller that it happened.
            if ((m_info.wLogicalFlags & kTsLogicalClass) != 0)
                m_info.dwClassRepeated = 1;
            m_info.wLogicalFlags |= kTsLogicalClass;
            m_info.wClass = static_cast<uint16_t>(value);
            if (m_info.wClassCount < 3)
                m_info.awClassList[m_info.wClassCount++] = m_info.wClass;
            return Step::Next;
        case 0x24:
        case 0x25:
        case 0x26: {
            const uint32_t width = segment == 0x24 ? 1 : (segment == 0x25 ? 2 : 4);
            // The 16-bit and 32-bit instances both have a pad byte, so the widest form takes six
            // bytes.
            if (!Take(width == 1 ? 1 : 2, width, value))
                return Fail();
            m_info.wLogicalFlags |= kTsLogicalInstance;
            m_info.dwInstance = value;
            if (m_info.wInstanceCount < 3)
                m_info.adwInstanceList[m_info.wInstanceCount++] = value;
            return Step::Next;
        }
        case 0x28:
        case 0x29:
            return Once(segment == 0x28, kTsLogicalMember, m_info.wMember);
        case 0x30:
        case 0x31:
            return Once(segment == 0x30, kTsLogicalAttribute, m_info.wAttribute);
        case 0x2C:
        case 0x2D:
            return ConnectionPoint(segment == 0x2C);
        case 0x34:
            return Key();
        // These two make the decoding fail, while a descriptor not listed here just ends the walk
        // with success.
        case 0x22:
        case 0x32:
            return Fail();
        default:
            TRACE_Error("TS_DecodePaddedPath Descriptor Unknown (%u)", segment);
            return Step::Stop;
        }
    }

    Step Once(bool eightBits, uint16_t flag, uint16_t& field)
    {
        uint32_t value = 0;
        // The flag is tested first, so a repeated member or attribute fails before its value is
        // read and the first value stays.
        if ((m_info.wLogicalFlags & flag) != 0 || !Take(eightBits ? 1 : 2, eightBits ? 1 : 2, value))
            return Fail();
        m_info.wLogicalFlags |= flag;
        field = static_cast<uint16_t>(value);
        return Step::Next;
    }

    Step ConnectionPoint(bool eightBits)
    {
        uint32_t value = 0;
        // Two points at most, stored in path order: 0x2C 0x64 0x2C 0x65 gives 100 and 101, and a
        // third one fails.
        if (m_info.wConnectionPointCount >= 2 || !Take(eightBits ? 1 : 2, eightBits ? 1 : 2, value))
            return Fail();
        m_info.wLogicalFlags |= kTsLogicalConnectionPoint;
        if (m_info.wConnectionPointCount == 0)
            m_info.wConnectionPoint1 = static_cast<uint16_t>(value);
        else
            m_info.wConnectionPoint2 = static_cast<uint16_t>(value);
        ++m_info.wConnectionPointCount;
        return Step::Next;
    }

    Step Key()
    {
        constexpr uint32_t kKeySize = 10;
        if ((m_info.wLogicalFlags & kTsLogicalKey) != 0 || Left() < 2)
            return Fail();
        const uint8_t format = Peek(1);
        // Checked before the key's full length, so an unknown format is reported as a bad key even
        // when the path is short.
        if (format != 4) {
            TRACE_Error("TS_DecodePaddedPath Electronic Key Format Unknown (%u)", format);
            AS_SetCipStatus(m_status, korvo::cip::status::kConnectionFailure, kExtendedBadKey);
            return Step::Fail;
        }
        // Segment and format bytes, three 16-bit fields and two revision bytes make 10. Once they
        // are known to be there, the reads below need no checks.
        if (Left() < kKeySize)
            return Fail();
        m_path.skip(2); // segment, format
        m_info.wKeyVendorId = m_path.u16();
        m_info.wKeyDeviceType = m_path.u16();
        m_info.wKeyProductCode = m_path.u16();
        const uint8_t major = m_path.u8();
        // The top bit of the major revision is the compatibility flag: 0x81 means revision 1 with
        // compatibility 1.
        m_info.byKeyMajorRevision = static_cast<uint8_t>(major & 0x7F);
        m_info.wKeyCompatibility = static_cast<uint16_t>((major >> 7) & 1);
        m_info.byKeyMinorRevision = m_path.u8();
        m_info.wLogicalFlags |= kTsLogicalKey;
        return Step::Next;
    }

    Step Network(uint8_t segment)
    {
        if (segment == 0x43) {
            uint32_t value = 0;
            if (!Take(1, 1, value))
                return Fail();
            m_info.wProductionInhibitMs = static_cast<uint16_t>(value);
            m_info.wSegmentFlags |= kTsSegmentInhibitTime;
            return Step::Next;
        }
        if (segment == 0x50) {
            // Same layout as a data segment, but kept in its own fields so that one path can carry
            // both.
            m_info.wSegmentFlags |= kTsSegmentSafety;
            return Data(&m_info.wSafetySegmentWords, &m_info.lpSafetySegment);
        }
        TRACE_Error("TS_DecodePaddedPath Segment Unknown : Pos (%u) - (0x%X)", Position(), segment);
        return Step::Stop;
    }

    Step Data(uint16_t* words, const uint8_t** data)
    {
        if (Left() < 2)
            return Fail();
        const uint32_t count = Peek(1);
        // The length counts 16-bit words: 3 words need 2 + 6 = 8 bytes. Zero words are accepted.
        if (Left() < 2 + 2 * count)
            return Fail();
        *words = static_cast<uint16_t>(count);
        // The header is skipped before the pointer is taken and the payload after it, so the
        // pointer names the first data byte. A later segment of the same kind replaces the earlier
        // one.
        m_path.skip(2);
        *data = m_path.current();
        m_path.skip(2 * count);
        return Step::Next;
    }

    TS_PathInfo& m_info;
    korvo::wire::ByteReader m_path;
    CipStatusPair* m_status;
};

} // namespace

int TS_DecodePaddedPath(TS_PathInfo* info, uint16_t sizeInWords, const uint8_t* path, CipStatusPair* status)
{
    if (info == nullptr || status == nullptr)
        return 0;
    std::memset(info, 0, sizeof *info);
    // 0xFFFF marks an absent connection point, as 0 could be a real one.
    info->wConnectionPoint1 = 0xFFFF;
    info->wConnectionPoint2 = 0xFFFF;
    // A null path returns 0 with this status. It is also left in place when decoding succeeds, so
    // callers must go by the return value and not by the status.
    AS_SetCipStatus(status, korvo::cip::status::kConnectionFailure, 0);
    info->wPathSize = static_cast<uint16_t>(2u * sizeInWords);
    // An empty path is valid and is accepted before the null test, so it may come with a null
    // pointer.
    if (sizeInWords == 0)
        return 1;
    if (path == nullptr)
        return 0;
    return PathWalker(*info, path, status).Run();
}

void TS_TracePath(const TS_PathInfo* info)
{
    if (info == nullptr)
        return;
    const uint16_t flags = info->wLogicalFlags;
    if ((flags & kTsLogicalKey) != 0)
        TRACE_Detail(" EPath: Electronic Key -> VendorId (%u) DeviceType (%u) ProductCode (%u) MajorRev (%u) "
                     "MinorRev (%u)",
                     info->wKeyVendorId, info->wKeyDeviceType, info->wKeyProductCode,
                     info->byKeyMajorRevision, info->byKeyMinorRevision);
    const uint16_t classInstance = kTsLogicalClass | kTsLogicalInstance;
    // All three bits must be set; a path lacking one falls through to the shorter form or to the
    // general one, which prints fields that may never have been decoded.
    if ((flags & (classInstance | kTsLogicalAttribute)) == (classInstance | kTsLogicalAttribute))
        TRACE_Detail(" EPath: Class (0x%X) Instance (0x%X) Attribut (0x%X)", info->wClass, info->dwInstance,
                     info->wAttribute);
    else if ((flags & classInstance) == classInstance)
        TRACE_Detail(" EPath: Class (0x%X) Instance (0x%X)", info->wClass, info->dwInstance);
    else
        TRACE_Detail(" EPath: Olther Format - Class (0x%X) Instance (0x%X) Attribut (0x%X) MemberId (0x%X) "
                     "ConnectionPtId (0x%X)",
                     info->wClass, info->dwInstance, info->wAttribute, info->wMember,
                     info->wConnectionPoint1);
}
