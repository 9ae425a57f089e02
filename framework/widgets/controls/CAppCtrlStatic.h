#pragma once
// The static text of the control family: shows a value's text (line feeds
// as line breaks) once a link is set; ignores "wmReadOnly".

#include "CAppCtrlLink.h"
#include "CAppRuntimeClass.h"
#include "KORVO_Kel_export.h"

#include <QColor>
#include <QLabel>

class CAppResources;

class KORVO_KEL_EXPORT CAppCtrlStatic : public QLabel, public kel::widgets::CtrlLink
{
    KEL_DECLARE_ROOT_DYNCREATE(CAppCtrlStatic)

public:
    CAppCtrlStatic();
    ~CAppCtrlStatic() override;

    // Without a link nothing changes.
    void SetValue(const QString& text);
    // Accepted and not used.
    void SetTextColor(const QColor& color);
    void PreSubclassWindow() override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};
