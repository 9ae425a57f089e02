#pragma once
// The console's dialogs as the main frame opens them: About, the output
// window's preferences and the listing dialog, each run by the runner.

#include "ConsoleViews.h"

#include <QString>

#include <functional>

class CAppInfo;
class COutputInfo;
class DialogRunner;
class MessageBoxes;
class QWidget;

class ConsoleDialogBoxes final : public ConsoleDialogs
{
public:
    struct Context
    {
        const CAppInfo& info;
        COutputInfo& output;
        MessageBoxes& boxes;
        DialogRunner& runner;
        std::function<QString()> version;
        std::function<QString()> configDir;
        std::function<void()> openHelp;
        std::function<QWidget*()> parent;
    };

    explicit ConsoleDialogBoxes(Context context) : m_context(std::move(context)) {}

    void ShowListing() override;
    bool ShowPreferences() override;
    void ShowAbout() override;

private:
    QWidget* Parent() const;

    Context m_context;
};
