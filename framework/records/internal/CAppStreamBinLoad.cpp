/*
 * Turns a flat stream of nested elements back into a tree of parameter objects. Construction runs
 * in a fixed order: index the sections, check the header, load the names, then read the root. For
 * an object, a record scans the field headers and is then handed to the object's Serialize, which
 * asks for members by name; lists of parameters lead back into the same object reading one level
 * deeper. Records share the stream's position, its name table and one set of lists per nesting
 * level. A failure raises, and each level deletes the object it made.
 */
#include "CAppStreamBinLoad.h"
#include "CAppStreamBinNewParam.h"

#include "CAppDynamic.h"
#include "CAppException.h"
#include "CAppParam.h"
#include "CAppToolsBinStream.h"
#include "CAppVariant.h"

#include "wire/ByteOrder.h"

#include <cstring>

namespace {
constexpr unsigned kBadPointerText = 57811;
constexpr unsigned kBadDataFormatText = 57830;
constexpr unsigned kBadDataIndexText = 57831;
constexpr unsigned kNameExistsText = 57832;
constexpr unsigned kBadIndexText = 57833;
constexpr unsigned kBadFieldText = 57834;
constexpr unsigned kBadFileText = 57835;
constexpr unsigned kBadVersionText = 57836;
constexpr unsigned kBadFormatText = 57837;
constexpr unsigned kBadSizeText = 57841;
constexpr unsigned kInvalidDataText = 57858;
// An element header is three little-endian 32-bit words: the absolute offset where the element
// ends, an id, and a type code.
constexpr quint32 kHeaderBytes = 12;
// Trees of this system are a few levels deep; the bound only keeps a
// crafted file from nesting parameters until the stack runs out.
constexpr unsigned kMaxDepth = 256;

// Raises the text with a detail that tells what was wrong.
[[noreturn]] void raise(const char* file, unsigned line, unsigned textId, const QString& detail)
{
    CAppException error(QString::fromLatin1(file), line, static_cast<int>(textId));
    error.SetMessage(error.GetMessageW() + QStringLiteral(" (") + detail + u')');
    throw error;
}
#define KEL_RAISE(textId, detail) raise(__FILE__, __LINE__, textId, detail)

// Bits of one element of the code, 0 for a code that has no width.
unsigned elementBits(quint32 code)
{
    switch (code) {
    case CAppVariant::VT_I1:
    case CAppVariant::VT_UI1:
        return 8;
    case CAppVariant::VT_I2:
    case CAppVariant::VT_UI2:
        return 16;
    case CAppVariant::VT_I4:
    case CAppVariant::VT_R4:
    case CAppVariant::VT_UI4:
    case CAppVariant::VT_INT:
    case CAppVariant::VT_UINT:
    case CAppRecord::TYPE_STRING:
    case CAppRecord::TYPE_FLAGS:
    case CAppRecord::TYPE_TYPE:
        return 32;
    case CAppVariant::VT_R8:
    case CAppVariant::VT_I8:
    case CAppVariant::VT_UI8:
        return 64;
    default:
        return 0;
    }
}

// Strings have a width too, but their word is a name id and would make no sense as a number.
bool isNumberCode(quint32 code)
{
    return code != CAppRecord::TYPE_STRING && elementBits(code) != 0;
}

QString hex(quint32 value)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper();
}

// A variant of the stored type holding the stored bits.
CAppVariant variantOf(quint32 type, quint64 bits)
{
    // The casts keep the low bits and let the type give the sign: bits 0xFF become -1 as VT_I1 and
    // 255 as VT_UI1.
    switch (type) {
    case CAppVariant::VT_I1:
        return CAppVariant(static_cast<qint8>(bits));
    case CAppVariant::VT_UI1:
        return CAppVariant(static_cast<quint8>(bits));
    case CAppVariant::VT_I2:
        return CAppVariant(static_cast<qint16>(bits));
    case CAppVariant::VT_UI2:
        return CAppVariant(static_cast<quint16>(bits));
    case CAppVariant::VT_I4:
        return CAppVariant(static_cast<qint32>(bits));
    case CAppVariant::VT_UI4:
        return CAppVariant(static_cast<quint32>(bits));
    case CAppVariant::VT_R4: {
        const auto word = static_cast<quint32>(bits);
        float real = 0;
        std::memcpy(&real, &word, 4);
        return CAppVariant(real);
    }
    case CAppVariant::VT_R8: {
        double real = 0;
        std::memcpy(&real, &bits, 8);
        return CAppVariant(real);
    }
    case CAppVariant::VT_I8:
        return CAppVariant(static_cast<qint64>(bits));
    default:
        return CAppVariant(bits);
    }
}

// The form two names meet in: each character case-folded on its own, as a
// comparison without regard to case compares them (so the length is kept).
QString matchKey(const QString& name)
{
    QString key;
    key.reserve(name.size());
    const auto* text = reinterpret_cast<const char16_t*>(name.utf16());
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = text[i];
        if (c < 0x80) {
            key.append(QChar(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
            continue;
        }
        // A pair of surrogates is one character and must be folded as a whole; taking its second
        // half moves i on, so the loop does not see that half again.
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(text[i + 1]))
            c = QChar::surrogateToUcs4(char16_t(c), text[++i]);
        const char32_t folded = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(folded)) {
            key.append(QChar(QChar::highSurrogate(folded)));
            key.append(QChar(QChar::lowSurrogate(folded)));
        } else {
            key.append(QChar(char16_t(folded)));
        }
    }
    return key;
}

// Leaves a nesting level on every way out.
struct DepthGuard
{
    // If EnterParam raises, the guard is not constructed and its destructor does not run, so
    // EnterParam takes its own step back.
    explicit DepthGuard(CAppStreamBin::LoadStream* stream) : m_stream(stream) { m_stream->EnterParam(); }
    ~DepthGuard() { m_stream->LeaveParam(); }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    CAppStreamBin::LoadStream* m_stream;
};
} // namespace

// What a record learns from its scan: fields holds the field headers, with those of listed
// children right behind their field, and names pairs a match number with a place in fields.
struct CAppStreamBin::LoadStream::RecordBuffers
{
    std::vector<LoadRecord::Field> fields;
    std::vector<std::pair<quint32, int>> names;
    std::unique_ptr<QHash<quint32, int>> nameIndex;
};

// The set belongs to the current depth: the header record uses set 0, the root set 1, its children
// set 2. Two records alive at the same depth would overwrite each other, so ReadObject raises the
// depth before it makes a record.
CAppStreamBin::LoadStream::RecordBuffers& CAppStreamBin::LoadStream::Buffers()
{
    // The sets are held by pointer because outer records keep references into theirs while this
    // vector grows.
    while (m_buffers.size() <= m_nDepth)
        m_buffers.push_back(std::make_unique<RecordBuffers>());
    RecordBuffers& buffers = *m_buffers[m_nDepth];
    buffers.fields.clear();
    buffers.names.clear();
    buffers.nameIndex.reset();
    return buffers;
}

// The order matters: the sections must be known before one is looked up, and ids in the data mean
// nothing until the names are loaded. ReadHeader can go before ReadStrings because the header's
// names are reserved ones that need no table.
CAppStreamBin::LoadStream::LoadStream(CAppToolsBin::Stream* buffer, CAppParam*& root,
                                      const CAppRuntimeClass* rootBase)
    : Stream(buffer)
{
    ReadSections();
    ReadHeader();
    ReadStrings();
    ReadParam(root, rootBase);
}

CAppStreamBin::LoadStream::~LoadStream() = default;

CAppStreamBin::ST_FIELD CAppStreamBin::LoadStream::ReadField(quint32 limit)
{
    return ReadFieldAt(GetBuffer()->GetPosition(), limit);
}

CAppStreamBin::ST_FIELD CAppStreamBin::LoadStream::ReadFieldAt(quint32 offset, quint32 limit)
{
    CAppToolsBin::Stream* buffer = GetBuffer();
    // The first test keeps the subtraction from wrapping round, the second asks for a whole
    // header: at offset 100 with limit 110 only 10 of 12 bytes are left, so it raises.
    if (offset > limit || limit - offset < kHeaderBytes)
        KEL_RAISE(kBadSizeText, QStringLiteral("element header at %1 cut short").arg(offset));
    // The three words in one read.
    unsigned char bytes[kHeaderBytes];
    if (buffer->_Read(bytes, kHeaderBytes) < kHeaderBytes)
        KEL_THROW(kBadSizeText);
    ST_FIELD field;
    field.end = korvo::wire::LoadU32Le(bytes);
    field.id = korvo::wire::LoadU32Le(bytes + 4);
    field.type = korvo::wire::LoadU32Le(bytes + 8);
    // An end must lie behind the element's own header and inside the element around it. At offset
    // 100 with limit 200, ends from 112 (no data) to 200 pass. This also makes the loops over
    // elements finish, as each step goes on by at least 12 bytes.
    if (field.end < offset + kHeaderBytes || field.end > limit)
        KEL_RAISE(kBadDataFormatText, QStringLiteral("element at %1 ends at %2, outside %3 to %4")
                                          .arg(offset)
                                          .arg(field.end)
                                          .arg(offset + kHeaderBytes)
                                          .arg(limit));
    return field;
}

QString CAppStreamBin::LoadStream::GetUpperName(quint32 id) const
{
    if (id < m_upperNames.size())
        return m_upperNames[id];
    return GetName(id).toUpper();
}

CAppParam* CAppStreamBin::LoadStream::CreateParam(quint32 classId)
{
    if (classId < m_classes.size() && m_classes[classId])
        return kel::detail::NewParamOfClass(m_classes[classId]);
    // The registry is keyed by upper-case names: the cached upper-case form
    // spares a conversion. The class of the first object made is the one
    // the registry makes for the name.
    CAppParam* object = nullptr;
    if (!CAppDynamic::CreateByName<CAppParam>(object, GetUpperName(classId)))
        return nullptr;
    // Only ids of the name table are cached, which bounds m_classes by the table's size.
    if (classId < m_upperNames.size()) {
        if (m_classes.size() <= classId)
            m_classes.resize(classId + 1);
        m_classes[classId] = object->GetRuntimeClass();
    }
    return object;
}

// With Size as id 2 and SIZE as id 5, both ids give 2, the first one in the table.
quint32 CAppStreamBin::LoadStream::GetMatchId(quint32 id) const
{
    if (id < m_matchIds.size())
        return m_matchIds[id];
    // A reserved id (or one outside the table, which raises here).
    auto found = m_matchIndex.constFind(matchKey(GetName(id).toUpper()));
    // A reserved name that also stands in the table takes the table's number; without a table
    // entry the id serves as its own number.
    return found != m_matchIndex.constEnd() ? found.value() : id;
}

qint64 CAppStreamBin::LoadStream::FindMatchId(const QString& name) const
{
    const QString key = matchKey(name);
    auto found = m_matchIndex.constFind(key);
    if (found != m_matchIndex.constEnd())
        return found.value();
    // Reserved names are tried after the table, the same preference as in GetMatchId, or a field
    // and its member could get different numbers. Header fields are found here, since the table is
    // still empty then.
    for (quint32 id = ID_IDENT_VALUE; id <= ID_STRING_SECTION; ++id) {
        if (matchKey(GetName(id)) == key)
            return id;
    }
    return -1;
}

CAppStreamBin::Stream::KindNames* CAppStreamBin::LoadStream::KindOf(quint32 classId)
{
    if (classId >= m_upperNames.size())
        return nullptr;
    if (m_kinds.size() <= classId)
        m_kinds.resize(classId + 1);
    // Held by pointer: a record keeps the address while nested records of other classes make
    // m_kinds grow.
    if (!m_kinds[classId])
        m_kinds[classId] = std::make_unique<KindNames>();
    return m_kinds[classId].get();
}

void CAppStreamBin::LoadStream::EnterParam()
{
    // Depth 256 is still accepted and 257 raises. The count is taken back first because no guard
    // exists yet to do it.
    if (++m_nDepth > kMaxDepth) {
        --m_nDepth;
        KEL_RAISE(kBadDataFormatText, QStringLiteral("parameters nested deeper than %1").arg(kMaxDepth));
    }
}

void CAppStreamBin::LoadStream::ReadSections()
{
    CAppToolsBin::Stream* buffer = GetBuffer();
    buffer->Seek(0);
    const quint32 length = buffer->GetLength();
    // Only top-level elements are visited here. A section at 0 ending at 40 is noted as data from
    // 12 to 40, and the next header is read at 40.
    while (buffer->GetPosition() < length) {
        const quint32 dataOffset = buffer->GetPosition() + kHeaderBytes;
        const ST_FIELD field = ReadField(length);
        const QString name = GetName(field.id);
        if (m_sections.contains(name))
            KEL_RAISE(kNameExistsText, name);
        if (field.type != CAppRecord::TYPE_SECTION)
            KEL_RAISE(kInvalidDataText, QStringLiteral("section %1 of type %2").arg(name, hex(field.type)));
        m_sections.insert(name, Section{dataOffset, field.end});
        buffer->Seek(field.end);
    }
}

const CAppStreamBin::LoadStream::Section& CAppStreamBin::LoadStream::RequireSection(const QString& name) const
{
    auto found = m_sections.constFind(name);
    if (found == m_sections.constEnd())
        KEL_RAISE(kBadPointerText, QStringLiteral("no %1").arg(name));
    return found.value();
}

void CAppStreamBin::LoadStream::ReadHeader()
{
    const Section& section = RequireSection(QStringLiteral("SYS_HEADER_SECTION"));
    GetBuffer()->Seek(section.dataOffset);
    LoadRecord record(this, section.end);
    quint32 ident = 0;
    record.SetName(QStringLiteral("SYS_IDENT_VALUE"));
    record._Do(ident);
    if (ident != kIdentValue)
        KEL_RAISE(kBadFileText, QStringLiteral("identification %1").arg(hex(ident)));
    quint32 version = 0;
    record.SetName(QStringLiteral("SYS_VERSION_VALUE"));
    record._Do(version);
    if (version != kVersionValue)
        KEL_RAISE(kBadVersionText, hex(version));
}

void CAppStreamBin::LoadStream::ReadStrings()
{
    const Section& section = RequireSection(QStringLiteral("SYS_STRING_SECTION"));
    CAppToolsBin::Stream* buffer = GetBuffer();
    buffer->Seek(section.dataOffset);
    quint32 count = 0;
    QString text;
    while (!buffer->IsEndOfLimit(section.end)) {
        buffer->Read(text);
        // A text new to the table gets the next id, so ids are the positions in the file; a
        // repeated text adds none. Three texts of which two are equal leave a count of 3 against 2
        // names, which raises below.
        Names().GetIndex(text, 1);
        ++count;
    }
    if (count != Names().GetCount())
        KEL_RAISE(kBadFormatText, QStringLiteral("a name is in the table twice"));
    m_upperNames.reserve(count);
    m_matchIds.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        m_upperNames.push_back(Names().GetString(i).toUpper());
        const QString key = matchKey(m_upperNames.back());
        const auto found = m_matchIndex.constFind(key);
        if (found != m_matchIndex.constEnd()) {
            m_matchIds.push_back(found.value());
        } else {
            m_matchIndex.insert(key, i);
            m_matchIds.push_back(i);
        }
    }
}

void CAppStreamBin::LoadStream::ReadParam(CAppParam*& root, const CAppRuntimeClass* rootBase)
{
    const Section& section = RequireSection(QStringLiteral("SYS_DATA_SECTION"));
    // An empty data section: the root was not written.
    if (section.dataOffset >= section.end)
        return;
    GetBuffer()->Seek(section.dataOffset);
    const ST_FIELD field = ReadField(section.end);
    // A section in the root's place counts as no root and leaves the pointer as it came.
    if (field.type == CAppRecord::TYPE_SECTION)
        return;
    if (field.type != CAppRecord::TYPE_PARAM)
        KEL_RAISE(kBadFileText, QStringLiteral("the data is no parameter (type %1)").arg(hex(field.type)));
    // ReadField has left the stream right behind the root's header, where ReadObject expects it.
    LoadRecord::ReadObject(this, field, root, rootBase);
}

// The record owns no lists: Buffers empties those of the current depth and the members refer into
// them. All field headers are scanned up front, so a member is found by name wherever its field
// stands, and fields nobody asks for are not read.
CAppStreamBin::LoadRecord::LoadRecord(LoadStream* stream, quint32 end, Stream::KindNames* kind)
    : m_pStream(stream), m_buffers(stream->Buffers()), m_fields(m_buffers.fields), m_names(m_buffers.names),
      m_pNameIndex(m_buffers.nameIndex), m_pKind(kind)
{
    CAppToolsBin::Stream* buffer = stream->GetBuffer();
    // Each field ends where the next one starts: the place is known here.
    quint32 position = buffer->GetPosition();
    while (position < end) {
        const quint32 dataOffset = position + kHeaderBytes;
        Field field{stream->ReadFieldAt(position, end), dataOffset, 0};
        const quint32 matchId = stream->GetMatchId(field.header.id);
        // Compared by match number, so Size and SIZE in one element count as the same field and
        // raise.
        if (FindField(matchId) >= 0)
            KEL_RAISE(kNameExistsText, stream->GetUpperName(field.header.id));
        // Registered before the push, when the list's size is still the place the field will get.
        AddField(matchId, static_cast<int>(m_fields.size()));
        const quint32 code = field.header.type & TYPE_ELEMENT_MASK;
        if (code == TYPE_PARAM) {
            if (!(field.header.type & TYPE_LIST))
                KEL_RAISE(kBadDataFormatText, QStringLiteral("field %1 holds a parameter outside a list")
                                                  .arg(stream->GetUpperName(field.header.id)));
            // For a list of parameters dataOffset is no file offset but the place of its first
            // child: with 2 entries in the list this field goes to place 2, its children to 3 and
            // on.
            field.dataOffset = static_cast<quint32>(m_fields.size() + 1);
            m_fields.push_back(field);
            ScanChildren(m_fields.size() - 1);
        } else {
            // An empty value has no width; its count stays 0, so Serialize lets no element of it
            // be read.
            if (code != CAppVariant::VT_EMPTY) {
                const unsigned bits = elementBits(code);
                if (bits == 0)
                    KEL_RAISE(kBadDataFormatText,
                              QStringLiteral("field %1 of type %2")
                                  .arg(stream->GetUpperName(field.header.id), hex(field.header.type)));
                // Widened to 64 bits because bytes times 8 can pass 32 bits. A rest too short for
                // an element is dropped: 7 bytes of 32-bit elements count as 1.
                field.count = static_cast<quint32>((quint64(field.header.end - dataOffset) * 8) / bits);
            }
            m_fields.push_back(field);
        }
        // ReadFieldAt reads where the stream stands, so stream and position must move together.
        buffer->Seek(field.header.end);
        position = field.header.end;
    }
}

CAppStreamBin::LoadRecord::~LoadRecord() = default;

void CAppStreamBin::LoadRecord::ScanChildren(size_t place)
{
    // The children are appended after the field, which moves the list.
    const quint32 end = m_fields[place].header.end;
    quint32 count = 0;
    CAppToolsBin::Stream* buffer = m_pStream->GetBuffer();
    quint32 position = buffer->GetPosition();
    while (position < end) {
        const quint32 dataOffset = position + kHeaderBytes;
        const ST_FIELD child = m_pStream->ReadFieldAt(position, end);
        if (child.type != TYPE_PARAM)
            KEL_RAISE(kBadDataFormatText, QStringLiteral("a child of type %1").arg(hex(child.type)));
        // Here dataOffset is a true file offset, the one ReadChild later seeks to.
        m_fields.push_back(Field{child, dataOffset, 0});
        ++count;
        buffer->Seek(child.end);
        position = child.end;
    }
    m_fields[place].count = count;
}

int CAppStreamBin::LoadRecord::FindField(quint32 matchId) const
{
    if (m_pNameIndex)
        return m_pNameIndex->value(matchId, -1);
    // Names are unique, so the first match from any start is the match.
    const size_t count = m_names.size();
    // Starts at the hint and goes round once: with 4 names and hint 3 the order is 3, 0, 1, 2.
    // Members asked for in file order are found at the first step.
    for (size_t step = 0; step < count; ++step) {
        size_t place = m_nNameHint + step;
        if (place >= count)
            place -= count;
        const auto& entry = m_names[place];
        if (entry.first == matchId) {
            m_nNameHint = place + 1 < count ? place + 1 : 0;
            return entry.second;
        }
    }
    return -1;
}

void CAppStreamBin::LoadRecord::AddField(quint32 matchId, int place)
{
    constexpr size_t kSearchedInOrder = 32;
    m_names.emplace_back(matchId, place);
    if (m_pNameIndex) {
        m_pNameIndex->insert(matchId, place);
    } else if (m_names.size() > kSearchedInOrder) {
        // The 33rd name brings the index about, filled with the names so far including this one;
        // later names are added one by one.
        m_pNameIndex = std::make_unique<QHash<quint32, int>>();
        for (const auto& entry : m_names)
            m_pNameIndex->insert(entry.first, entry.second);
    }
}

int CAppStreamBin::LoadRecord::GetField()
{
    const LoadStream* stream = m_pStream;
    const auto lookup = [stream](const QString& name) { return stream->FindMatchId(name); };
    // The place is counted up on each call with a kind, whether or not the field is in the file,
    // so it numbers the members in the order Serialize asks for them. The lookup gives -1 for a
    // name unknown to the file.
    const qint64 matchId = m_pKind ? m_pKind->Find(m_nMember++, GetName(), lookup) : lookup(GetName());
    m_nCurrent = matchId >= 0 ? FindField(static_cast<quint32>(matchId)) : -1;
    // A member the file does not have gives 0; m_nCurrent is then -1, which makes GetCount return
    // 0 and Serialize raise.
    return m_nCurrent >= 0 ? 1 : 0;
}

unsigned CAppStreamBin::LoadRecord::GetCount()
{
    if (m_nCurrent < 0)
        return 0;
    // Checked before the member makes room for the elements: a wrong type
    // must not size a list by someone else's bytes.
    const Field& field = m_fields[static_cast<size_t>(m_nCurrent)];
    CheckStoredType(field);
    return field.count;
}

void CAppStreamBin::LoadRecord::CheckStoredType(const Field& field) const
{
    const quint32 member = GetType();
    const quint32 stored = field.header.type;
    const quint32 memberCode = member & TYPE_ELEMENT_MASK;
    const quint32 storedCode = stored & TYPE_ELEMENT_MASK;
    bool matches = (member & TYPE_LIST) == (stored & TYPE_LIST);
    // A variant takes whatever is stored except parameters. Strings and parameters need their own
    // code. The remaining codes are numbers and accept one another: a VT_I4 member takes a stored
    // VT_UI4 but not a string, though both are 32 bits wide.
    if (memberCode == CAppVariant::VT_VARIANT)
        matches = matches && storedCode != TYPE_PARAM;
    else if (memberCode == TYPE_STRING || memberCode == TYPE_PARAM)
        matches = matches && storedCode == memberCode;
    else
        matches = matches && isNumberCode(storedCode);
    if (!matches)
        KEL_RAISE(kBadFieldText,
                  QStringLiteral("%1 stored as %2, read as %3").arg(GetName(), hex(stored), hex(member)));
}

void CAppStreamBin::LoadRecord::Serialize(void* element, unsigned index)
{
    if (m_nCurrent < 0 || !element)
        KEL_THROW(kBadPointerText);
    const Field& field = m_fields[static_cast<size_t>(m_nCurrent)];
    if (index >= field.count)
        KEL_RAISE(kBadIndexText, QStringLiteral("%1[%2] of %3").arg(GetName()).arg(index).arg(field.count));
    const quint32 memberCode = GetType() & TYPE_ELEMENT_MASK;
    // The first element checks the type and moves the stream to the data; later ones carry on
    // where the one before stopped, so the elements of a field must be read from 0 upwards with no
    // other field between.
    if (index == 0) {
        CheckStoredType(field);
        // A parameter list's dataOffset is a place in the list and cannot be sought; ReadChild
        // seeks by the child's own offset.
        if (memberCode != TYPE_PARAM)
            m_pStream->GetBuffer()->Seek(field.dataOffset);
    }
    if (memberCode == TYPE_PARAM)
        return ReadChild(*static_cast<CAppParam**>(element), field, index);
    ReadElement(element, memberCode, field);
}

void CAppStreamBin::LoadRecord::ReadChild(CAppParam*& child, const Field& field, unsigned index)
{
    // The children's headers follow the field in the list.
    const quint64 place = quint64(field.dataOffset) + index;
    // With the first child at place 3, index 2 means place 5. The sum is made in 64 bits so that
    // it cannot wrap round below the size.
    if (place >= m_fields.size())
        KEL_RAISE(kBadDataIndexText, GetName());
    const Field& header = m_fields[static_cast<size_t>(place)];
    if (header.header.type != TYPE_PARAM)
        KEL_RAISE(kBadFieldText, GetName());
    m_pStream->GetBuffer()->Seek(header.dataOffset);
    // The child's record works in the lists of the next depth, so field and header stay valid
    // while it is read.
    ReadObject(m_pStream, header.header, child, CAppParam::GetThisClass());
}

void CAppStreamBin::LoadRecord::ReadObject(LoadStream* stream, const ST_FIELD& header, CAppParam*& object,
                                           const CAppRuntimeClass* base)
{
    // Must come before the record is made, which picks its lists by depth.
    DepthGuard depth(stream);
    const QString& className = stream->GetName(header.id);
    bool created = false;
    // An object passed in is filled as it is and stays the caller's even on failure; only one
    // created here is checked against the base and deleted when something fails.
    if (!object) {
        object = stream->CreateParam(header.id);
        if (!object)
            KEL_RAISE(kBadPointerText, QStringLiteral("unknown class %1").arg(className));
        created = true;
        if (!CAppDynamic::IsDerivedFrom(object->GetRuntimeClass(), base)) {
            delete object;
            object = nullptr;
            KEL_RAISE(
                kBadFileText,
                QStringLiteral("%1 is not a %2").arg(className, QString::fromLatin1(base->m_lpszClassName)));
        }
    }
    try {
        LoadRecord record(stream, header.end, stream->KindOf(header.id));
        object->Serialize(&record);
    } catch (...) {
        // The pointer is cleared with the object, or the caller would be left holding a dead one.
        if (created) {
            delete object;
            object = nullptr;
        }
        throw;
    }
}

void CAppStreamBin::LoadRecord::ReadVariant(CAppVariant& value, const Field& field)
{
    const quint32 stored = field.header.type & TYPE_ELEMENT_MASK;
    if (stored == TYPE_STRING) {
        value = CAppVariant(m_pStream->GetName(ReadWord()));
        return;
    }
    unsigned bytes = 0;
    switch (stored) {
    case CAppVariant::VT_I1:
    case CAppVariant::VT_UI1:
        bytes = 1;
        break;
    case CAppVariant::VT_I2:
    case CAppVariant::VT_UI2:
        bytes = 2;
        break;
    case CAppVariant::VT_I4:
    case CAppVariant::VT_R4:
    case CAppVariant::VT_UI4:
        bytes = 4;
        break;
    case CAppVariant::VT_R8:
    case CAppVariant::VT_I8:
    case CAppVariant::VT_UI8:
        bytes = 8;
        break;
    default:
        KEL_RAISE(kInvalidDataText, QStringLiteral("%1 of type %2").arg(GetName(), hex(field.header.type)));
    }
    unsigned char raw[8] = {};
    ReadBytes(raw, bytes);
    // The bytes not read stay 0, so the value has the field's width.
    const quint64 bits = korvo::wire::LoadU64Le(raw);
    // Two stored bytes FE FF of VT_I2 give bits 0xFFFE, and the cast to 16 bits signed makes -2.
    value = variantOf(stored, bits);
}

void CAppStreamBin::LoadRecord::ReadBytes(void* destination, quint32 count)
{
    // Elements are read one after the other from the field's start; none
    // may reach past the field.
    const Field& field = m_fields[static_cast<size_t>(m_nCurrent)];
    CAppToolsBin::Stream* buffer = m_pStream->GetBuffer();
    const quint32 offset = buffer->GetPosition();
    // The first two tests keep the subtraction from wrapping. In a field with data from 100 to
    // 106, a 4-byte element at 100 passes, and the next at 104 raises because 2 bytes are left.
    if (offset < field.dataOffset || offset > field.header.end || field.header.end - offset < count)
        KEL_RAISE(kBadSizeText, GetName());
    if (buffer->_Read(destination, count) < count)
        KEL_RAISE(kBadSizeText, GetName());
}

quint32 CAppStreamBin::LoadRecord::ReadWord()
{
    unsigned char bytes[4];
    ReadBytes(bytes, 4);
    return korvo::wire::LoadU32Le(bytes);
}

void CAppStreamBin::LoadRecord::ReadElement(void* element, quint32 memberCode, const Field& field)
{
    unsigned char bytes[8] = {};
    // Except for a variant, the member's code and not the stored one decides how many bytes are
    // taken.
    switch (memberCode) {
    case CAppVariant::VT_I1:
    case CAppVariant::VT_UI1:
        return ReadBytes(element, 1);
    case CAppVariant::VT_I2:
    case CAppVariant::VT_UI2: {
        ReadBytes(bytes, 2);
        const quint16 value = korvo::wire::LoadU16Le(bytes);
        // Signed and unsigned members share a branch because only the bits are copied.
        std::memcpy(element, &value, 2);
        return;
    }
    case CAppVariant::VT_I4:
    case CAppVariant::VT_UI4: {
        const quint32 value = ReadWord();
        std::memcpy(element, &value, 4);
        return;
    }
    case CAppVariant::VT_I8:
    case CAppVariant::VT_UI8: {
        ReadBytes(bytes, 8);
        const quint64 value = korvo::wire::LoadU64Le(bytes);
        std::memcpy(element, &value, 8);
        return;
    }
    case TYPE_STRING:
        *static_cast<QString*>(element) = m_pStream->GetName(ReadWord());
        return;
    case TYPE_FLAGS:
        *static_cast<CAppTools::Flags*>(element) = CAppTools::Flags(ReadWord());
        return;
    case TYPE_TYPE:
        *static_cast<CAppTools::Type*>(element) = CAppTools::Type(ReadWord());
        return;
    case CAppVariant::VT_VARIANT:
        return ReadVariant(*static_cast<CAppVariant*>(element), field);
    default:
        KEL_THROW(kInvalidDataText);
    }
}
