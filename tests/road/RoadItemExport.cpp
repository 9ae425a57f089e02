/*
 * Prepares and judges the item export around the console: a registry value set before a start, the
 * channel window closed, and xmllint run on a file.
 */
#include "RoadItemExport.h"

#include "CMainFrame.h"
#include "ItemChoice.h"
#include "Registry.h"
#include "RegistryDefaults.h"
#include "RoadConsole.h"
#include "RoadFileChecks.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardPaths>

namespace korvo::road {

bool ChooseFullItems(QString* error)
{
    return korvo::registry::setRegistryValue(
        QString::fromUtf16(korvo::registry::kSystemKey) + QStringLiteral("\\SYSTEM"),
        QString::fromUtf16(kFullItemsValue), korvo::registry::RegistryValue::dword(1), error);
}

bool CloseChannelWindow(RoadConsole& road)
{
    QMdiSubWindow* window = road.Frame() ? road.Frame()->GetMdiArea()->activeSubWindow() : nullptr;
    if (window)
        window->close();
    // Qt keeps a deferred delete pending while events run at the loop level that posted it, so it
    // is sent by hand; otherwise the closed window could still be found below.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RoadConsole::Settle();
    return road.ChannelWindow() == nullptr;
}

bool HasXmlLint()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty();
}

QString XmlLintFaults(const QString& file)
{
    const ProgramRun lint = RunProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    if (lint.code == 0)
        return QString();
    // Empty means well-formed to the caller, so a silent failure gets a text of its own.
    const QByteArray said = lint.err + lint.out;
    return said.isEmpty() ? QStringLiteral("xmllint did not run to its end") : QString::fromLocal8Bit(said);
}

} // namespace korvo::road
