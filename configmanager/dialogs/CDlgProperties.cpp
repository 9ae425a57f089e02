// The properties dialog and the making of a new configuration's folder.

#include "CDlgProperties.h"

#include "DialogParts.h"

#include "ConfigManagerHost.h"
#include "ConfigNames.h"
#include "ConfigRoot.h"

#include "ConfigManagerIds.h"
#include "ConfigManagerStrings.h"
#include "DescCnf.h"
#include "DescCnfKeys.h"

#include <QDir>
#include <QLineEdit>

// Edits a configuration's name and description, and makes the folder when the configuration is
// new. The caller sets the name, then the mode, then calls OnInitDialog to fill the fields.
// Accepting copies the fields back into the members, where the caller reads them; writing the
// description file is left to the caller.
CDlgProperties::CDlgProperties(QWidget* parent)
    : QDialog(parent), m_pDescription(MakeEdit(this, QStringLiteral("2015"), cfgmgr::kMaxDescriptionUnits)),
      m_pName(MakeEdit(this, QStringLiteral("2048"), cfgmgr::kMaxNameUnits))
{
    setObjectName(QStringLiteral("2005"));
    setWindowTitle(QStringLiteral("Properties"));
    LayoutFieldsWithOkCancel(*this, {{QStringLiteral("Configuration name :"), m_pName},
                                     {QStringLiteral("Description :"), m_pDescription}});
    m_pName->setFocus();
}

void CDlgProperties::SetMode(int mode)
{
    m_nMode = mode;
    if (mode == ModeProperties) {
        // The path is built from the name, so SetName must come before SetMode here.
        m_strDescPath = ConfigFolderOf(m_strName) + u'/' + QString::fromUtf16(DescCnfFileName);
        m_strDescription = DescCnf_Read(m_strDescPath, QString::fromUtf16(DescCnfKeyDescription));
    }
}

void CDlgProperties::OnInitDialog()
{
    setWindowTitle(
        ConfigManagerString(m_nMode == ModeNew ? cfgmgr::kTitleNewConfig : cfgmgr::kTitleProperties));
    m_pName->setText(m_strName);
    m_pDescription->setText(m_strDescription);
    m_pName->setReadOnly(m_nMode == ModeProperties);
}

void CDlgProperties::accept()
{
    // A refused description returns before either member changes; a refused name comes after the
    // new description has been taken over.
    if (!CheckMaxChars(m_pDescription, cfgmgr::kMaxDescriptionUnits))
        return;
    m_strDescription = m_pDescription->text();
    if (!ReadDialogName(m_pName, &m_strName))
        return;
    if (m_nMode == ModeNew && !CreateConfigFolder())
        return;
    QDialog::accept();
}

bool CDlgProperties::CreateConfigFolder()
{
    // Only the check sees the upper-case form; the folder keeps the spelling typed.
    if (!CheckConfigName(m_strName.toUpper()))
        return false;
    if (!FindNameIgnoringCase(ListConfigurations(), m_strName).isEmpty()) {
        DialogMessageBox(this, ConfigManagerString(cfgmgr::kMsgAlreadyExists));
        return false;
    }
    // With an empty root the path would be a bare name, made in the process's working directory.
    // mkdir also fails when the folder already exists.
    if (ConfigRoot().isEmpty() || !QDir().mkdir(ConfigRoot() + m_strName)) {
        DialogMessageBox(
            this, ConfigManagerFormat(cfgmgr::kMsgFailedTo, {ConfigManagerString(cfgmgr::kWordCreate)}));
        return false;
    }
    return true;
}
