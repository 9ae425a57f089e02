#pragma once
// The output window's preferences: whether messages carry their date and
// their level, and the largest size of the log file in KB (1 to 2000000).
// The caller fills the three fields and applies them after OK.

#include <QDialog>

class MessageBoxes;
class QCheckBox;
class QLineEdit;

class CDlgPreferences : public QDialog
{
    Q_OBJECT

public:
    static constexpr unsigned kTemplateId = 270;
    static constexpr unsigned kMaxLogSizeId = 5383;
    static constexpr unsigned kAddDateId = 5384;
    static constexpr unsigned kAddLevelId = 5385;
    static constexpr quint32 kLeastLogSize = 1;
    static constexpr quint32 kMostLogSize = 2000000;

    explicit CDlgPreferences(MessageBoxes& boxes, QWidget* parent = nullptr);

    // Puts the fields into the controls; done when the dialog is shown.
    void UpdateControls();

    int m_bAddDate = 1;
    int m_bAddLevel = 1;
    quint32 m_nMaxLogSize = 1024;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnOK();

    MessageBoxes& m_boxes;
    QCheckBox* m_pAddDate = nullptr;
    QCheckBox* m_pAddLevel = nullptr;
    QLineEdit* m_pMaxLogSize = nullptr;
};
