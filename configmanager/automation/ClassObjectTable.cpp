// The table of registered factories.

#include "ClassObjectTable.h"

#include <algorithm>
#include <vector>

namespace {

// Keeps the registered factories as plain pointers, which the table never deletes. Registering a
// factory first revokes it, so each factory has at most one entry, and lookup returns the first
// entry whose ProgID or class id matches.
struct ClassObject
{
    QString classId;
    QString progId;
    CAppClassFactory* factory;
};

std::vector<ClassObject>& classObjects()
{
    // Built on first use, so a global object's constructor in another source file can already
    // register here.
    static std::vector<ClassObject> table;
    return table;
}

} // namespace

void RegisterClassObject(const QString& classId, const QString& progId, CAppClassFactory* factory)
{
    RevokeClassObject(factory);
    classObjects().push_back(ClassObject{classId, progId, factory});
}

void RevokeClassObject(CAppClassFactory* factory)
{
    auto& table = classObjects();
    table.erase(std::remove_if(table.begin(), table.end(),
                               [factory](const ClassObject& entry) { return entry.factory == factory; }),
                table.end());
}

CAppClassFactory* FindClassObject(const QString& progIdOrClassId)
{
    for (const ClassObject& entry : classObjects()) {
        if (entry.progId.compare(progIdOrClassId, Qt::CaseInsensitive) == 0 ||
            entry.classId.compare(progIdOrClassId, Qt::CaseInsensitive) == 0)
            return entry.factory;
    }
    return nullptr;
}
