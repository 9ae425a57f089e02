#pragma once
// The "General Configuration" page of a class 1 tag that the scanner module
// produces: the tag node's designation and the produced tag's name and
// size.

#include "CHelpPage.h"

#include <QString>

class CAppParam;
class CAppParamGroup;
class CAppResources;

class CPageSlaveClass1Tag : public CHelpPage
{
public:
    static constexpr unsigned kDialogId = 20165;
    static constexpr int kNameLimit = 50;
    static constexpr int kCommentLimit = 80;
    static constexpr int kTagNameLimit = 255;
    static constexpr qint64 kMinimumSize = 2;
    static constexpr qint64 kMaximumSize = 1444;

    CPageSlaveClass1Tag();
    CPageSlaveClass1Tag(CAppParam* node, CAppResources* resources);
    ~CPageSlaveClass1Tag() override;

    int OnInitDialog() override;
    int OnKillActive() override;
    int UpdateData(int save) override;

    void OnNumberChosen(int index);

    // 1 when every character of the name has a code from 32 to 255.
    static int HasOnlyTagCharacters(const QString& name);

private:
    CAppParamGroup* node() const;
    QWidget* control(unsigned id) const;
    void showConnectionId();

    CAppParam* m_pNode = nullptr;
    CAppResources* m_pResources = nullptr;
    QString m_strName;
    QString m_strComment;
    QString m_strTagName;
    quint32 m_dwTagSize = 0;
};
