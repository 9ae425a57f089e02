#pragma once
// The exports of the protocol module a test loaded, found by their names as
// the console finds them.

#include <QLibrary>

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

} // namespace korvo::test
