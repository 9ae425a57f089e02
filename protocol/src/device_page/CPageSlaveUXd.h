#pragma once
// The general page of a local slave of the UX-d controller series: its
// designation (name, number, active configuration, comment), its
// connection number, and exactly two assemblies, one per direction, each
// with an instance and a size. The number chosen is stored at once; the
// designation and the assemblies when the page is left, after their
// ranges were checked.

#include "CHelpPage.h"

#include <QString>

#include <optional>

class CAppParam;
class CAppParamGroup;
class CAppResources;

class CPageSlaveUXd : public CHelpPage
{
public:
    static constexpr unsigned kDialogId = 20167;
    enum : unsigned {
        IDC_NAME = 11018,
        IDC_NUMBER = 11019,
        IDC_ACTIVE = 11022,
        IDC_COMMENT = 11020,
        IDC_CONNECTION = 11175,
        IDC_OT_INSTANCE = 1001,
        IDC_OT_SIZE = 1002,
        IDC_TO_INSTANCE = 1003,
        IDC_TO_SIZE = 1004,
    };
    static constexpr int kNameLimit = 50;
    static constexpr int kCommentLimit = 80;
    // The assembly types of "LINK_IO_ASSY_TYPE".
    static constexpr quint32 kOriginatorToTarget = 2;
    static constexpr quint32 kTargetToOriginator = 3;

    CPageSlaveUXd();
    CPageSlaveUXd(CAppParam* node, CAppResources* resources);

    int OnInitDialog() override;
    int OnSetActive() override;
    int OnKillActive() override;
    int UpdateData(int save) override;

    // The number list's choice accepted: the node takes it at once.
    void OnNumberSelected();

    // The control's text as a number: its leading decimal digits (0 when it
    // starts with none); none when it does not fit 32 bits or is negative.
    static std::optional<quint32> ReadNumber(const QString& text);

private:
    template <typename T> T* control(unsigned id) const;
    void ShowConnectionId();
    void ShowAssembly(const QString& key);
    void StoreAssembly(const QString& key);
    int CheckAssemblies();
    int CheckRange(unsigned id, quint32 minimum, quint32 maximum);
    void SetDiagReadOnly();
    void StoreNumber(CAppParamGroup* assembly, const QString& key, unsigned id);

    CAppParamGroup* m_pNode = nullptr;
    CAppResources* m_pResources = nullptr;
    QString m_strComment;
    QString m_strName;
};

void InstallSlaveUXdPage();
void UninstallSlaveUXdPage();
