#pragma once
// The scene of the configuration output's tests: the link scene (its
// configuration folder, its recording sink that answers message boxes),
// a channel tree with every key the document reads, builders of local
// slaves and tag targets, and the files of the folder.

#include "LinkTestSupport.h"
#include "XmlLint.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class CAppParamGroup;

namespace korvo::test {

// The library's string table and templates chained as its load chains
// them, and the data alignment of the module's configuration set to 4, for
// the object's life.
class TemplateScope
{
public:
    TemplateScope();
    ~TemplateScope();
    TemplateScope(const TemplateScope&) = delete;
    TemplateScope& operator=(const TemplateScope&) = delete;

private:
    quint8 m_formerAlignment = 0;
    bool m_chained = false;
    bool m_wasChained = false;
};

class ConfXmlScene
{
public:
    ConfXmlScene();
    ~ConfXmlScene();
    ConfXmlScene(const ConfXmlScene&) = delete;
    ConfXmlScene& operator=(const ConfXmlScene&) = delete;

    CAppParamGroup* root() const { return m_root.get(); }
    QString file(const QString& name) const;
    QByteArray read(const QString& name) const;
    void write(const QString& name, const QByteArray& bytes) const;
    // The text of config.xml (UTF-16LE on disk).
    QString document() const;

    // A local slave with the assemblies of the shipped template (kinds 1 to
    // 5, instances 102, 100, 101, 199, 198).
    CAppParamGroup* addLocalSlave(const QString& key, quint32 number, quint32 connectionId, quint32 storedId);
    CAppParamGroup* addTagTarget(const QString& key, quint32 number, quint32 connectionId,
                                 const QString& name, quint32 size);

    LinkScene links;

private:
    std::unique_ptr<CAppParamGroup> m_root;
    TemplateScope m_templates;
};

// Builders of one value.
void SetNumber(CAppParamGroup* group, const QString& path, quint32 value);
void SetText(CAppParamGroup* group, const QString& path, const QString& text);
CAppParamGroup* AddGroup(CAppParamGroup* parent, const QString& key, const QString& alias = QString());
// A class 1 tag target of the root.
CAppParamGroup* AddTagTarget(CAppParamGroup* root, const QString& key, quint32 number, quint32 connectionId,
                             const QString& name, quint32 size);

// The UTF-16LE bytes of a text.
QByteArray Utf16Bytes(const QString& text);

} // namespace korvo::test
