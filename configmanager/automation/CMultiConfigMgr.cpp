// The automation object's methods and its dispatch by name.

#include "CMultiConfigMgr.h"

#include "CCNFIOMGRApp.h"

#include <QString>

// Each object holds one library lock from construction to destruction. It starts with one
// reference for its creator and deletes itself when Release takes the count to zero. Callers by
// name turn the name into a number with GetDispatchId and pass that to Invoke, which runs the same
// methods as a direct call.
CMultiConfigMgr::CMultiConfigMgr()
{
    CCNFIOMGRApp::LockApp();
}

CMultiConfigMgr::~CMultiConfigMgr()
{
    CCNFIOMGRApp::UnlockApp();
}

unsigned long CMultiConfigMgr::AddRef()
{
    return ++m_references;
}

unsigned long CMultiConfigMgr::Release()
{
    // The count is copied because no member may be read after the delete.
    const unsigned long left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

void CMultiConfigMgr::DisplaySelectDlgBox()
{
    DisplaySelectDlgBoxDLL(0);
}

void CMultiConfigMgr::UpdateConfig()
{
    UpdateConfigDLL();
}

int CMultiConfigMgr::GetDispatchId(const char16_t* methodName)
{
    // A null name becomes an empty string, matches neither method and gives 0.
    const QString name = methodName ? QString::fromUtf16(methodName) : QString();
    if (name.compare(QLatin1String("DisplaySelectDlgBox"), Qt::CaseInsensitive) == 0)
        return kDispIdDisplaySelectDlgBox;
    if (name.compare(QLatin1String("UpdateConfig"), Qt::CaseInsensitive) == 0)
        return kDispIdUpdateConfig;
    return 0;
}

bool CMultiConfigMgr::Invoke(int dispatchId)
{
    switch (dispatchId) {
    case kDispIdDisplaySelectDlgBox:
        DisplaySelectDlgBox();
        return true;
    case kDispIdUpdateConfig:
        UpdateConfig();
        return true;
    default:
        return false;
    }
}
