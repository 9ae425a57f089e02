// The start-up splash and the filter that closes it.

#include "CSplashWnd.h"

#include "NativePath.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPainter>
#include <QScreen>

namespace {

// Shows a start-up picture and takes it away at the first press. The enabled flag, the shown
// splash and the event filter are function-local statics, so one splash at most is current.
// EnableSplashScreen has to come before ShowSplashScreen, which installs the filter on the
// application; the filter passes events to PreTranslateAppMessage, and a press there leads to
// HideSplashScreen.
bool& SplashEnabled()
{
    static bool enabled = false;
    return enabled;
}

CSplashWnd*& ShownSplash()
{
    static CSplashWnd* shown = nullptr;
    return shown;
}

// Consumes presses for the whole application while a splash is shown.
class SplashFilter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override { return CSplashWnd::PreTranslateAppMessage(event); }
};

SplashFilter& Filter()
{
    static SplashFilter filter;
    return filter;
}

QPixmap LoadSplashBitmap(const QString& storedDataFolder, const QString& programFolder)
{
    for (const QString& folder : {storedDataFolder, programFolder}) {
        const QString path = korvo::platform::joinPath(folder, QLatin1String(CSplashWnd::kBitmapName));
        if (folder.isEmpty() || !QFileInfo(path).isFile())
            continue;
        QPixmap bitmap(path, "BMP");
        // A file that exists but does not load is passed over too, so the second folder gets its
        // turn.
        if (!bitmap.isNull())
            return bitmap;
    }
    return QPixmap();
}

} // namespace

CSplashWnd::CSplashWnd(const QPixmap& bitmap)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_bitmap(bitmap)
{
    setObjectName(QStringLiteral("CSplashWnd"));
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::ArrowCursor);
    setFixedSize(bitmap.deviceIndependentSize().toSize());
}

CSplashWnd::~CSplashWnd()
{
    // Covers a splash destroyed without HideSplashScreen, for instance along with its parent. One
    // that was hidden first is no longer current and must leave the filter alone.
    if (ShownSplash() == this) {
        ShownSplash() = nullptr;
        qApp->removeEventFilter(&Filter());
    }
}

void CSplashWnd::EnableSplashScreen(bool enable)
{
    SplashEnabled() = enable;
}

void CSplashWnd::ShowSplashScreen(const QString& storedDataFolder, const QString& programFolder,
                                  QWidget* mainWindow)
{
    if (!SplashEnabled() || ShownSplash())
        return;
    const QPixmap bitmap = LoadSplashBitmap(storedDataFolder, programFolder);
    if (bitmap.isNull())
        return;
    auto* splash = new CSplashWnd(bitmap);
    // The flags are passed again because setParent without them would turn the splash into a child
    // widget inside the main window.
    if (mainWindow)
        splash->setParent(mainWindow, splash->windowFlags());
    if (QScreen* screen = QApplication::primaryScreen()) {
        QRect area = splash->rect();
        area.moveCenter(screen->geometry().center());
        splash->move(area.topLeft());
    }
    ShownSplash() = splash;
    qApp->installEventFilter(&Filter());
    splash->show();
    // Paints at once instead of waiting for the event loop.
    splash->repaint();
}

void CSplashWnd::HideSplashScreen()
{
    CSplashWnd* splash = ShownSplash();
    if (!splash)
        return;
    // Cleared before close, so that the destructor, which runs later through WA_DeleteOnClose,
    // does not take a newer splash for this one.
    ShownSplash() = nullptr;
    qApp->removeEventFilter(&Filter());
    splash->close();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window != splash)
            window->update();
    }
}

CSplashWnd* CSplashWnd::Current()
{
    return ShownSplash();
}

bool CSplashWnd::PreTranslateAppMessage(const QEvent* event)
{
    if (!ShownSplash() || !event)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
        HideSplashScreen();
        return true;
    default:
        return false;
    }
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_bitmap);
}
