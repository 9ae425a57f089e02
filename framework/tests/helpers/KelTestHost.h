#pragma once
// A scripted graphical host for the tests: answers key-state questions from
// a set, runs each property sheet through a script instead of a window, and
// records what it was shown. Installed for one scope.
#include "CAppDlgProgress.h"
#include "CAppDynamic.h"
#include "CAppHostInterface.h"
#include "CAppLnkSheet.h"
#include "CAppSheet.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

struct KelTestHost : CAppHostInterface
{
    KelTestHost() { CAppHostInterface::SetPtr(this); }
    ~KelTestHost() { CAppHostInterface::SetPtr(nullptr); }
    KelTestHost(const KelTestHost&) = delete;
    KelTestHost& operator=(const KelTestHost&) = delete;

    bool IsKeyDown(Key key) override { return keysDown.contains(key); }

    int RunSheet(CAppSheet& sheet) override
    {
        ++sheetsRun;
        sheetTitles.append(sheet.GetName());
        pageCounts.append(sheet.GetPageCount());
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            pageClasses.append(sheet.GetPage(i)->GetRuntimeClass()->GetClassName());
        return script ? script(sheet) : 1;
    }

    void SetWaitCursor(bool on) override { waitCursorChanges.append(on ? 1 : 0); }
    void ShowProgress(CAppDlgProgress& dialog) override
    {
        progressEvents.append(QStringLiteral("show ") + dialog.GetTitle());
    }
    void UpdateProgress(CAppDlgProgress& dialog) override
    {
        progressEvents.append(QStringLiteral("update %1/%2 %3")
                                  .arg(dialog.GetPos())
                                  .arg(dialog.GetUpper())
                                  .arg(dialog.GetStatus()));
    }
    void CloseProgress(CAppDlgProgress& dialog) override
    {
        progressEvents.append(QStringLiteral("close ") + dialog.GetTitle());
    }

    QSet<int> keysDown;
    std::function<int(CAppSheet&)> script;
    int sheetsRun = 0;
    QStringList sheetTitles;
    QList<int> pageCounts;
    QStringList pageClasses;
    QList<int> waitCursorChanges;
    QStringList progressEvents;
};

// A register of test classes bound for one scope, as a client library is:
// its classes are known while it lives and gone afterwards.
struct KelTestClassScope
{
    template <std::size_t N> explicit KelTestClassScope(const CAppDynamic::ST_REGISTRATION (&rows)[N])
    {
        bound = CAppDynamic::KelBindExtensionModule(module, &module, rows, N);
        if (bound)
            CAppDynamic::KelActiveExtensionModule(module);
    }
    ~KelTestClassScope() { CAppDynamic::KelTermExtensionModule(module); }
    KelTestClassScope(const KelTestClassScope&) = delete;
    KelTestClassScope& operator=(const KelTestClassScope&) = delete;

    KEL_EXTENSION_MODULE module;
    int bound = 0;
};
