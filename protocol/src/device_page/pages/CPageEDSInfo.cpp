/*
 * Shows a node's EDS data as a read-only tree and opens a text copy of its EDS file. OnInitDialog
 * builds the controls first, because the tree is later found by its object name, and then
 * InsertNode walks the node recursively, keeping the children that IsShownKey accepts. OnViewEds
 * works from the node's stored file name, not from the tree: PreviewName turns it into the copy's
 * name, the copy is made under a temporary name and moved into place, and its path is kept for
 * GetPreviewPath before the viewer is asked to open it.
 */
#include "CPageEDSInfo.h"

#include "UserConfigKeys.h"
#include "UserParamHelpers.h"

#include "BaseFolders.h"
#include "BaseGlobalTables.h"
#include "BaseHostMessages.h"

#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CAppTools.h"
#include "CAppWidgetsImageList.h"

#include "ShellOpen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>
#include <system_error>

namespace {

constexpr unsigned kCopyFailedText = 11097;
const QString kOwnNodeImage = QStringLiteral("Equipment Active");
const QString kPreviewFolder = QStringLiteral("temp");

} // namespace

CPageEDSInfo::CPageEDSInfo()
{
    setObjectName(QString::number(kDialogId));
    SetTitle(QStringLiteral("EDS File"));
}

CPageEDSInfo::CPageEDSInfo(CAppParam* node, CAppResources* resources) : m_pNode(node), m_pResources(resources)
{
    setObjectName(QString::number(kDialogId));
    SetTitle(QStringLiteral("EDS File"));
}

CPageEDSInfo::~CPageEDSInfo() = default;

// The page's own items: its id is also the framework's tree editor's, so
// it does not go through the table of templates.
void CPageEDSInfo::BuildControls()
{
    // The controls get their ids as object names, which is how GetTree finds the tree. Every call
    // makes a new set, so one call per page is assumed.
    resize(420, 330);
    auto* tree = new QTreeWidget(this);
    tree->setObjectName(QString::number(kTreeId));
    tree->setHeaderHidden(true);
    tree->setGeometry(8, 8, 404, 276);
    auto* view = new QPushButton(QStringLiteral("View or Print EDS File ..."), this);
    view->setObjectName(QString::number(kViewButtonId));
    view->setGeometry(8, 292, 200, 26);
    auto* unused = new QLineEdit(this);
    unused->setObjectName(QString::number(kUnusedTextId));
    unused->setGeometry(216, 292, 196, 26);
    unused->hide();
    QObject::connect(view, &QPushButton::clicked, this, [this] { OnViewEds(); });
}

QTreeWidget* CPageEDSInfo::GetTree() const
{
    return findChild<QTreeWidget*>(QString::number(kTreeId));
}

bool CPageEDSInfo::IsShownKey(const QString& key)
{
    for (const QString& keyword : GetEdsKeywords())
        if (key.compare(keyword, Qt::CaseInsensitive) == 0)
            return true;
    // The keywords above must match the whole key, while these three fragments may stand anywhere
    // in it: "my_tspec1" becomes "MY_TSPEC1" and is shown.
    const QString upper = key.toUpper();
    return upper.contains(QStringLiteral("TSPEC")) || upper.contains(QStringLiteral("ENETQCO")) ||
           upper.contains(QStringLiteral("ENETQCT"));
}

int CPageEDSInfo::OnInitDialog()
{
    BuildControls();
    QTreeWidget* tree = GetTree();
    tree->clear();
    InsertNode(m_pNode, nullptr);
    return 1;
}

QString CPageEDSInfo::ItemLabel(CAppParam* node)
{
    QString label = node->GetName(m_pResources, 1);
    // A group gets its name alone. A value that formats to an empty text also leaves the separator
    // out.
    if (!node->GetGroup()) {
        const QString value = node->GetFmtValue(m_pResources);
        if (!value.isEmpty())
            label += QStringLiteral(" : ") + value;
    }
    return label;
}

void CPageEDSInfo::InsertNode(CAppParam* node, QTreeWidgetItem* parent)
{
    // A page made by the default constructor has no node, so its OnInitDialog ends up here.
    if (!node)
        RaiseBadPointer("cpageedsinfo", __LINE__);
    auto* images = m_pResources ? dynamic_cast<CAppWidgetsImageList*>(m_pResources->GetImageList()) : nullptr;
    const auto iconOf = [&](CAppParam* param) {
        if (!m_pResources || !images)
            return QIcon();
        // The page's own node gets the fixed image, and the nodes below it get the image looked up
        // for each of them.
        const int image = param == m_pNode ? m_pResources->GetImageIndex(kOwnNodeImage, QString())
                                           : m_pResources->GetImageIndex(param, QString());
        return images->GetQIcon(image);
    };
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(GetTree());
    item->setText(0, ItemLabel(node));
    item->setIcon(0, iconOf(node));
    // The item holds the bare address and owns nothing, so the parameter must outlive any use of
    // this role.
    item->setData(0, kParamRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
    if (CAppParamGroup* group = node->GetGroup()) {
        ForEachChildOf(group, [&](CAppParam* child) {
            // The filter applies to children only; the page's own node is shown whatever its key.
            // A rejected group takes its whole subtree with it.
            if (!IsShownKey(child->GetKey()))
                return;
            if (child->GetGroup()) {
                InsertNode(child, item);
                return;
            }
            auto* value = new QTreeWidgetItem(item);
            value->setText(0, ItemLabel(child));
            value->setIcon(0, iconOf(child));
            value->setData(0, kParamRole, QVariant::fromValue(reinterpret_cast<quintptr>(child)));
        });
    }
    item->setExpanded(true);
}

QString CPageEDSInfo::PreviewName(const QString& fileName)
{
    // Only a plain file name of the library is copied: a separator or ".."
    // would take the copy, or the file copied, out of the library's folders.
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName.contains(u'\\') ||
        fileName.contains(QStringLiteral("..")) || QDir::isAbsolutePath(fileName))
        return QString();
    QString name = fileName.toUpper();
    // The name is in upper case by now, so any spelling of the extension is cut: "my.dev.Eds"
    // gives "MY.DEV.txt", while "list.dat" keeps its ending and gives "LIST.DAT.txt".
    if (name.endsWith(QStringLiteral(".EDS")))
        name.chop(4);
    return name + QStringLiteral(".txt");
}

void CPageEDSInfo::OnViewEds()
{
    CAppParamGroup* node = m_pNode ? m_pNode->GetGroup() : nullptr;
    QString fileName;
    if (!node || !node->GetValue(userkeys::kEdsFile, fileName))
        return;
    const QString copyName = PreviewName(fileName);
    // The folder name is appended without a separator, so the library path has to end with one.
    const QString folder = GetEdsLibraryPath() + kPreviewFolder;
    const QString copyPath = folder + u'/' + copyName;
    const QString source = GetEdsLibraryPath() + fileName;
    // The order matters: a refused name is empty and stops the chain before the folder is created.
    bool copied = !copyName.isEmpty() && QDir().mkpath(folder) && QFileInfo(source).isFile();
    if (copied) {
        // The older copy is replaced only once the new one is whole.
        const QString part = copyPath + QStringLiteral(".part");
        // QFile::copy does not overwrite, so a part file left by an earlier attempt would make it
        // fail.
        QFile::remove(part);
        copied = QFile::copy(source, part);
        if (copied) {
            // QFile::copy carries the source's permissions over; these make the copy writable for
            // its owner even when the library file is read-only.
            QFile::setPermissions(part,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            std::error_code error;
            // Unlike QFile::rename, this call replaces an existing target. Both names lie in the
            // same folder, so no move across file systems is needed.
            std::filesystem::rename(part.toStdString(), copyPath.toStdString(), error);
            copied = !error;
        }
        if (!copied)
            QFile::remove(part);
    }
    if (!copied) {
        CAppTools::MessageBoxW(ProtocolString(kCopyFailedText), kBoxOk);
        return;
    }
    m_strPreviewPath = copyPath;
    // The viewer gets the copy's path as its one argument; a viewer that
    // cannot start is not reported.
    korvo::platform::openDocument(copyPath);
}
