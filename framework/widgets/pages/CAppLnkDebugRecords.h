#pragma once
// The two visitors of the debug view: one turns every field a parameter
// reports into a row of the list, the other adds the parameter and its
// children, recursively, to a tree.

#include "CAppLnkDebug.h"
#include "CAppRecord.h"

#include <QString>

class CAppCtrlList;
class CAppCtrlTree;
class CAppParam;
class CAppResources;
class QTreeWidgetItem;

class CAppLnkDebug::RecordList : public CAppRecord
{
public:
    RecordList(CAppLnkDebug* link, CAppCtrlList* list, int infoImage);

    // A row of name, image, data (a parameter or null) and value.
    int AddRow(const QString& name, int image, CAppParam* data, const QString& value);

    // A field's row (none for a child parameter), its elements' texts, and
    // the joined text once it is done.
    int GetField() override;
    void Serialize(void* element, unsigned index) override;
    void Validate() override;

private:
    QString ElementText(void* element) const;
    void AddChildRow(CAppParam* child);

    CAppLnkDebug* m_pLink;
    CAppCtrlList* m_pList;
    int m_nInfoImage;
    int m_nRow = -1;
    unsigned m_nCount = 0;
    QString m_strValue;
};

class CAppLnkDebug::RecordTree : public CAppRecord
{
public:
    // Items go under the parent (null: the root).
    RecordTree(CAppLnkDebug* link, CAppCtrlTree* tree, QTreeWidgetItem* parent);

    // The parameter's item ("key :name"), then one below it for each child,
    // and so on down.
    void Add(CAppParam* param);

    // Only the child parameters take part.
    int GetField() override;
    void Serialize(void* element, unsigned index) override;

private:
    CAppLnkDebug* m_pLink;
    CAppCtrlTree* m_pTree;
    QTreeWidgetItem* m_pParent;
};

namespace kel::widgets {

// The image of the parameter's icon, or the fallback when its profile
// cannot be found.
int DebugImageOf(CAppResources* resources, CAppParam* param, int fallback);

} // namespace kel::widgets
