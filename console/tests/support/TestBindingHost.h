#pragma once
// A binding host that loads the test protocol libraries from the program
// folder of the build and asks for nothing else.

#include "ProtocolBindingHost.h"

struct TestBindingHost : ProtocolBindingHost
{
    void showMessage(const QString&, ConsoleMessageIcon) override {}
    QString programFolder() const override { return QStringLiteral(KORVO_BIN_DIR); }
    COutputInfoInterface* messageSink() override { return nullptr; }
    int developerMode() const override { return 0; }
    int expertMode() const override { return 0; }
    void clearLibraryTree() override {}
    QString currentProtocolKey() const override { return QString(); }
    void invalidateOutputView() override {}
};
