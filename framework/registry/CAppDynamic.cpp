/*
 * Keeps registers of class records, creates objects from them by name and translates between class
 * names and aliases. EnsureRegisters sets everything up on first use: the framework's table goes
 * into a working register, which is then copied into the framework's own. Registration writes to
 * the current register, making one seeded from the framework's when there is none, while lookups
 * read the current register or fall back to the framework's. A library registers its rows, is
 * bound to the register that received them, and on unloading has its records removed before that
 * register may be deleted.
 */
#include "CAppDynamic.h"

#include "CAppDebug.h"
#include "CAppDebugLogger.h"
#include "CAppException.h"
#include "CAppKelRegistrations.h"
#include "CAppTools.h"

#include <algorithm>

namespace {
constexpr unsigned kBadPointerText = 57811;
constexpr unsigned kBadRuntimePointerText = 57813;
constexpr unsigned kDuplicateKeyText = 57816;
constexpr unsigned kClassNameErrorText = 57817;
constexpr unsigned kAliasNameErrorText = 57818;

// Set once the registers have been released at unload, so that a late call
// from another static's destructor does not build them again.
bool registersReleased = false;

// The client libraries bound now, to tell whether a register is still used.
std::vector<KEL_EXTENSION_MODULE*>& boundModules()
{
    // A function-local static is built on first use, so a library that binds itself during static
    // initialisation still finds the list constructed.
    static std::vector<KEL_EXTENSION_MODULE*> modules;
    return modules;
}

// Objects are made by class name many thousand times when parameter trees
// are copied; a plain ASCII name is put in upper case on the stack, so that
// the look-up makes no string of its own. Other names take the general way.
constexpr qsizetype kStackNameLength = 64;

const CAppRegisterClass* FindRecord(const CAppKeyToPtr<const CAppRegisterClass>& records,
                                    const QString& className)
{
    const qsizetype length = className.size();
    if (length > kStackNameLength)
        return records.GetAt(className);
    // The key made from this array at the end points into it instead of copying, so that key is
    // valid only during the look-up.
    char16_t upper[kStackNameLength];
    const QChar* name = className.constData();
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = name[i].unicode();
        // Upper-casing outside ASCII is more than a fixed offset and can even change the length,
        // so one such character sends the whole name the general way.
        if (c >= 0x80)
            return records.GetAt(className);
        upper[i] = c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
    }
    // The upper-case key is found as it is, without a copy.
    return records.GetAt(QString::fromRawData(reinterpret_cast<const QChar*>(upper), length));
}

// Gives the key under which a record is filed. A record without a run-time class gives an empty
// string, which AddRecord refuses.
QString classNameOf(const CAppRegisterClass* record)
{
    const CAppRuntimeClass* runtimeClass =
        record->m_pfnGetRuntimeClass ? record->m_pfnGetRuntimeClass() : nullptr;
    return runtimeClass ? runtimeClass->GetClassName().toUpper() : QString();
}
} // namespace

CAppDynamic::KEY_REGISTER_CLASS* CAppDynamic::m_pKelClassRegister = nullptr;
CAppDynamic::KEY_REGISTER_CLASS* CAppDynamic::m_pCurrentClassRegister = nullptr;
// Each register made by NewRegister is entered here. A non-null list is also the sign that set-up
// has begun, which EnsureRegisters tests.
CAppPtrInArray<CAppDynamic::KEY_REGISTER_CLASS>* CAppDynamic::m_pAutoDelete = nullptr;

CAppDynamic::KEY_REGISTER_CLASS::KEY_REGISTER_CLASS() : m_Records(0) {}

void CAppDynamic::EnsureRegisters()
{
    if (m_pAutoDelete || registersReleased)
        return;
    // The list must exist before the loop below: SetRegisterClass comes back into EnsureRegisters
    // through CurrentOrNewRegister, and the non-null list makes that inner call return at once.
    m_pAutoDelete = new CAppPtrInArray<KEY_REGISTER_CLASS>(1);
    m_pKelClassRegister = NewRegister();
    m_pCurrentClassRegister = nullptr;
    // The framework's own classes go first, in the order of its table, into
    // a working register that then seeds the framework's register.
    std::size_t count = 0;
    const ST_REGISTRATION* rows = kel::detail::FrameworkRegistrations(count);
    for (std::size_t i = 0; i < count; ++i)
        *rows[i].m_pClassRegister = SetRegisterClass(rows[i].m_pRecord);
    KelDefaultContext();
}

CAppDynamic::KEY_REGISTER_CLASS* CAppDynamic::NewRegister()
{
    auto* created = new KEY_REGISTER_CLASS;
    m_pAutoDelete->Add(created);
    return created;
}

CAppDynamic::KEY_REGISTER_CLASS* CAppDynamic::CurrentOrNewRegister()
{
    EnsureRegisters();
    // The list is still null here only after ReleaseRegisters, so a late registration raises,
    // whereas a late lookup just finds nothing.
    if (!m_pAutoDelete)
        KEL_THROW(kBadPointerText);
    if (!m_pCurrentClassRegister) {
        m_pCurrentClassRegister = NewRegister();
        // While the framework's own table is being registered the source is still empty; later
        // registers start with what KelDefaultContext last copied into it.
        CopyRegister(*m_pKelClassRegister, m_pCurrentClassRegister);
    }
    return m_pCurrentClassRegister;
}

void CAppDynamic::CopyRegister(const KEY_REGISTER_CLASS& from, KEY_REGISTER_CLASS* to)
{
    if (!to)
        KEL_THROW(kBadPointerText);
    // Copying a register onto itself would empty the source in the next step.
    if (&from == to)
        return;
    to->m_Records.RemoveAll(0);
    QString key;
    CAppKeyPosition position = from.m_Records.GetStartPosition();
    while (position) {
        const ST_REGISTER_CLASS* record = from.m_Records.GetNextPtr(position, key);
        if (record && !to->m_Records.GetAt(key))
            to->m_Records.InsertAfter(key, record, nullptr);
    }
    to->m_AliasOfClass = from.m_AliasOfClass;
    to->m_ClassOfAlias = from.m_ClassOfAlias;
}

void CAppDynamic::AddRecord(KEY_REGISTER_CLASS& target, const ST_REGISTER_CLASS* record)
{
    const QString key = classNameOf(record);
    // An empty key and a taken one raise the same text. Names are compared in upper case, so "Foo"
    // and "FOO" collide.
    if (key.isEmpty() || target.m_Records.GetAt(key))
        KEL_THROW(kDuplicateKeyText);
    const QString alias = record->m_lpszAlias ? QString::fromUtf16(record->m_lpszAlias).toUpper() : QString();
    // The alias is checked before the record goes in, so that a refused
    // registration leaves the register as it was.
    if (!alias.isEmpty()) {
        if (target.m_AliasOfClass.contains(key))
            KEL_THROW(kClassNameErrorText);
        if (target.m_ClassOfAlias.contains(alias))
            KEL_THROW(kAliasNameErrorText);
    }
    // Nothing below can refuse the record any more. Both alias maps are filled together and must
    // stay mirror images, since RemoveRecords finds the alias through the class.
    target.m_Records.InsertAfter(key, record, nullptr);
    if (!alias.isEmpty()) {
        target.m_AliasOfClass.insert(key, alias);
        target.m_ClassOfAlias.insert(alias, key);
    }
}

int CAppDynamic::SetRegisterClass(const ST_REGISTER_CLASS* record)
{
    KEY_REGISTER_CLASS* target = CurrentOrNewRegister();
    if (!record)
        KEL_THROW(kBadRuntimePointerText);
    AddRecord(*target, record);
    // Failures are raised, so a return means success; the 1 ends up in the class's _ClassRegister.
    return 1;
}

// Gives null once the registers have been released, so callers must test the result.
const CAppDynamic::KEY_REGISTER_CLASS* CAppDynamic::LookupRegister()
{
    EnsureRegisters();
    // Between the work of two client libraries none is current; the
    // framework's own classes stay known meanwhile.
    return m_pCurrentClassRegister ? m_pCurrentClassRegister : m_pKelClassRegister;
}

void* CAppDynamic::_GetRegisterClass(const QString& className, const CAppRuntimeClass* base)
{
    const KEY_REGISTER_CLASS* lookup = LookupRegister();
    if (!lookup)
        return nullptr;
    const ST_REGISTER_CLASS* record = FindRecord(lookup->m_Records, className);
    const CAppRuntimeClass* runtimeClass =
        record && record->m_pfnGetRuntimeClass ? record->m_pfnGetRuntimeClass() : nullptr;
    // A class without a creation function counts as not creatable, and a null base matches
    // nothing; both give null before any object is made.
    if (!runtimeClass || !runtimeClass->m_pfnCreateObject || !IsDerivedFrom(runtimeClass, base))
        return nullptr;
    // Only lack of memory becomes null; any other exception from the creation function reaches the
    // caller.
    try {
        return runtimeClass->m_pfnCreateObject();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

QString CAppDynamic::GetClassByAlias(const QString& alias, const QString& prefix)
{
    const KEY_REGISTER_CLASS* lookup = LookupRegister();
    const QString upperAlias = alias.toUpper();
    if (lookup) {
        const QHash<QString, QString>& classes = lookup->m_ClassOfAlias;
        // Prefix and alias are joined without a separator: prefix "app" and alias "edit" look up
        // "APPEDIT" first, then "EDIT", and "EDIT" itself is returned when neither is known.
        auto found = classes.constFind(prefix.toUpper() + upperAlias);
        if (found != classes.constEnd())
            return found.value();
        found = classes.constFind(upperAlias);
        if (found != classes.constEnd())
            return found.value();
    }
    return upperAlias;
}

QString CAppDynamic::GetAliasByClass(const QString& className)
{
    const KEY_REGISTER_CLASS* lookup = LookupRegister();
    const QString upperName = className.toUpper();
    return lookup ? lookup->m_AliasOfClass.value(upperName, upperName) : upperName;
}

int CAppDynamic::IsDerivedFrom(const CAppRuntimeClass* runtimeClass, const CAppRuntimeClass* base)
{
    if (!runtimeClass || !base)
        return 0;
    return runtimeClass->IsDerivedFrom(base) ? 1 : 0;
}

void CAppDynamic::ResourcesInit(CAppResources* resources)
{
    if (!resources)
        KEL_THROW(kBadPointerText);
    const KEY_REGISTER_CLASS* lookup = LookupRegister();
    if (!lookup)
        return;
    // The loop runs over a copied list of keys and fetches each record again. A missing record or
    // initialiser raises midway, leaving the classes before it already initialised.
    for (const QString& key : GetRegisteredClasses()) {
        const ST_REGISTER_CLASS* record = lookup->m_Records.GetAt(key);
        if (!record || !record->m_pfnResourcesInit)
            KEL_THROW(kBadPointerText);
        record->m_pfnResourcesInit(resources);
    }
}

int CAppDynamic::KelInitExtensionModule(KEL_EXTENSION_MODULE& module, void* instance)
{
    InitAppConfigLib();
    // A fault text left by KelBindExtensionModule keeps the module unbound.
    if (!module.m_Module.m_strError.isEmpty())
        return 0;
    module.m_Module.m_hInstance = instance;
    module.m_Module.m_bInitialized = 1;
    // This must be the register the rows went into, so no KelExitExtensionModule may come between
    // registering and binding; otherwise a fresh register without the library's classes would be
    // bound.
    module.m_pClassRegister = CurrentOrNewRegister();
    std::vector<KEL_EXTENSION_MODULE*>& modules = boundModules();
    // The list holds the module's address, so the record must stay in place until
    // KelTermExtensionModule. Binding twice adds no second entry.
    if (std::find(modules.begin(), modules.end(), &module) == modules.end())
        modules.push_back(&module);
    return 1;
}

void CAppDynamic::KelActiveExtensionModule(KEL_EXTENSION_MODULE module)
{
    if (!module.m_pClassRegister)
        KEL_THROW(kBadPointerText);
    m_pCurrentClassRegister = module.m_pClassRegister;
}

void CAppDynamic::KelExitExtensionModule()
{
    m_pCurrentClassRegister = nullptr;
}

// Replaces the content of the framework's register instead of merging into it. Registers that
// exist already are not changed; only those seeded afterwards see the result.
void CAppDynamic::KelDefaultContext()
{
    if (m_pCurrentClassRegister && m_pKelClassRegister)
        CopyRegister(*m_pCurrentClassRegister, m_pKelClassRegister);
}

int CAppDynamic::KelBindExtensionModule(KEL_EXTENSION_MODULE& module, void* instance,
                                        const ST_REGISTRATION* rows, std::size_t count)
{
    try {
        for (std::size_t i = 0; i < count; ++i) {
            if (!rows)
                KEL_THROW(kBadRuntimePointerText);
            *rows[i].m_pClassRegister = SetRegisterClass(rows[i].m_pRecord);
            // Noted only after the registration succeeded, so the rollback covers exactly the rows
            // that went in: if the third of three rows is refused, two records are taken back.
            module.m_Module.m_Records.push_back(rows[i].m_pRecord);
        }
    } catch (const CAppException& error) {
        RemoveRecords(module.m_Module.m_Records);
        module.m_Module.m_Records.clear();
        module.m_Module.m_strError = error.GetMessageW();
        CAppDebug::GetLogger()->Trace(QStringLiteral("%s"), error.GetMessageW());
        return 0;
    }
    return KelInitExtensionModule(module, instance);
}

void CAppDynamic::RemoveRecords(const std::vector<const ST_REGISTER_CLASS*>& records)
{
    if (!m_pAutoDelete || records.empty())
        return;
    // All registers are searched, because KelDefaultContext and the seeding of new registers may
    // have copied a record beyond the one it was registered in.
    for (int i = 0; i < m_pAutoDelete->GetSize(); ++i) {
        KEY_REGISTER_CLASS* target = m_pAutoDelete->GetAt(i);
        for (const ST_REGISTER_CLASS* record : records) {
            const QString key = classNameOf(record);
            // The pointers are compared as well as the name, so another library's record under the
            // same class name stays. Reading the name calls into the record's class, so the
            // library must still be loaded.
            if (target->m_Records.GetAt(key) != record)
                continue;
            target->m_Records.RemoveAt(key, 0);
            const QString alias = target->m_AliasOfClass.take(key);
            if (!alias.isEmpty())
                target->m_ClassOfAlias.remove(alias);
        }
    }
}

void CAppDynamic::KelTermExtensionModule(KEL_EXTENSION_MODULE& module)
{
    std::vector<KEL_EXTENSION_MODULE*>& modules = boundModules();
    // The module leaves the list before the sharing test below; its own entry would otherwise
    // count as another user of the register.
    modules.erase(std::remove(modules.begin(), modules.end(), &module), modules.end());
    RemoveRecords(module.m_Module.m_Records);
    KEY_REGISTER_CLASS* own = module.m_pClassRegister;
    // Libraries bound with no KelExitExtensionModule between them share one register, which must
    // outlive the first to unload.
    const bool shared = std::any_of(modules.begin(), modules.end(), [own](const KEL_EXTENSION_MODULE* other) {
        return other->m_pClassRegister == own;
    });
    if (own && m_pAutoDelete && own != m_pKelClassRegister && !shared) {
        // A current pointer left on the deleted register would dangle; null sends lookups back to
        // the framework's classes.
        if (m_pCurrentClassRegister == own)
            m_pCurrentClassRegister = nullptr;
        for (int i = 0; i < m_pAutoDelete->GetSize(); ++i) {
            if (m_pAutoDelete->GetAt(i) == own) {
                delete m_pAutoDelete->RemoveAt(i);
                break;
            }
        }
    }
    // With the pointer cleared, a later KelActiveExtensionModule on this module raises instead of
    // selecting a deleted register.
    module.m_pClassRegister = nullptr;
    module.m_Module.m_Records.clear();
    module.m_Module.m_bInitialized = 0;
}

QStringList CAppDynamic::GetRegisteredClasses()
{
    const KEY_REGISTER_CLASS* lookup = LookupRegister();
    QStringList keys;
    if (lookup) {
        for (CAppKeyPosition position = lookup->m_Records.GetStartPosition(); position;
             position = position->next.get())
            keys.append(position->key);
    }
    return keys;
}

void CAppDynamic::ReleaseRegisters()
{
    // Set before the list is deleted, so that a call arriving from now on cannot start a new
    // set-up.
    registersReleased = true;
    m_pCurrentClassRegister = nullptr;
    m_pKelClassRegister = nullptr;
    delete m_pAutoDelete;
    m_pAutoDelete = nullptr;
}

// The framework's own binding: its classes are registered (once) and known
// to every caller; string tables and icons of the framework are found
// through its own lookups, which need no chaining here.
void InitAppConfigLib()
{
    CAppDynamic::EnsureRegisters();
}

QHash<QString, QString> CAppDynamic::GetAliasMap()
{
    const KEY_REGISTER_CLASS* lookup = LookupRegister();
    return lookup ? lookup->m_ClassOfAlias : QHash<QString, QString>();
}
