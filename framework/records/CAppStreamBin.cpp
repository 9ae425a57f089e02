#include "CAppStreamBin.h"

#include "CAppException.h"
#include "CAppParam.h"
#include "CAppParamGroup.h"
#include "CAppStreamBinClone.h"
#include "CAppStreamBinLoad.h"
#include "CAppStreamBinSave.h"
#include "CAppToolsBinFile.h"
#include "CAppToolsBinMemory.h"
#include "CAppToolsBinStream.h"

#include <memory>
#include <vector>

namespace {
constexpr unsigned kErrorText = 13604;
constexpr unsigned kBadPointerText = 57811;
constexpr unsigned kNotCreatedText = 57820;
constexpr quint32 kReadBufferBytes = 4096;
// The loader jumps back and forth between a list's headers and its
// elements: a larger window serves more of those jumps without a system call.
constexpr quint32 kLoadBufferBytes = 1u << 16;
constexpr quint32 kUndoGrowthBytes = 4096;
constexpr quint32 kCopyChunkBytes = 1u << 16;

// The exception with the file it concerns added to its message.
CAppException namingFile(CAppException error, const QString& fileName)
{
    error.SetMessage(error.GetMessageW() + QStringLiteral(" : ") + fileName);
    return error;
}

void copyInto(CAppToolsBin::Stream& from, CAppToolsBin::File& to)
{
    std::vector<unsigned char> chunk(kCopyChunkBytes);
    from.Seek(0);
    while (!from.Eof()) {
        const quint32 got = from._Read(chunk.data(), kCopyChunkBytes);
        to._Write(chunk.data(), got);
    }
}

// A copy of the source (add mode 0) entered into the target under its key;
// a refusal raises "Error".
void addClone(CAppParamGroup* target, const QString& key, CAppParam* source)
{
    CAppParam* clone = nullptr;
    CAppStreamBin::CloneRecord record(CAppParamGroup::ADD_KEY);
    record.GetClone(clone, source);
    std::unique_ptr<CAppParam> owned(clone);
    target->SetAt(key, clone, CAppParamGroup::ADD_KEY);
    CAppParam* entered = nullptr;
    if (clone->GetParent() != target || !target->GetAt<CAppParam>(clone->GetKey(), entered) ||
        entered != clone)
        KEL_THROW(kErrorText);
    owned.release();
}
} // namespace

bool CAppStreamBin::m_bNonUnicode = false;

void CAppStreamBin::NonUnicode(int on)
{
    m_bNonUnicode = on != 0;
}

bool CAppStreamBin::IsNonUnicode()
{
    return m_bNonUnicode;
}

// A byte stream reads its strings as this stream's 8-bit switch says: the
// read is defined here, with the switch, above the byte streams.
void CAppToolsBin::Stream::Read(QString& text)
{
    text.clear();
    const bool eightBit = CAppStreamBin::IsNonUnicode();
    while (!Eof()) {
        // An 8-bit character stands for the UTF-16 unit of the same number.
        const char16_t c =
            eightBit ? static_cast<char16_t>(static_cast<unsigned char>(GetChar_NonUnicode())) : GetChar();
        if (c == 0)
            break;
        text += QChar(c);
    }
}

void CAppStreamBin::Save(CAppParam* param, const QString& fileName, CAppRuleParam* rule)
{
    // The tree is laid out in memory first: the file is then written in one
    // pass and takes the old one's place only when it is complete.
    CAppToolsBin::Memory memory(kUndoGrowthBytes);
    {
        SaveStream stream(&memory, param, rule);
    }
    CAppToolsBin::File file(kReadBufferBytes);
    if (!file.Open(fileName, true))
        throw namingFile(CAppException(QStringLiteral(__FILE__), __LINE__, static_cast<int>(kNotCreatedText)),
                         fileName);
    try {
        copyInto(memory, file);
        file.Close();
    } catch (const CAppException& error) {
        CAppException failed(QStringLiteral(__FILE__), __LINE__, static_cast<int>(kNotCreatedText));
        failed.SetMessage(failed.GetMessageW() + QStringLiteral(" : ") + fileName + QStringLiteral(" (") +
                          error.GetMessageW() + u')');
        throw failed;
    }
}

CAppParamGroup* CAppStreamBin::Load(const QString& fileName)
{
    CAppToolsBin::File file(kLoadBufferBytes);
    if (!file.Open(fileName, false))
        return nullptr;
    CAppParam* root = nullptr;
    try {
        LoadStream stream(&file, root, CAppParamGroup::GetThisClass());
    } catch (const CAppException& error) {
        throw namingFile(error, fileName);
    }
    return root ? root->GetGroup() : nullptr;
}

CAppToolsBin::Stream* CAppStreamBin::CreateUndo(CAppParam* param)
{
    auto memory = std::make_unique<CAppToolsBin::Memory>(kUndoGrowthBytes);
    SaveStream stream(memory.get(), param, nullptr);
    return memory.release();
}

void CAppStreamBin::MakeUndo(CAppToolsBin::Stream* stream, CAppParam* param)
{
    if (!stream || !param)
        KEL_THROW(kBadPointerText);
    CAppParam* root = param;
    LoadStream reader(stream, root);
}

void CAppStreamBin::MergeParam(CAppParam* target, CAppParam* source)
{
    if (!target)
        KEL_THROW(kBadPointerText);
    CloneRecord record(CAppParamGroup::ADD_MERGE);
    record.GetClone(target, source);
}

void CAppStreamBin::AddParams(CAppParamGroup* target, CAppParamGroup* source, const QStringList& keys)
{
    if (!target || !source)
        KEL_THROW(kBadPointerText);
    for (const QString& key : keys) {
        CAppParam* existing = nullptr;
        if (target->GetAt<CAppParam>(key, existing)) {
            AddGroupParams(existing, source);
            continue;
        }
        CAppParam* original = nullptr;
        if (source->GetAt<CAppParam>(key, original))
            addClone(target, key, original);
    }
}

void CAppStreamBin::AddGroupParams(CAppParam* target, CAppParamGroup* source)
{
    if (!target || !source)
        KEL_THROW(kBadPointerText);
    CAppParamGroup* targetGroup = target->GetGroup();
    if (!targetGroup)
        return;
    CAppParam* found = nullptr;
    if (!source->GetAt<CAppParam>(target->GetKey(), found) || !found->GetGroup())
        return;
    CAppParamGroup* sourceGroup = found->GetGroup();
    CAppKeyPosition position = sourceGroup->GetStartPosition();
    while (position) {
        CAppParam* child = sourceGroup->GetNextPtr(position);
        CAppParam* present = nullptr;
        if (!child || targetGroup->GetAt<CAppParam>(child->GetKey(), present))
            continue;
        addClone(targetGroup, child->GetKey(), child);
    }
}
