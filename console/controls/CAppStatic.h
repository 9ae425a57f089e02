#pragma once
// A static text label with its own text colour, background and font (the
// title line of the About box).

#include <QColor>
#include <QFont>
#include <QLabel>

class CAppStatic : public QLabel
{
    Q_OBJECT

public:
    explicit CAppStatic(QWidget* parent = nullptr);

    // Each setting repaints the label at once.
    void SetTextColor(const QColor& color);
    void SetBold(bool bold);
    void SetFontSize(int points);

    QColor GetTextColor() const { return m_textColor; }
    QColor GetBackgroundColor() const { return m_backgroundColor; }

private:
    void ApplyLook();

    QColor m_textColor;
    QColor m_backgroundColor;
    QFont m_font;
};
