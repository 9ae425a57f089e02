/*
 * Builds EDS text as plain strings, one function to a section, for tests to join by concatenation.
 * Each section ends with a newline, so the next header starts on its own line.
 */
#pragma once
// Small EDS texts shared by the analyser's tests.

#include <string>

namespace eds::test {

inline std::string FileSection()
{
    return "[File]\n"
           "  DescText = \"Fixture\";\n"
           "  CreateDate = 01-01-2020;\n"
           "  CreateTime = 12:00:00;\n"
           "  Revision = 1.0;\n";
}

inline std::string DeviceSection(const std::string& extra = std::string())
{
    // The extra text lands after Catalog, still inside [Device], so it must bring its own
    // semicolons and line ends.
    return "[Device]\n"
           "  VendCode = 0x10;\n"
           "  VendName = \"Maker\";\n"
           "  ProdType = 12;\n"
           "  ProdTypeStr = \"Adapter\";\n"
           "  ProdCode = 077;\n"
           "  MajRev = 2;\n"
           "  MinRev = 0b11;\n"
           "  ProdName = \"Fixture Device\";\n"
           "  Catalog = \"FX-1\";\n" +
           extra;
}

inline std::string ClassificationSection(const std::string& classes = "EtherNetIP")
{
    // The class text goes in unquoted, with the semicolon added here.
    return "[Device Classification]\n"
           "  Class1 = " +
           classes + ";\n";
}

// A complete EtherNet/IP EDS.
inline std::string ValidEds()
{
    return FileSection() + DeviceSection() + ClassificationSection();
}

} // namespace eds::test
