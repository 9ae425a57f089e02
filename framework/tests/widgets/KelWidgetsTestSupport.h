#pragma once
// What the widget tests share: a message sink that answers boxes by script,
// a page window with dialog items named by their ids, and a list that owns
// in-place editors.

#include "CAppInPlaceOwner.h"
#include "CAppLog.h"
#include "COutputInfoInterface.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QList>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <initializer_list>
#include <memory>
#include <utility>

namespace kel::test {

// Keeps every message and answers every box with the next scripted answer;
// installed for its scope.
struct ScriptedSink : COutputInfoInterface
{
    ScriptedSink() { CAppLog::SetPtr(this); }
    ~ScriptedSink() { CAppLog::SetPtr(nullptr); }
    ScriptedSink(const ScriptedSink&) = delete;
    ScriptedSink& operator=(const ScriptedSink&) = delete;

    void AddMessage(QString text, int level) override
    {
        messages.append(text);
        levels.append(level);
    }
    void AddDebugMessage(QString text) override { debug.append(text); }
    int ShowMessageBox(const QString& text, unsigned style) override
    {
        (void)style;
        boxes.append(text);
        return answers.isEmpty() ? 1 : answers.takeFirst();
    }

    QStringList messages;
    QList<int> levels;
    QStringList debug;
    QStringList boxes;
    QList<int> answers;
};

// A page with one item per id (of the given widget kind, at a place of its
// own), as a dialog template would make them.
template <typename Item = QLabel> std::unique_ptr<QWidget> MakePage(std::initializer_list<unsigned> ids)
{
    auto page = std::make_unique<QWidget>();
    page->resize(400, 300);
    int top = 4;
    for (unsigned id : ids) {
        auto* item = new Item(page.get());
        item->setObjectName(QString::number(id));
        item->setGeometry(10, top, 120, 22);
        top += 26;
    }
    return page;
}

// The program that opens documents, for its scope: a script in the folder
// that writes down each path it is given. The record appears whole (written
// aside, then renamed), so a reader never finds it created but still empty.
struct RecordingViewer
{
    explicit RecordingViewer(const QString& folder)
        : record(folder + QStringLiteral("/opened.txt")), viewer(folder + QStringLiteral("/viewer.sh"))
    {
        QFile script(viewer);
        if (script.open(QIODevice::WriteOnly)) {
            script.write(
                QStringLiteral("#!/bin/sh\n{ cat '%1' 2>/dev/null; printf '%s\\n' \"$1\"; } > '%1.part' && "
                               "mv -f '%1.part' '%1'\n")
                    .arg(record)
                    .toUtf8());
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("KORVO_OPEN_PROGRAM", viewer.toUtf8());
    }
    ~RecordingViewer() { qunsetenv("KORVO_OPEN_PROGRAM"); }
    RecordingViewer(const RecordingViewer&) = delete;
    RecordingViewer& operator=(const RecordingViewer&) = delete;

    void Forget() { QFile::remove(record); }
    // The paths opened, once the viewer wrote (5 seconds at most).
    QString WaitForPaths() const
    {
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(record) && waited.elapsed() < 5000)
            QThread::msleep(20);
        QFile opened(record);
        return opened.open(QIODevice::ReadOnly) ? QString::fromUtf8(opened.readAll()).trimmed() : QString();
    }

    QString record;
    QString viewer;
};

// A list window that owns in-place editors and records what they hand it.
class OwnerList : public QWidget, public CAppInPlaceOwner
{
public:
    OwnerList() { resize(300, 200); }

    int EndCurrentEdit(const QString& text) override
    {
        ended.append(text);
        return accept ? 1 : 0;
    }
    void OnEditInPlaceTab() override { ++tabs; }
    int GetInPlaceRow() override { return row; }
    void SelectInPlaceRow(int selected) override { selectedRows.append(selected); }
    unsigned GetInPlaceBase() override { return base; }
    void SetInPlaceBase(unsigned newBase) override { base = newBase; }
    int GetStringWidth(const QString& text) override { return QFontMetrics(font()).horizontalAdvance(text); }
    void ClearInPlaceEditor() override { ++cleared; }
    QWidget* GetOwnerWindow() override { return this; }

    QStringList ended;
    bool accept = true;
    int tabs = 0;
    int row = 3;
    QList<int> selectedRows;
    unsigned base = 4;
    int cleared = 0;
};

} // namespace kel::test
