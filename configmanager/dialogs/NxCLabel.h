#pragma once
// The library's label control: window-text colour on the button face in the
// default font at start, with setters for colours, font, border and text, a
// link mode (a click opens the label's text with the desktop's viewer), a
// link cursor, and flashing of the text or of the background every 500 ms.

#include <QColor>
#include <QLabel>
#include <QTimer>

#include <functional>

class NxCLabel : public QLabel
{
public:
    static constexpr int kFlashIntervalMs = 500;

    explicit NxCLabel(QWidget* parent = nullptr);

    NxCLabel& SetText(const QString& text);
    NxCLabel& SetTextColor(const QColor& colour);
    NxCLabel& SetBkColor(const QColor& colour);
    NxCLabel& SetFontName(const QString& face);
    NxCLabel& SetFontSize(int points);
    NxCLabel& SetFontBold(bool bold);
    NxCLabel& SetFontItalic(bool italic);
    NxCLabel& SetFontUnderline(bool underline);
    NxCLabel& SetBorder(bool border);
    NxCLabel& SetSunken(bool sunken);
    NxCLabel& SetLink(bool link);
    NxCLabel& SetLinkCursor(const QCursor& cursor);
    NxCLabel& FlashText(bool flash);
    NxCLabel& FlashBackground(bool flash);

    bool IsLink() const { return m_bLink; }
    const QTimer& FlashTimer() const { return m_timer; }
    // One tick of the flashing: text or background changes over.
    void OnTimer();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    NxCLabel& ChangeFont(const std::function<void(QFont&)>& change);
    void ApplyColours();
    void UpdateTimer();

    QString m_strText;
    QColor m_textColour;
    QColor m_backgroundColour;
    QCursor m_linkCursor;
    QTimer m_timer;
    bool m_bLink = false;
    bool m_bFlashText = false;
    bool m_bFlashBackground = false;
    bool m_bFlashState = false;
};
