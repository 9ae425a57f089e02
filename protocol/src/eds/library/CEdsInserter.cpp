/*
 * Takes an EDS file from a path to a finished profile in one pass through InsertEds: analyse, name
 * after the device identity, check for a clash, copy into the library folder, complete the texts.
 * The clash check looks first at the batch the caller passes, then at the loaded library list
 * g_pEdsList, and may put a question to the user. In loading mode nothing is asked; a name found
 * in the list sets m_bAlreadyListed, which changes both the status and the last step. The list
 * itself is only read here, and the caller receives the profile to keep or delete.
 */
#include "CEdsInserter.h"

#include "CEdsFileName.h"
#include "EdsInsertDialogs.h"
#include "EdsInsertOptions.h"
#include "EdsListXml.h"

#include "CAnalyzeEDS.h"

#include "BaseDllRules.h"
#include "BaseFolders.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CAppTools.h"

#include <QFile>
#include <QSaveFile>

#include <filesystem>
#include <memory>

namespace {

constexpr unsigned kUnknownTypeText = 11068;
constexpr unsigned kCannotOpenText = 11095;
constexpr unsigned kBadFormatText = 11096;
constexpr unsigned kCannotCopyText = 11097;
constexpr unsigned kNoFileText = 11108;
constexpr unsigned kDuplicateText = 11289;
constexpr unsigned kOtherRevisionText = 11290;
constexpr unsigned kAlreadyInLibraryText = 11424;
constexpr unsigned kKeptLibraryFileText = 11098;
constexpr qint64 kMaximumEdsBytes = 64LL * 1024 * 1024;
constexpr int kNameLimit = 49;
constexpr int kLongLimit = 499;

// Null when there is no library link, no resources or no such group; the helpers TextAt and Has
// accept that null, so a missing constant table only means that no text is found.
CAppParamGroup* ConstantGroup(const QString& path)
{
    CBaseLnkConfig* library = GetEquipListLink();
    CAppResources* resources = library ? library->GetResources() : nullptr;
    CAppParamGroup* group = nullptr;
    if (!resources || !resources->GetAt<CAppParamGroup>(path, group))
        return nullptr;
    return group;
}

QString TextAt(CAppParamGroup* group, const QString& key)
{
    QString text;
    if (group)
        group->FindFmtValue(key, text, nullptr);
    return text;
}

bool Has(CAppParamGroup* group, const QString& key)
{
    CAppParam* param = nullptr;
    return group && group->GetAt<CAppParam>(key, param) && param;
}

// Unlike TextAt and Has this does not test the group, so it must not be null.
quint32 NumberAt(CAppParamGroup* group, const QString& key)
{
    quint32 value = 0;
    group->GetValue<quint32>(key, value);
    return value;
}

// An empty file also gives an empty array, so callers that need to know about failure must test
// the reason, not the bytes.
QByteArray ReadWhole(const QString& path, QString& reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumEdsBytes) {
        reason = file.errorString();
        return QByteArray();
    }
    return file.readAll();
}

} // namespace

CEdsInserter::CEdsInserter()
    : m_pVendorList(ConstantGroup(QStringLiteral("SYS_CONST\\VENDOR_LIST"))),
      m_pTypeList(ConstantGroup(QStringLiteral("SYS_CONST\\TYPE_LIST")))
{
}

// Three results matter together: the return value, the status and the profile. Once the analyser
// has been started the return is 1 and the profile is set, even when the status is ANALYSIS_FAILED
// or REFUSED, so the caller has to dispose of it in those cases too.
int CEdsInserter::InsertEds(const QList<CAppParamGroup*>* batch, QString path, CAnalyzeEDS& analyzer,
                            QString& text, quint8& status, CAppParamGroup*& profile)
{
    m_bAlreadyListed = 0;
    profile = nullptr;
    // The larger of the two positions is the last separator of either kind. For "C:\eds\a.eds" it
    // is 6, so the name starts at 7 and is "a.eds"; without a separator both are -1 and the whole
    // path is taken.
    const QString shortName = path.mid(qMax(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/')) + 1);
    if (path.isEmpty()) {
        CAppTools::MessageBoxW(ProtocolString(kNoFileText), kBoxOk);
        return 0;
    }
    QFile readable(path);
    if (!readable.open(QIODevice::ReadOnly)) {
        CAppTools::MessageBoxW(KelFormat(ProtocolString(kCannotOpenText), shortName), kBoxOk);
        return 0;
    }
    readable.close();
    CBaseLnkConfig* library = GetEquipListLink();
    CAppParam* source = nullptr;
    if (!library || !library->GetRootGroup() ||
        !library->GetRootGroup()->GetAt<CAppParam>(QStringLiteral("ETHERNETIP_EDS"), source))
        return 0;
    // The analyser fills a clone, so the description under ETHERNETIP_EDS stays as it is for the
    // next file. The unique_ptr deletes the clone on the early return.
    std::unique_ptr<CAppParam> copy(CloneParam(source));
    if (!copy || !copy->GetGroup())
        return 0;
    // From here the caller owns the profile; no path below deletes it.
    profile = static_cast<CAppParamGroup*>(copy.release());
    int warning = 0;
    if (!analyzer.Run(path, profile, &warning)) {
        text = analyzer.GetMessage().isEmpty() ? ProtocolString(kBadFormatText) : analyzer.GetMessage();
        status = ANALYSIS_FAILED;
        return 1;
    }
    text.clear();
    // The library name comes from the identity, not from the name of the source file. Vendor 1,
    // type 12, code 55, revision 3.2 give "0001000C00370302.eds". The casts keep the low 16 or 8
    // bits of each number.
    const QString fileName = FromAnsi(CEdsFileName::MakeFileName(
        static_cast<quint16>(NumberAt(profile, QStringLiteral("DEVICE\\VENDCODE"))),
        static_cast<quint16>(NumberAt(profile, QStringLiteral("DEVICE\\PRODTYPE"))),
        static_cast<quint16>(NumberAt(profile, QStringLiteral("DEVICE\\PRODCODE"))),
        static_cast<quint8>(NumberAt(profile, QStringLiteral("DEVICE\\MAJREV"))),
        static_cast<quint8>(NumberAt(profile, QStringLiteral("DEVICE\\MINREV")))));
    // Has to be set before MayInsert, which compares this key with the batch and the list.
    profile->SetValue<QString>(QStringLiteral("INF_FILE_NAME"), fileName);
    QString suffix;
    // With only one of the two revision numbers the suffix stays empty, and name and catalog go
    // without it. With 3 and 2 a device named "Drive" becomes "Drive Revision 3.2".
    if (Has(profile, QStringLiteral("DEVICE\\MAJREV")) && Has(profile, QStringLiteral("DEVICE\\MINREV"))) {
        suffix =
            KelFormat(QStringLiteral(" Revision %d.%d"), NumberAt(profile, QStringLiteral("DEVICE\\MAJREV")),
                      NumberAt(profile, QStringLiteral("DEVICE\\MINREV")));
        const QString name = profile->GetName(nullptr, 1) + suffix;
        profile->SetName(name);
        profile->SetValue<QString>(QStringLiteral("DEVICE\\PRODNAME"), name);
    }
    const QString catalog = TextAt(profile, QStringLiteral("DEVICE\\CATALOG")).trimmed();
    if (!catalog.isEmpty())
        profile->SetValue<QString>(QStringLiteral("INF_CATALOG"), catalog + suffix);
    // Asked before the copy, so a refusal leaves the library folder untouched.
    if (!MayInsert(profile, batch)) {
        status = REFUSED;
        text = ProtocolString(kAlreadyInLibraryText);
        return 1;
    }
    const QString target = GetEdsLibraryPath() + fileName;
    // A file that already lies in the library under its own name is not copied onto itself.
    if (target != path) {
        const QString reason = CopyIntoLibrary(path, target);
        if (!reason.isEmpty()) {
            text = ProtocolString(kCannotCopyText) + u' ' + reason;
            SendHostMessage(text, 0);
            status = ANALYSIS_FAILED;
            return 1;
        }
    }
    // The profile of a name already in the list keeps the texts the analysis gave it.
    if (!m_bAlreadyListed)
        CompleteNames(profile);
    // LISTED wins over a warning: a listed file with analysis warnings is still reported as
    // LISTED.
    status = m_bAlreadyListed ? LISTED : warning ? INSERTED_WITH_WARNINGS : INSERTED;
    return 1;
}

QString CEdsInserter::CopyIntoLibrary(const QString& source, const QString& target)
{
    QString reason;
    const QByteArray bytes = ReadWhole(source, reason);
    if (!reason.isEmpty())
        return KelFormat(ProtocolString(kCannotOpenText), source) + u' ' + reason;
    if (QFile::exists(target)) {
        if (m_bLoadingMode) {
            // A device or a configuration never replaces a library file
            // whose content differs: the user's file stays and is told.
            QString unused;
            if (ReadWhole(target, unused) != bytes)
                SendHostMessage(KelFormat(ProtocolString(kKeptLibraryFileText), target, source), 1);
            return QString();
        }
        // A read-only library file would make the save below fail, so the owner's write permission
        // is added first.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so an error on the way
    // leaves the previous library file whole.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return target + QStringLiteral(": ") + file.errorString();
    return QString();
}

// A vendor name from the constant list replaces the one in the file; an unknown vendor keeps the
// file's own. For the product type the order is list text, then the file's text, then a generic
// text with the number.
void CEdsInserter::CompleteNames(CAppParamGroup* profile)
{
    if (Has(profile, QStringLiteral("DEVICE\\VENDCODE")) && m_pVendorList) {
        const QString key =
            KelFormat(QStringLiteral("VENDOR_%d"), NumberAt(profile, QStringLiteral("DEVICE\\VENDCODE")));
        if (Has(m_pVendorList, key))
            profile->SetValue<QString>(QStringLiteral("DEVICE\\VENDNAME"), TextAt(m_pVendorList, key));
    }
    if (!Has(profile, QStringLiteral("DEVICE\\PRODTYPE")))
        return;
    const quint32 type = NumberAt(profile, QStringLiteral("DEVICE\\PRODTYPE"));
    // Builds keys such as "TYPE_0x0C" for type 12: two digits at least, in upper case. toUpper
    // also raises the "x" of the prefix, which the replace turns back.
    const QString key = QStringLiteral("TYPE_0x%1")
                            .arg(type, 2, 16, QChar(u'0'))
                            .toUpper()
                            .replace(QStringLiteral("0X"), QStringLiteral("0x"));
    if (Has(m_pTypeList, key)) {
        profile->SetValue<QString>(QStringLiteral("DEVICE\\PRODTYPESTR"), TextAt(m_pTypeList, key));
        return;
    }
    if (TextAt(profile, QStringLiteral("DEVICE\\PRODTYPESTR")).trimmed().isEmpty())
        profile->SetValue<QString>(QStringLiteral("DEVICE\\PRODTYPESTR"),
                                   KelFormat(ProtocolString(kUnknownTypeText), type));
}

// The first batch profile with the same file name decides alone, and the library list is then not
// consulted. Names are compared without regard to case.
bool CEdsInserter::MayInsert(CAppParamGroup* profile, const QList<CAppParamGroup*>* batch)
{
    const QString name = TextAt(profile, QStringLiteral("INF_FILE_NAME"));
    const QString revision = TextAt(profile, QStringLiteral("FILE\\REVISION"));
    if (batch) {
        for (CAppParamGroup* other : *batch) {
            if (!other || other == profile ||
                TextAt(other, QStringLiteral("INF_FILE_NAME")).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // A clash within the batch does not set m_bAlreadyListed; only an entry of the library
            // list does.
            if (m_bLoadingMode)
                return true;
            return Ask(revision, TextAt(other, QStringLiteral("FILE\\REVISION")),
                       TextAt(other, QStringLiteral("DEVICE\\PRODNAME")));
        }
    }
    // A refusal for the Module group ends the check, so no second question follows for Chassis.
    return MayInsertFromGroup("List_EDS\\Module", name, revision) &&
           MayInsertFromGroup("List_EDS\\Chassis", name, revision);
}

bool CEdsInserter::MayInsertFromGroup(const char* path, const QString& name, const QString& revision)
{
    QRNXML_ELEMENT* group = QRNXML_FindElement(g_pEdsList, path);
    if (!g_pEdsList)
        return true;
    for (QRNXML_ELEMENT* entry = group ? group->child : nullptr; entry; entry = entry->next) {
        const auto listed = EdsAttribute(entry, "FileName", kNameLimit);
        if (!listed || FromAnsi(*listed).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const auto listedRevision = EdsAttribute(entry, "Revision", kLongLimit);
        const auto listedName = EdsAttribute(entry, "ProdName", kLongLimit);
        // Without both texts there is nothing to compare or to show, so the file is accepted and
        // not marked as listed.
        if (!listedRevision || !listedName)
            return true;
        if (m_bLoadingMode) {
            // InsertEds reads this flag afterwards to skip CompleteNames and to report LISTED; it
            // clears it at the start of each file.
            m_bAlreadyListed = 1;
            return true;
        }
        return Ask(revision, FromAnsi(*listedRevision), FromAnsi(*listedName));
    }
    return true;
}

// True lets the file in. With the display option off it is accepted without a question; an equal
// revision is refused, and a different one is for the user to decide, or for the stored answer.
// Revisions are compared as trimmed texts, so "1.1" and "1.10" differ.
bool CEdsInserter::Ask(QString revision, QString listedRevision, const QString& listedName)
{
    revision = revision.trimmed();
    listedRevision = listedRevision.trimmed();
    if (!GetDisplayOption())
        return true;
    CEdsInsertQuestions& questions = GetEdsInsertQuestions();
    if (revision == listedRevision) {
        // The option only silences the message; the file is refused either way.
        if (!GetInsertOption(QString::fromUtf16(kDisplayNotInsertedKey))) {
            int dontShow = 0;
            questions.ShowNotInserted(KelFormat(ProtocolString(kDuplicateText), listedName), dontShow);
            SetInsertOption(QString::fromUtf16(kDisplayNotInsertedKey), dontShow);
        }
        return false;
    }
    int dontAsk = GetInsertOption(QString::fromUtf16(kDisplayAskInsertKey));
    // The last answer stands in for the question: after a "no" with the box ticked, later files of
    // another revision are refused without a window.
    if (dontAsk)
        return GetInsertOption(QString::fromUtf16(kStoreInsertKey)) != 0;
    const bool yes =
        questions.AskAddReplace(KelFormat(ProtocolString(kOtherRevisionText), listedName), dontAsk);
    SetInsertOption(QString::fromUtf16(kDisplayAskInsertKey), dontAsk);
    SetInsertOption(QString::fromUtf16(kStoreInsertKey), yes ? 1 : 0);
    return yes;
}

int CEdsInserter::DeletePathSilently(QString path)
{
    std::error_code error;
    const std::filesystem::path target(path.toStdString());
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // existing and can be removed. The error-code overloads keep a file system error from being
    // thrown.
    if (path.isEmpty() || !std::filesystem::exists(std::filesystem::symlink_status(target, error)))
        return 0;
    std::filesystem::remove_all(target, error);
    return error ? 0 : 1;
}
