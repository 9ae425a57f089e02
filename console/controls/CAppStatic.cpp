// The coloured static label.

#include "CAppStatic.h"

#include <QApplication>
#include <QPalette>

// Keeps the text colour, background and font in members, taken at first from the application's
// own, and ApplyLook hands all of them to the label after each change.
CAppStatic::CAppStatic(QWidget* parent)
    : QLabel(parent), m_textColor(QApplication::palette().color(QPalette::WindowText)),
      m_backgroundColor(QApplication::palette().color(QPalette::Button)), m_font(QApplication::font())
{
    // Without this the label would not paint the Window colour that ApplyLook sets.
    setAutoFillBackground(true);
    ApplyLook();
}

void CAppStatic::SetTextColor(const QColor& color)
{
    m_textColor = color;
    ApplyLook();
}

void CAppStatic::SetBold(bool bold)
{
    m_font.setWeight(bold ? QFont::Bold : QFont::Normal);
    ApplyLook();
}

void CAppStatic::SetFontSize(int points)
{
    // A size of zero or less keeps the old one.
    if (points > 0)
        m_font.setPointSize(points);
    ApplyLook();
}

void CAppStatic::ApplyLook()
{
    QPalette look = palette();
    look.setColor(QPalette::WindowText, m_textColor);
    look.setColor(QPalette::Window, m_backgroundColor);
    setPalette(look);
    setFont(m_font);
    repaint();
}
