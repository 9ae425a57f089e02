// Screenshots of the installation wizard's four pages, for review: the
// shared EDS files inserted from their folder into a scratch library.
// Usage: EdsWizardShots <output-folder> [shared-eds-folder]; run under a
// display (xvfb-run -a).
#include "WizardScene.h"

#include "CPageEDSAdded.h"

#include "QtTestSupport.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>

namespace {

bool Save(QWidget& sheet, const QString& folder, const char* name)
{
    korvo::test::processEvents();
    const QString path = folder + u'/' + QString::fromLatin1(name);
    const bool saved = sheet.grab().save(path);
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output-folder> [shared-eds-folder]\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(folder);
    const QString shared = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                    : QString::fromStdString(korvo::test::sharedEdsDir().string());
    korvo::test::WizardScene scene;
    if (!scene.ready()) {
        std::fprintf(stderr, "the library does not open\n");
        return 1;
    }
    CWizardSheet& sheet = scene.openSheet(false);
    sheet.resize(760, 500);
    bool saved = Save(sheet, folder, "page1-intro.png");
    scene.next();
    scene.chooseFolderKind(true);
    scene.typeLocation(shared);
    saved = Save(sheet, folder, "page2-files.png") && saved;
    scene.chooseFolderKind(false);
    scene.next();
    // The rows not added first.
    sheet.Added().OnColumnClick(1);
    saved = Save(sheet, folder, "page3-report.png") && saved;
    scene.next();
    saved = Save(sheet, folder, "page4-completion.png") && saved;
    sheet.reject();
    return saved ? 0 : 1;
}
