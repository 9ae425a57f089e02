#pragma once
// The exports of the protocol module a test loaded, found by their names as
// the console finds them.

#include "KorvoProtocolExports.h"
#include "ProtocolTestDoubles.h"

#include "CAppLog.h"

#include <QLibrary>
#include <QStringList>

#include <gtest/gtest.h>

namespace korvo::test {

// The export of that name, typed; a test failure (and null) when the
// module has none.
template <typename Function> Function moduleExport(QLibrary& library, const char* name)
{
    auto function = reinterpret_cast<Function>(library.resolve(name));
    EXPECT_NE(function, nullptr) << name;
    return function;
}

// Closes the configuration of a loaded module, takes its sink back and
// unloads it.
inline void closeModule(QLibrary& library)
{
    if (library.isLoaded())
        moduleExport<decltype(&::UserConfigClose)>(library, "UserConfigClose")();
    CAppLog::SetPtr(nullptr);
    library.unload();
}

// The errors the module said: its Error lines, then its boxes.
inline QStringList moduleErrors(const RecordingSink& sink)
{
    QStringList found;
    for (qsizetype i = 0; i < sink.messages.size(); ++i) {
        if (sink.levels.at(i) == COutputInfoInterface::Error)
            found.append(sink.messages.at(i));
    }
    return found + sink.boxes;
}

} // namespace korvo::test
