#pragma once
// The English-to-Japanese dictionary of the Japanese framework build: the
// texts of "text_jp.xml" in the XML folder, one child element of its root per
// text, with the attributes "Text_en" and "Text_jp". One dictionary exists per
// process, made when the library is loaded and deleted when it is unloaded;
// the Japanese protocol library fills it before it reads its descriptions.

#include "KORVO_Kel_export.h"

#include <QHash>
#include <QString>

class KORVO_KEL_EXPORT CDictionary
{
public:
    CDictionary();
    ~CDictionary();
    CDictionary(const CDictionary&) = delete;
    CDictionary& operator=(const CDictionary&) = delete;

    // The Japanese text stored for the text (compared exactly), else the
    // text itself.
    QString GetString(const QString& text) const;

    // Adds the entries of "text_jp.xml" that are not present yet: a text
    // keeps the first Japanese text it was given, across calls too. A file
    // that cannot be read is reported to the host and changes nothing; never
    // throws.
    void Load();

    // The process's dictionary, or null.
    static CDictionary* m_pDictionary;

private:
    void LoadEntries();

    QHash<QString, QString> m_map;
};
