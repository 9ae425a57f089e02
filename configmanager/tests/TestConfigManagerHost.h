#pragma once
// A host for the configuration manager's tests: it records every box,
// dialog, file dialog and menu, and answers them from queues. A box without
// a queued answer gets its first button, a dialog without a handler is left
// (rejected), a file dialog without an answer is cancelled, a menu without a
// handler chooses nothing. Installed while the object lives.

#include "ConfigManagerHost.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QStringList>

#include <deque>
#include <functional>

namespace korvo::test {

class TestConfigManagerHost final : public ConfigManagerHost
{
public:
    TestConfigManagerHost() { SetConfigManagerHost(this); }
    ~TestConfigManagerHost() override { SetConfigManagerHost(nullptr); }
    TestConfigManagerHost(const TestConfigManagerHost&) = delete;
    TestConfigManagerHost& operator=(const TestConfigManagerHost&) = delete;

    struct Box
    {
        QString caption;
        QString text;
        unsigned style;
    };

    std::deque<int> boxAnswers;
    std::deque<std::function<void(QDialog&)>> dialogHandlers;
    std::deque<QString> saveAnswers;
    std::deque<QString> openAnswers;
    std::deque<std::function<QAction*(QMenu&)>> menuHandlers;

    std::vector<Box> boxes;
    QStringList dialogs;     // control ids of the dialogs run
    QStringList saveOffered; // initial names of the save dialogs
    QStringList openFilters; // filters of the open dialogs

    // The texts of the boxes shown, in order.
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const Box& box : boxes)
            texts.append(box.text);
        return texts;
    }

    int ShowMessage(QWidget*, const QString& text, const QString& caption, unsigned style) override
    {
        boxes.push_back(Box{caption, text, style});
        return take(boxAnswers, cfgbox::DefaultAnswer(style));
    }

    int RunDialog(QDialog& dialog) override
    {
        dialogs.append(dialog.objectName());
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        if (!dialogHandlers.empty()) {
            auto handler = std::move(dialogHandlers.front());
            dialogHandlers.pop_front();
            handler(dialog);
        }
        if (dialog.isVisible())
            dialog.reject();
        return dialog.result();
    }

    QString SaveFileName(QWidget*, const QString& initialName) override
    {
        saveOffered.append(initialName);
        return take(saveAnswers, QString());
    }

    QString OpenFileName(QWidget*, const QString& filter) override
    {
        openFilters.append(filter);
        return take(openAnswers, QString());
    }

    QAction* PopupMenu(QMenu& menu, const QPoint&) override
    {
        if (menuHandlers.empty())
            return nullptr;
        auto handler = std::move(menuHandlers.front());
        menuHandlers.pop_front();
        return handler(menu);
    }

private:
    template <typename T> static T take(std::deque<T>& queue, T fallback)
    {
        if (queue.empty())
            return fallback;
        T value = std::move(queue.front());
        queue.pop_front();
        return value;
    }
};

} // namespace korvo::test
