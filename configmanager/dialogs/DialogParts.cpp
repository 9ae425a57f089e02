// Controls and layouts shared by the configuration dialogs.

#include "DialogParts.h"

#include "ConfigManagerHost.h"
#include "ConfigNames.h"

#include "ConfigManagerIds.h"
#include "ConfigManagerStrings.h"
#include "DescCnf.h"
#include "DescCnfKeys.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Builds the controls and the common layout of the configuration dialogs, checks their name field
// and writes the description file of a new configuration. Controls carry their id as object name
// and belong to the parent they are given. ReadDialogName joins the length check with
// CheckDialogName, while WriteNewDescription expects an existing folder and tries to undo it on
// failure.
QLineEdit* MakeEdit(QWidget* parent, const QString& controlId, int maxUnits, bool readOnly)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(controlId);
    edit->setMaxLength(maxUnits);
    edit->setReadOnly(readOnly);
    return edit;
}

QPushButton* MakeButton(QWidget* parent, const QString& controlId, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(controlId);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press the
    // one with the focus. With this off, Enter goes to the button set as default.
    button->setAutoDefault(false);
    return button;
}

QGridLayout* LayoutFieldsWithOkCancel(QDialog& dialog, const QList<std::pair<QString, QWidget*>>& rows)
{
    auto* grid = new QGridLayout(&dialog);
    int row = 0;
    for (const auto& [label, field] : rows) {
        grid->addWidget(new QLabel(label, &dialog), row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
    QPushButton* ok = MakeButton(&dialog, QStringLiteral("1"), QStringLiteral("OK"));
    ok->setDefault(true);
    QPushButton* cancel = MakeButton(&dialog, QStringLiteral("2"), QStringLiteral("Cancel"));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // After the loop row is the number of fields: with two fields in rows 0 and 1 the buttons land
    // in row 2, across both columns.
    grid->addLayout(buttons, row, 0, 1, 2);
    return grid;
}

bool CheckMaxChars(const QLineEdit* field, int maxUnits)
{
    // size() counts UTF-16 units, so a character outside the basic plane counts as two. Exactly
    // maxUnits is still accepted.
    if (field->text().size() <= maxUnits)
        return true;
    AppMessageBox(ConfigManagerFormat(cfgmgr::kPromptTooLong, {QString::number(maxUnits)}));
    return false;
}

bool ReadDialogName(const QLineEdit* field, QString* name)
{
    if (!CheckMaxChars(field, cfgmgr::kMaxNameUnits))
        return false;
    *name = field->text();
    // The name has been handed over by now even if this check fails, so callers must go by the
    // return value.
    return CheckDialogName(*name);
}

bool WriteNewDescription(QWidget* owner, const QString& folder, const QString& description)
{
    const QString file = folder + u'/' + QString::fromUtf16(DescCnfFileName);
    const QString today = DescCnf_FormatDate(QDate::currentDate());
    QString reason;
    // The chain stops at the first failure, which leaves that step's reason for the message. The
    // description comes after DescCnf_MakeUnicode so that it goes into a file already in UTF-16.
    if (DescCnf_Write(file, QString::fromUtf16(DescCnfKeyCreate), today, &reason) &&
        DescCnf_Write(file, QString::fromUtf16(DescCnfKeyModif), today, &reason) &&
        DescCnf_MakeUnicode(file, &reason) &&
        DescCnf_Write(file, QString::fromUtf16(DescCnfKeyDescription), description, &reason))
        return true;
    DialogMessageBox(owner,
                     ConfigManagerFormat(cfgmgr::kMsgFailedTo, {ConfigManagerString(cfgmgr::kWordCreate)}) +
                         u'\n' + reason);
    // rmdir removes only an empty folder, so the file has to go first.
    QFile::remove(file);
    QDir().rmdir(folder);
    return false;
}
