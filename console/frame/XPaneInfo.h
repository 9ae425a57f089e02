#pragma once
// How the status bar paints one pane: text colour, background colour and
// text for the disabled (index 0) and the enabled (index 1) state, the font,
// and the mode word (text-drawing format in bits 0-19, pane kind in 20-23).

#include <QColor>
#include <QFont>
#include <QString>

struct XPaneInfo
{
    // Pane kinds of the mode word; both are text panes.
    static constexpr quint32 kKindMask = 0x00F00000;
    static constexpr quint32 XSB_TEXT = 0x00100000;
    static constexpr quint32 XSB_TEXT_ALT = 0x00200000;
    static constexpr quint32 kFormatMask = 0x000FFFFF;

    // Text-drawing format flags of the mode word.
    static constexpr quint32 DT_CENTER = 0x0001;
    static constexpr quint32 DT_RIGHT = 0x0002;
    static constexpr quint32 DT_VCENTER = 0x0004;
    static constexpr quint32 DT_BOTTOM = 0x0008;
    static constexpr quint32 DT_WORDBREAK = 0x0010;
    static constexpr quint32 DT_SINGLELINE = 0x0020;
    static constexpr quint32 DT_EXPANDTABS = 0x0040;
    static constexpr quint32 DT_NOCLIP = 0x0100;
    static constexpr quint32 DT_NOPREFIX = 0x0800;

    // The defaults: disabled text in the button face halved, enabled text in
    // the menu-text colour, button-face backgrounds, no texts, the default
    // GUI font, a text pane drawn at the top left.
    XPaneInfo();

    bool IsTextPane() const;
    // The mode's format as Qt alignment and text flags.
    int TextFlags() const;

    QColor m_crText[2];
    QColor m_crBack[2];
    QString m_strText[2];
    QFont m_font;
    quint32 m_nMode = XSB_TEXT;
};
