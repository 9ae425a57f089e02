#pragma once
// The About box: the console's title in large blue letters, the legal
// warning, the maker's notice, the manufacturer and the version.

#include <QDialog>

class CAppInfo;
class CAppStatic;
class QLabel;

class CDlgAbout : public QDialog
{
    Q_OBJECT

public:
    static constexpr unsigned kTemplateId = 298;
    static constexpr unsigned kTitleId = 5404;
    static constexpr unsigned kWarningId = 5405;
    static constexpr unsigned kManufacturerId = 5406;
    static constexpr unsigned kVersionId = 5407;

    CDlgAbout(const CAppInfo& info, const QString& version, QWidget* parent = nullptr);

    CAppStatic* GetTitleLabel() const { return m_pTitle; }

private:
    CAppStatic* m_pTitle = nullptr;
};
