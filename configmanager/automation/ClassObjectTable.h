#pragma once
// The library's running class objects: the factories it registers while it
// is loaded, found by ProgID or class id (the names compare ignoring case).

#include <QString>

class IMultiConfigMgr;

class CAppClassFactory
{
public:
    virtual ~CAppClassFactory() = default;
    virtual IMultiConfigMgr* CreateInstance() = 0;
};

void RegisterClassObject(const QString& classId, const QString& progId, CAppClassFactory* factory);
void RevokeClassObject(CAppClassFactory* factory);
// The factory of that name, or null.
CAppClassFactory* FindClassObject(const QString& progIdOrClassId);
