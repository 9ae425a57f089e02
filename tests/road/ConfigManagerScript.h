#pragma once
// The configuration manager's boxes, dialogs and file dialogs answered by a
// script through the library's scripted host while the object lives (one
// request a line: "dialog <id> <steps>", "save <file>", "open <file>",
// "box <answer>"); what it was asked is recorded. Each script has files of
// its own: the host reads a script once per file name.

#include <QString>
#include <QStringList>

namespace korvo::road {

class ConfigManagerScript
{
public:
    explicit ConfigManagerScript(const QStringList& lines);
    ~ConfigManagerScript();
    ConfigManagerScript(const ConfigManagerScript&) = delete;
    ConfigManagerScript& operator=(const ConfigManagerScript&) = delete;

    // The requests the manager made while this script answered, in order.
    QStringList Asked() const;
    // A file of the scripts' own folder (for what a step saves and opens).
    static QString File(const QString& name);

private:
    QString m_script;
    QString m_record;
};

} // namespace korvo::road
