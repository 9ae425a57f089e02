#pragma once
// The dictionary file of the Japanese build's tests, written into a folder of
// the test's own that becomes the XML folder for the test's scope.

#include "KelTestXml.h"
#include "TestSupport.h"

#include <QString>

#include <string>

namespace kel::test {

// "text_jp.xml" with the given children of its root, UTF-8 declared.
inline std::string dictionaryText(const std::string& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Dictionary>\n" + children + "</Dictionary>\n";
}

inline std::string dictionaryEntry(const std::string& english, const std::string& japanese)
{
    return "  <Text Text_en=\"" + english + "\" Text_jp=\"" + japanese + "\"/>\n";
}

// A folder with the dictionary file (or none), made the XML folder.
class DictionaryFolder
{
public:
    DictionaryFolder() : m_folders(kelFolderText(m_dir.path())) {}
    void Write(const std::string& text) { korvo::test::writeFileText(m_dir / "text_jp.xml", text); }

private:
    korvo::test::ScopedTempDir m_dir;
    KelXmlFolders m_folders;
};

} // namespace kel::test
