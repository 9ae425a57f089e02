// The loaded file of an address: the program's own code, a library's, and
// an address no file holds.

#include "ModuleFile.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

void CodeOfThisProgram() {}

TEST(ModuleFile, AnAddressGivesTheFileThatHoldsIt)
{
    const QString program = korvo::module::FileContaining(reinterpret_cast<const void*>(&CodeOfThisProgram));
    EXPECT_EQ(QFileInfo(program).canonicalFilePath(), QFileInfo("/proc/self/exe").canonicalFilePath());
    EXPECT_EQ(korvo::module::FolderContaining(reinterpret_cast<const void*>(&CodeOfThisProgram)),
              QFileInfo(program).absolutePath());

    const QString library = korvo::module::FileContaining(reinterpret_cast<const void*>(&std::abort));
    EXPECT_TRUE(QFileInfo(library).fileName().startsWith(QStringLiteral("libc"))) << library.toStdString();
    EXPECT_TRUE(QFileInfo(library).isAbsolute());

    EXPECT_TRUE(korvo::module::FileContaining(nullptr).isEmpty());
    EXPECT_TRUE(korvo::module::FolderContaining(nullptr).isEmpty());
}

} // namespace
