#pragma once
// The output bar: a sizing bar whose pages (the output message list) sit
// above a tab control at its bottom, one tab per page.

#include "CSizingControlBar.h"

#include <QList>
#include <QPixmap>
#include <QString>

#include <functional>
#include <vector>

class QTabBar;

class CSizingEditBar : public CSizingControlBar
{
    Q_OBJECT

public:
    static constexpr unsigned kTabControlId = 482;
    static constexpr unsigned kTabBitmapId = 240;
    // A tab's name keeps at most this many characters.
    static constexpr qsizetype kMaximumTabName = 31;

    // Makes a page's window with the given parent; null when it cannot.
    using ViewFactory = std::function<QWidget*(QWidget* parent)>;

    explicit CSizingEditBar(QWidget* parent = nullptr);
    ~CSizingEditBar() override;

    bool Create(QMainWindow* frame, const QSize& defaultSize, unsigned controlId,
                Qt::DockWidgetAreas allowedAreas = Qt::AllDockWidgetAreas) override;

    // Adds a page and its tab; false (and no tab) when the view is not made.
    bool AddView(const QString& name, const ViewFactory& createView);
    // Shows the page of that index; -1 and the current index change nothing.
    void SetActiveView(int index);

    int GetActiveIndex() const { return m_nActiveTab; }
    QWidget* GetActiveView() const { return m_pActiveView; }
    QWidget* GetView(int index) const;
    int GetViewCount() const { return static_cast<int>(m_views.size()); }
    QTabBar* GetTabControl() const { return m_pTabCtrl; }
    const QList<QPixmap>& GetImages() const { return m_images; }

signals:
    // The page shown now, the frame's active view.
    void activeViewChanged(QWidget* view);

protected:
    void OnClientResized(const QSize& size) override;

private:
    struct Page
    {
        QWidget* window;
        QString name;
    };

    void LoadImages();

    QTabBar* m_pTabCtrl = nullptr;
    std::vector<Page> m_views;
    QList<QPixmap> m_images;
    int m_nActiveTab = 0;
    QWidget* m_pActiveView = nullptr;
};
