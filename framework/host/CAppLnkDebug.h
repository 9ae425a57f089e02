#pragma once
// The developer page: every member that a parameter describes to the record
// visitor, one row of name and text per member, shown read-only.

#include "CAppLnkSheet.h"
#include "KORVO_Kel_export.h"

#include <QList>
#include <QPair>
#include <QString>

class KORVO_KEL_EXPORT CAppLnkDebug : public CAppLnkSheet
{
    KEL_DECLARE_DYNCREATE(CAppLnkDebug)

public:
    CAppLnkDebug();
    ~CAppLnkDebug() override;

    // Collects the rows of the user parameter: its class, then its members.
    void OnUserCreate() override;
    // Member name and text, in the order the parameter gives them.
    const QList<QPair<QString, QString>>& GetRows() const { return m_Rows; }

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    QList<QPair<QString, QString>> m_Rows;
};
