#pragma once
// The application's message boxes: every box of the console goes through one
// object, which the program shows with Qt and which tests answer by script.
// Styles and answers keep the values of the platform's message box.

#include <QString>
#include <QStringList>

namespace mb {
inline constexpr unsigned kOk = 0x0;
inline constexpr unsigned kOkCancel = 0x1;
inline constexpr unsigned kYesNoCancel = 0x3;
inline constexpr unsigned kYesNo = 0x4;
inline constexpr unsigned kIconError = 0x10;
inline constexpr unsigned kIconQuestion = 0x20;
inline constexpr unsigned kIconWarning = 0x30;
inline constexpr unsigned kIconInformation = 0x40;
inline constexpr unsigned kButtonsMask = 0xF;
inline constexpr unsigned kIconMask = 0xF0;

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
} // namespace mb

class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    // Shows the text with the style's buttons and icon: the answer.
    virtual int Show(const QString& text, unsigned style) = 0;
};

// Boxes on the screen.
class QtMessageBoxes final : public MessageBoxes
{
public:
    explicit QtMessageBoxes(QString title) : m_strTitle(std::move(title)) {}
    int Show(const QString& text, unsigned style) override;
    void SetTitle(const QString& title) { m_strTitle = title; }

private:
    QString m_strTitle;
};

// Boxes answered from a script: one answer per line ("ok", "yes", "no",
// "cancel"), taken in order; once the script is used up every box gets its
// first button. Each box shown is appended to the record file, when one is
// named, as one line: its style in hexadecimal, a tab and its text (line
// feeds written as "\n").
class ScriptedMessageBoxes final : public MessageBoxes
{
public:
    ScriptedMessageBoxes(QStringList answers, QString recordFile);
    // The script and record named by KORVO_CONSOLE_BOX_SCRIPT and
    // KORVO_CONSOLE_BOX_RECORD; null when the first is not set.
    static ScriptedMessageBoxes* FromEnvironment();

    int Show(const QString& text, unsigned style) override;
    const QStringList& Shown() const { return m_shown; }
    // More answers, after those not yet taken.
    void AddAnswers(const QStringList& answers) { m_answers.append(answers); }
    // The answers no box has taken yet.
    const QStringList& Unused() const { return m_answers; }

private:
    QStringList m_answers;
    QString m_strRecordFile;
    QStringList m_shown;
};

// The first button of a style.
int DefaultAnswer(unsigned style);
