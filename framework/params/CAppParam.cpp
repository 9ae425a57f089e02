/*
 * Implements the base of all parameters: its texts, its place in the tree, its checks and its
 * passage through records. It holds no value of its own, so the value and bit-size methods log a
 * trace and answer empty or 0 until a derived class supplies them. Texts come from the resources
 * first and from the parameter second. Paths are built by following the parent pointers, and Check
 * goes down through the children. Raw data passes through DataSerializeValue, which joins the bit
 * size, the flags and the variant.
 */
#include "CAppParam.h"

#include "CAppDataRecord.h"
#include "CAppDebug.h"
#include "CAppDebugLogger.h"
#include "CAppDynamic.h"
#include "CAppException.h"
#include "CAppParamGroup.h"
#include "CAppRecord.h"
#include "CAppResources.h"
#include "CAppRuleCheck.h"
#include "CAppTools.h"
#include "KelTranslate.h"

#include <QStringList>

#include <memory>

namespace {
constexpr unsigned kBadPointerText = 57811;
constexpr unsigned kGetVariantText = 57862;
constexpr unsigned kSetVariantText = 57863;
constexpr unsigned kSetBitSizeText = 57864;
constexpr unsigned kGetBitSizeText = 57865;
} // namespace

KEL_IMPLEMENT_ROOT_DYNCREATE(CAppParam)

CAppParam::CAppParam() = default;

CAppParam::~CAppParam() = default;

// Null means "not a group"; code here tests this answer before it treats a parameter as one.
CAppParamGroup* CAppParam::GetGroup()
{
    return nullptr;
}

int CAppParam::_GetFmtValue(QString& text, CAppResources* resources)
{
    (void)text;
    (void)resources;
    return 0;
}

QString CAppParam::_GetUnit(CAppResources* resources)
{
    (void)resources;
    return QString();
}

void CAppParam::DataSerialize(CAppDataRecord* record)
{
    // A bit count of 0 makes this a test for a null record: no bits are moved or skipped.
    IsDataSerializable(record, 0);
}

// The line comes from the caller, so the log points at the method that was asked and not at this
// one.
void CAppParam::TraceUnsupported(unsigned textId, unsigned line)
{
    CAppDebug::Logger* logger = CAppDebug::GetLogger();
    logger->Info(QStringLiteral(__FILE__), line);
    logger->Trace(CAppTools::LoadStringW(textId), GetClassName(), GetKey());
}

void CAppParam::SetBitSize(unsigned bitSize)
{
    (void)bitSize;
    TraceUnsupported(kSetBitSizeText, __LINE__);
}

unsigned CAppParam::GetBitSize()
{
    TraceUnsupported(kGetBitSizeText, __LINE__);
    return 0;
}

void CAppParam::Serialize(CAppRecord* record)
{
    if (!record)
        KEL_THROW(kBadPointerText);
    // Each name is set just before the field it labels, so the two calls must stay in pairs.
    record->SetName(QStringLiteral("Key"));
    record->_Do(m_strKey);
    record->SetName(QStringLiteral("Name"));
    record->_Do(m_strName);
    record->SetName(QStringLiteral("Help"));
    record->_Do(m_strHelp);
    record->SetName(QStringLiteral("Flags"));
    record->_Do(m_Flags);
    record->SetName(QStringLiteral("Alias"));
    record->_Do(m_strAlias);
}

void CAppParam::_Check()
{
    if (!CAppDynamic::GetPtrClass(CAppParam::GetThisClass(), this))
        KEL_THROW(kBadPointerText);
}

unsigned CAppParam::ObjectSize()
{
    return GetRuntimeClass()->m_nObjectSize;
}

unsigned CAppParam::ObjectCount()
{
    return 1;
}

QString CAppParam::GetClassName()
{
    return GetRuntimeClass()->GetClassName();
}

QString CAppParam::GetBaseClassName()
{
    // The root class has no base, which gives an empty name.
    const CAppRuntimeClass* base = GetRuntimeClass()->GetBaseClass();
    return base ? base->GetClassName() : QString();
}

QString CAppParam::GetAlias()
{
    return m_strAlias;
}

void CAppParam::SetAlias(const QString& alias)
{
    m_strAlias = alias;
}

CAppVariant CAppParam::GetVariant(unsigned index)
{
    (void)index;
    TraceUnsupported(kGetVariantText, __LINE__);
    return CAppVariant();
}

CAppVariant CAppParam::GetVariant()
{
    TraceUnsupported(kGetVariantText, __LINE__);
    return CAppVariant();
}

void CAppParam::SetVariant(const CAppVariant& value, unsigned index)
{
    (void)value;
    (void)index;
    TraceUnsupported(kSetVariantText, __LINE__);
}

void CAppParam::SetVariant(const CAppVariant& value)
{
    (void)value;
    TraceUnsupported(kSetVariantText, __LINE__);
}

void CAppParam::GetData(QByteArray& bytes)
{
    (void)bytes;
}

void CAppParam::SetData(const QByteArray& bytes)
{
    (void)bytes;
}

void CAppParam::LoadDefault(int save)
{
    (void)save;
}

namespace {

// Two names are shown as the devices write them.
bool isUntranslatedName(const QString& name)
{
    // Exact, case-sensitive comparison with the stored name.
    return name == QLatin1String("Vendor Name") || name == QLatin1String("Device Type");
}

} // namespace

QString CAppParam::ShownText(const QString& text) const
{
    return IsFlagsEnable(FLAG_NEVER_TRANSLATED) ? text : KelTranslate(text);
}

QString CAppParam::GetName(CAppResources* resources, int translate)
{
    QString text;
    // A text from the resources wins and is returned as it stands, past both the translate
    // argument and the flag.
    if (resources && resources->Load(text, this, QStringLiteral("SYS_NAME")))
        return text;
    if (!translate || isUntranslatedName(m_strName))
        return m_strName;
    return ShownText(m_strName);
}

QString CAppParam::GetHelp() const
{
    return ShownText(m_strHelp);
}

QString CAppParam::GetFullKey() const
{
    QStringList keys;
    // Goes up to the root and includes its key: C below B below the root A gives "A\B\C".
    for (const CAppParam* node = this; node; node = node->m_pParent)
        keys.prepend(node->m_strKey);
    return keys.join(u'\\');
}

CAppParamGroup* CAppParam::GetPath(QString& path)
{
    // A parameter without a parent is its own root: the path is a single backslash and the group
    // is itself, or null if it is no group.
    if (!m_pParent) {
        path = QStringLiteral("\\");
        return GetGroup();
    }
    QStringList keys;
    CAppParam* node = this;
    // Stops at the root, whose key is left out: C below B below the root A gives "B\C". The path
    // is thus relative to the group returned.
    while (node->m_pParent) {
        keys.prepend(node->m_strKey);
        node = node->m_pParent;
    }
    path = keys.join(u'\\');
    return node->GetGroup();
}

QString CAppParam::GetPath()
{
    QString path;
    GetPath(path);
    return path;
}

QString CAppParam::GetFmtValue(CAppResources* resources)
{
    QString text;
    // Three sources in order: the resources, the class's own formatting, then the plain variant.
    // The first that answers is used.
    if (resources && resources->Load(text, this, QStringLiteral("SYS_DATA")))
        return text;
    if (_GetFmtValue(text, resources))
        return text;
    return GetVariant().ToString();
}

QString CAppParam::GetUnit(CAppResources* resources)
{
    QString text;
    if (resources && resources->Load(text, this, QStringLiteral("SYS_UNIT")))
        return text;
    return ShownText(_GetUnit(resources));
}

void CAppParam::Check(CAppResources* resources)
{
    if (IsFlagsEnable(FLAG_NOT_CHECKED))
        return;
    if (resources) {
        CAppRuleCheck* created = nullptr;
        // Without a rule that can be created for this parameter, the check goes on with the
        // class's own test.
        if (resources->CreateRule<CAppRuleCheck>(created, QStringLiteral("SYS_CHECK_RULE"),
                                                 resources->FindProfile(this))) {
            // Owns the rule so that it is deleted even if its Check raises.
            const std::unique_ptr<CAppRuleCheck> rule(created);
            rule->Check(this);
        }
    }
    // Placed after the rule, so this flag leaves the rule in force but skips the class test and
    // all the children. FLAG_NOT_CHECKED above skips everything.
    if (IsFlagsEnable(FLAG_CLASS_CHECK_SKIPPED))
        return;
    _Check();
    // Recurses with the same resources; each child applies its own flags.
    if (CAppParamGroup* group = GetGroup())
        group->ForEachChild([resources](CAppParam* child) { child->Check(resources); });
}

int CAppParam::IsDataSerializable(CAppDataRecord* record, unsigned bitCount)
{
    if (!record)
        KEL_THROW(kBadPointerText);
    if (bitCount == 0)
        return 0;
    if (!IsFlagsEnable(FLAG_NO_RAW_DATA))
        return 1;
    // A parameter kept out of the raw data still takes up its bits, so the values after it keep
    // their places: at offset 8, 4 bits move on to 12. The 0 tells the caller not to move a value
    // itself.
    record->Shift(bitCount);
    return 0;
}

void CAppParam::_ResourcesInit(CAppResources* resources)
{
    if (!resources || !resources->CreateProfile(QStringLiteral("CAppParam")))
        KEL_THROW(kBadPointerText);
}

// Serves both directions. The current variant is fetched even when loading, because its type
// decides the type of the value read.
void CAppParam::DataSerializeValue(CAppDataRecord* record)
{
    const unsigned bits = GetBitSize();
    if (!IsDataSerializable(record, bits))
        return;
    CAppVariant value = GetVariant();
    record->Do(value, bits, IsFlagsEnable(FLAG_SWAPPED_RAW_DATA));
    // When saving, Do leaves the value alone and the same one is set again. If Do raises, this
    // line is not reached and the parameter keeps its value.
    SetVariant(value);
}
