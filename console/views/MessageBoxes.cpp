// Message boxes on the screen and by script.

#include "MessageBoxes.h"

#include <QFile>
#include <QMessageBox>

#include <utility>

// Shows message boxes on the screen, or answers them from a script without showing anything, and
// returns the same answer ids either way. A style packs the buttons into its low four bits and the
// icon into the next four, so each part is masked out before it is compared. DefaultAnswer looks
// at the buttons alone and serves the scripted boxes once their answers run out: style 0x24 masks
// to 0x4, a yes/no box, and gives 6.
int DefaultAnswer(unsigned style)
{
    switch (style & mb::kButtonsMask) {
    case mb::kYesNoCancel:
    case mb::kYesNo:
        return mb::kIdYes;
    default:
        return mb::kIdOk;
    }
}

int QtMessageBoxes::Show(const QString& text, unsigned style)
{
    QMessageBox box;
    box.setWindowTitle(m_strTitle);
    box.setText(text);
    switch (style & mb::kIconMask) {
    case mb::kIconError:
        box.setIcon(QMessageBox::Critical);
        break;
    case mb::kIconQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case mb::kIconWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case mb::kIconInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    // A button set not listed here gets a single OK button, in step with DefaultAnswer's fallback.
    switch (style & mb::kButtonsMask) {
    case mb::kYesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case mb::kYesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case mb::kOkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return mb::kIdYes;
    case QMessageBox::No:
        return mb::kIdNo;
    case QMessageBox::Cancel:
        return mb::kIdCancel;
    default:
        return mb::kIdOk;
    }
}

ScriptedMessageBoxes::ScriptedMessageBoxes(QStringList answers, QString recordFile)
    : m_answers(std::move(answers)), m_strRecordFile(std::move(recordFile))
{
}

// A script that is named but cannot be opened still yields an object, with no answers, so its
// boxes get their first button. The object comes from new and no pointer to it is kept here, so
// the caller owns it.
ScriptedMessageBoxes* ScriptedMessageBoxes::FromEnvironment()
{
    const QString script = qEnvironmentVariable("KORVO_CONSOLE_BOX_SCRIPT");
    if (script.isEmpty())
        return nullptr;
    QStringList answers;
    QFile file(script);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                answers.append(QString::fromUtf8(line.trimmed()).toLower());
        }
    }
    return new ScriptedMessageBoxes(answers, qEnvironmentVariable("KORVO_CONSOLE_BOX_RECORD"));
}

int ScriptedMessageBoxes::Show(const QString& text, unsigned style)
{
    m_shown.append(text);
    if (!m_strRecordFile.isEmpty()) {
        QFile record(m_strRecordFile);
        if (record.open(QIODevice::Append)) {
            // A yes/no question box with the text Save? is recorded as 24, a tab and Save?. Line
            // feeds inside the text are replaced before the closing one is added, which keeps one
            // record per line.
            QString line = QString::number(style, 16) + u'\t' + text;
            record.write(line.replace(u'\n', QStringLiteral("\\n")).toUtf8() + '\n');
        }
    }
    if (m_answers.isEmpty())
        return DefaultAnswer(style);
    const QString answer = m_answers.takeFirst();
    if (answer == QLatin1String("yes"))
        return mb::kIdYes;
    if (answer == QLatin1String("no"))
        return mb::kIdNo;
    if (answer == QLatin1String("cancel"))
        return mb::kIdCancel;
    // Besides "ok", any word not matched above ends here.
    return mb::kIdOk;
}
