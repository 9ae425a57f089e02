#pragma once
// A link page of the online pages in its real sheet window, shown without
// a modal loop: the link joins the sheet as the framework joins it, the
// window opens (the page's OnUserInit runs), and the test drives the
// page's controls by their control ids.

#include "CAppLnkSheet.h"
#include "CAppPage.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CAppSheet.h"
#include "CAppSheetDialog.h"

#include <QApplication>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace korvo::test {

template <typename Link> class LinkPageWindow
{
public:
    LinkPageWindow()
    {
        resources.Init();
        link = std::make_unique<Link>();
        link->SetResources(&resources);
        link->SetUserParam(&node);
        link->SetProfile(&resources);
        link->SetSheet(&sheet);
        link->OnUserCreate();
        window = std::make_unique<CAppSheetDialog>(sheet);
        window->Open();
    }
    ~LinkPageWindow() { Close(); }
    LinkPageWindow(const LinkPageWindow&) = delete;
    LinkPageWindow& operator=(const LinkPageWindow&) = delete;

    CAppPage* Page() const { return sheet.GetAppPage(0); }
    template <typename T> T* Control(unsigned id) const
    {
        QWidget* page = sheet.GetAppPage(0);
        return page ? page->findChild<T*>(QString::number(id)) : nullptr;
    }
    // The window ends (Cancel) and the link goes, as the sheet's end does.
    void Close()
    {
        if (window && !window->IsFinished())
            window->Finish(CAppSheet::END_CANCEL);
        link.reset();
        window.reset();
    }
    // Lets queued work of the page's thread run until the condition holds
    // (at most the given rounds of 10 ms each); whether it came to hold.
    static bool ProcessUntil(const std::function<bool()>& condition, int rounds = 1000)
    {
        for (int round = 0; round < rounds && !condition(); ++round) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            QApplication::processEvents();
        }
        return condition();
    }

    CAppResources resources;
    CAppParamGroup node{QStringLiteral("Online Action")};
    CAppSheet sheet;
    std::unique_ptr<Link> link;
    std::unique_ptr<CAppSheetDialog> window;
};

} // namespace korvo::test
