// The developer's debug view of a small plant to look at: each of its pages
// is shown in turn and saved as a picture "debug-<n>.png" in the folder
// given as the first argument (the current one without), with the trees
// opened. The Verify page shows a note typed in; the sheet is cancelled,
// so nothing is written to "Verify.txt".

#include "CAppLnkDebug.h"
#include "CAppParamArray.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "CAppPage.h"
#include "CAppResources.h"
#include "CAppSheet.h"
#include "CAppSheetDialog.h"
#include "CAppWidgetsHost.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// Shows each sheet without a modal loop and saves its pages.
struct GalleryHost : CAppWidgetsHost
{
    int RunSheet(CAppSheet& sheet) override
    {
        CAppSheetDialog window(sheet);
        window.Open();
        for (int page = 0; page < window.GetTabs()->count(); ++page) {
            window.GetTabs()->setCurrentIndex(page);
            if (auto* note = sheet.GetAppPage(page)->findChild<QPlainTextEdit*>(
                    QString::number(CAppLnkDebug::kNoteEditId)))
                note->setPlainText(QStringLiteral("Unit is seconds; check the range on site."));
            // The parameter's tree whole, of the resources the two tables.
            if (auto* tree =
                    sheet.GetAppPage(page)->findChild<QTreeWidget*>(QString::number(CAppLnkDebug::kTreeId))) {
                for (int item = 0; item < tree->topLevelItemCount(); ++item) {
                    if (tree->topLevelItem(item)->text(0).endsWith(QLatin1String("List")))
                        tree->topLevelItem(item)->setExpanded(true);
                }
                if (tree->topLevelItemCount() == 1)
                    tree->expandAll();
            }
            QApplication::processEvents();
            window.grab().save(QDir(folder).filePath(QStringLiteral("debug-%1.png").arg(page + 1)));
        }
        window.Finish(CAppSheet::END_CANCEL);
        return window.Result();
    }
    QString folder;
};

CAppParamNumeric* numeric(const QString& name, quint32 value, const QString& help)
{
    auto* param = new CAppParamNumeric(name);
    param->SetType(CAppVariant::VT_UI4);
    param->SetVariant(CAppVariant(value));
    param->SetHelp(help);
    return param;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    GalleryHost host;
    host.folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    CAppHostInterface::SetPtr(&host);

    CAppResources resources;
    resources.Init();
    CAppParamGroup plant(QStringLiteral("Pump station"));
    plant.SetKey(QStringLiteral("PLANT"));
    plant.SetHelp(QStringLiteral("The pumps of the north basin."));
    plant.SetAt(QStringLiteral("TIMEOUT"),
                numeric(QStringLiteral("Timeout"), 5, QStringLiteral("Seconds before the link drops.")));
    plant.SetAt(QStringLiteral("RPI"), numeric(QStringLiteral("Packet interval"), 20, QString()));
    auto* line = new CAppParamGroup(QStringLiteral("Line 1"));
    auto* bytes = new CAppParamArray(QStringLiteral("Configuration"));
    bytes->SetData(QByteArray::fromHex("010203"));
    line->SetAt(QStringLiteral("CONFIG"), bytes);
    auto* label = new CAppParamValue(QStringLiteral("Label"));
    label->SetVariant(CAppVariant(QStringLiteral("pump 1")));
    line->SetAt(QStringLiteral("LABEL"), label);
    plant.SetAt(QStringLiteral("LINE_1"), line);

    resources.OnDebug(&plant, nullptr);
    CAppHostInterface::SetPtr(nullptr);
    return 0;
}
