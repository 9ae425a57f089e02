#pragma once
// The "General Configuration" page of a local slave (the scanner module
// seen as a target by other scanners): its designation, its assembly
// instances and sizes, placed by each assembly's type, and its heartbeat
// connections.

#include "CHelpPage.h"

#include <QString>

class CAppParam;
class CAppParamGroup;
class CAppResources;

class CPageSlaveGeneral : public CHelpPage
{
public:
    static constexpr unsigned kDialogId = 11012;
    static constexpr int kNameLimit = 50;
    static constexpr int kCommentLimit = 80;

    // Assembly types and the most groups a local slave holds.
    enum AssemblyType { kConfiguration = 1, kInput = 2, kOutput = 3, kListenOnly = 4, kInputOnly = 5 };
    static constexpr int kAssemblyGroups = 5;

    CPageSlaveGeneral();
    CPageSlaveGeneral(CAppParam* node, CAppResources* resources);
    ~CPageSlaveGeneral() override;

    int OnInitDialog() override;
    int OnSetActive() override;
    int OnKillActive() override;
    int UpdateData(int save) override;

    void OnNumberChosen(int index);
    void OnHeartbeatClicked();

private:
    CAppParamGroup* node() const;
    QWidget* control(unsigned id) const;
    void showConnectionId();
    void showHeartbeatFields();
    CAppParamGroup* assembly(int index, int& type) const;
    void loadAssembly(CAppParamGroup* group, int type);
    void storeAssembly(CAppParamGroup* group, int type);
    bool checkFields() const;
    void applyDiagnosticMode();

    CAppParam* m_pNode = nullptr;
    CAppResources* m_pResources = nullptr;
    QString m_strName;
    QString m_strComment;
};
