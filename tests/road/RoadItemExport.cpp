#include "RoadItemExport.h"

#include "CMainFrame.h"
#include "ItemChoice.h"
#include "Registry.h"
#include "RegistryDefaults.h"
#include "RoadConsole.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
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
    QProcess lint;
    lint.setProcessChannelMode(QProcess::MergedChannels);
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    if (!lint.waitForFinished(30000))
        return QStringLiteral("xmllint did not finish");
    const QString said = QString::fromLocal8Bit(lint.readAll());
    if (lint.exitStatus() != QProcess::NormalExit || lint.exitCode() != 0)
        return said.isEmpty() ? QStringLiteral("xmllint failed") : said;
    return QString();
}

} // namespace korvo::road
