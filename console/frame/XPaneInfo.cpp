// Defaults of a pane and the meaning of its mode word.

#include "XPaneInfo.h"

#include <QApplication>
#include <QPalette>

// Gives a pane its default colours and font and translates its mode word for Qt. The defaults are
// read from QApplication, which must therefore exist before a pane is made. One mode word holds
// both the pane's kind, which IsTextPane masks out, and the DT_ bits that TextFlags maps to Qt
// flags.
XPaneInfo::XPaneInfo()
{
    QPalette palette = QApplication::palette();
    QColor face = palette.color(QPalette::Button);
    // Halving each channel gives a darker shade of the face: 240 becomes 120.
    m_crText[0] = QColor(face.red() / 2, face.green() / 2, face.blue() / 2);
    m_crText[1] = QApplication::palette("QMenu").color(QPalette::Text);
    m_crBack[0] = m_crBack[1] = face;
    m_font = QApplication::font();
}

bool XPaneInfo::IsTextPane() const
{
    quint32 kind = m_nMode & kKindMask;
    return kind == XSB_TEXT || kind == XSB_TEXT_ALT;
}

int XPaneInfo::TextFlags() const
{
    int flags = 0;
    // Centre wins if both bits are set; with neither, the text goes left.
    if (m_nMode & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (m_nMode & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (m_nMode & DT_VCENTER)
        flags |= Qt::AlignVCenter;
    else if (m_nMode & DT_BOTTOM)
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    if (m_nMode & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    if (m_nMode & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (m_nMode & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    if (m_nMode & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    // Without the no-prefix flag an '&' underlines the character after it.
    if (!(m_nMode & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    return flags;
}
