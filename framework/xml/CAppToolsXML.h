#pragma once
// XML documents for the framework and its client libraries: the folders the
// description files and their schemas are read from, and the small value
// classes (document, element, element list, schema collection) that keep the
// XML parser behind them.

#include "KORVO_Kel_export.h"

#include <QString>

#include <cstdint>

class KORVO_KEL_EXPORT CAppToolsXML
{
public:
    class Document;
    class Element;
    class ListElement;
    class SchemaCollection;

    // The parser's objects, as the wrappers hold them; only the framework's
    // XML sources know what they contain.
    struct DocumentHandle;
    struct NodeHandle;
    struct NodeListHandle;
    struct SchemaCacheHandle;

    // Result codes of the parser layer, negative for failures.
    enum : std::int32_t {
        RESULT_OK = 0,
        RESULT_FALSE = 1,
        RESULT_NO_INTERFACE = static_cast<std::int32_t>(0x80004002u),
        RESULT_POINTER = static_cast<std::int32_t>(0x80004003u),
        RESULT_FAIL = static_cast<std::int32_t>(0x80004005u),
        RESULT_OUT_OF_MEMORY = static_cast<std::int32_t>(0x8007000Eu),
        RESULT_INVALID_ARGUMENT = static_cast<std::int32_t>(0x80070057u),
    };

    // Folder of the XML files and folder of the schema files, with or
    // without a closing separator: file names are joined to them with one.
    static void SetPath(const QString& folder) { m_strPath = folder; }
    static QString GetPath() { return m_strPath; }
    static void SetSchemaPath(const QString& folder) { m_strSchemaPath = folder; }
    static QString GetSchemaPath() { return m_strSchemaPath; }

    // A negative result raises "CAppToolsXML Exception hr=0x%08x"; any other
    // result returns.
    static void TestHR(std::int32_t result);

    CAppToolsXML() = delete;

private:
    static QString m_strPath;
    static QString m_strSchemaPath;
};
