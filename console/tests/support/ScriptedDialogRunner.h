#pragma once
// A dialog runner that answers each dialog with the next script entry (a
// function that clicks and types into the shown dialog); without one it
// cancels. No dialog runs a loop of its own, so no test waits on one.

#include "DialogRunner.h"

#include <QDialog>

#include <deque>
#include <functional>

class ScriptedDialogRunner : public DialogRunner
{
public:
    using Answer = std::function<void(QDialog&)>;
    int Run(QDialog& dialog) override
    {
        ++runs;
        dialog.show();
        if (answers.empty()) {
            dialog.reject();
        } else {
            Answer answer = answers.front();
            answers.pop_front();
            answer(dialog);
        }
        return dialog.result();
    }
    std::deque<Answer> answers;
    int runs = 0;
};
