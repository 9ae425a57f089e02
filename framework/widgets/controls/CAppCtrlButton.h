#pragma once
// The push button of the control family, drawn by itself: an icon left of
// or above the text, its own colours for the active (hovered or pressed)
// and inactive state, and a flat form that shows its edge only while the
// mouse is over it. A click is reported to the link.
//
// Built with KORVO_CTRL_MFC_BUILD the same source gives the protocol
// library's CMFCCtrlButton: no link, no registration, no "wmReadOnly"; its
// dialog handles the click itself.

#include "KORVO_Kel_export.h"

#include <QColor>
#include <QIcon>
#include <QPushButton>

#if defined(KORVO_CTRL_MFC_BUILD)
#define KEL_CTRL_BUTTON CMFCCtrlButton
#define KEL_CTRL_BUTTON_EXPORT
#else
#include "CAppCtrlLink.h"
#include "CAppRuntimeClass.h"
#define KEL_CTRL_BUTTON CAppCtrlButton
#define KEL_CTRL_BUTTON_EXPORT KORVO_KEL_EXPORT
class CAppResources;
#endif

class KEL_CTRL_BUTTON_EXPORT KEL_CTRL_BUTTON : public QPushButton
#if !defined(KORVO_CTRL_MFC_BUILD)
    ,
                                               public kel::widgets::CtrlLink
#endif
{
#if !defined(KORVO_CTRL_MFC_BUILD)
    KEL_DECLARE_ROOT_DYNCREATE(CAppCtrlButton)
#endif

public:
    KEL_CTRL_BUTTON();
    ~KEL_CTRL_BUTTON() override;

    // Colours; the button repaints when repaint is exactly 1.
    void SetActiveBgColor(const QColor& color, int repaint = 1);
    void SetActiveFgColor(const QColor& color, int repaint = 1);
    void SetInactiveBgColor(const QColor& color, int repaint = 1);
    void SetInactiveFgColor(const QColor& color, int repaint = 1);
    // The system's button face and button text colours.
    void SetDefaultActiveBgColor(int repaint = 1);
    void SetDefaultInactiveBgColor(int repaint = 1);
    void SetDefaultActiveFgColor(int repaint = 1);
    void SetDefaultInactiveFgColor(int repaint = 1);
    QColor GetActiveBgColor() const
    {
        return m_crActiveBg;
    }
    QColor GetActiveFgColor() const
    {
        return m_crActiveFg;
    }
    QColor GetInactiveBgColor() const
    {
        return m_crInactiveBg;
    }
    QColor GetInactiveFgColor() const
    {
        return m_crInactiveFg;
    }

    // 0 icon left of the text, 1 icon above it; other values keep the
    // alignment. Always repaints.
    void SetAlign(int align);
    int GetAlign() const
    {
        return m_nAlign;
    }
    void SetFlat(int flat);
    int GetFlat() const
    {
        return m_bIsFlat;
    }
    void SetShowText(int show);
    int GetShowText() const
    {
        return m_bShowText;
    }
    void DrawBorder(int draw)
    {
        m_bDrawBorder = draw;
    }
    // The icons of the icon table by number; an inactive number of 0 uses
    // the active icon for both states. A number without icon stores none.
    void SetIcon(int activeIcon, int inactiveIcon, quint8 width, quint8 height);
    int IsHover() const
    {
        return m_bMouseOnButton;
    }

    static QString GetVersionC()
    {
        return QStringLiteral("2.2");
    }
    static short GetVersionI()
    {
        return 22;
    }

#if !defined(KORVO_CTRL_MFC_BUILD)
    void PreSubclassWindow() override;
#endif

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
#if !defined(KORVO_CTRL_MFC_BUILD)
    bool event(QEvent* event) override;
#endif

private:
#if !defined(KORVO_CTRL_MFC_BUILD)
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
#endif

    void Repaint(int repaint);
    void DrawEdges(class QPainter& painter, QRect& rect, bool pressed, bool focused);
    // Draws the icon and shrinks the caption rectangle as its placement asks.
    void DrawTheIcon(QPainter& painter, QRect& caption, bool active, bool pressed, bool hasText);
    void DrawTheText(QPainter& painter, QRect caption, const QString& text, bool active, bool pressed);

    int m_nAlign = 0;
    int m_bShowText = 1;
    int m_bDrawBorder = 1;
    int m_bIsFlat = 0;
    int m_bMouseOnButton = 0;
    QIcon m_hIconActive;
    QIcon m_hIconInactive;
    quint8 m_cyIcon = 0;
    quint8 m_cxIcon = 0;
    QColor m_crInactiveBg;
    QColor m_crInactiveFg;
    QColor m_crActiveBg;
    QColor m_crActiveFg;
};
