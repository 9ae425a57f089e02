#pragma once
// The splash window of the start-up: a frameless, top-most window centred on
// the screen that shows KORVO_SplashScreen.bmp (from the stored-data folder,
// else the program folder). While it is shown, a key or mouse press anywhere
// in the application closes it and is consumed.

#include <QPixmap>
#include <QWidget>

class CSplashWnd : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* kBitmapName = "KORVO_SplashScreen.bmp";

    static void EnableSplashScreen(bool enable);
    // Shows the splash when enabled and none is shown; a bitmap missing in
    // both folders shows nothing and says nothing.
    static void ShowSplashScreen(const QString& storedDataFolder, const QString& programFolder,
                                 QWidget* mainWindow = nullptr);
    static void HideSplashScreen();
    // The splash shown now, or null.
    static CSplashWnd* Current();
    // True (the event consumed) for a press while a splash is shown.
    static bool PreTranslateAppMessage(const QEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit CSplashWnd(const QPixmap& bitmap);
    ~CSplashWnd() override;

    QPixmap m_bitmap;
};
