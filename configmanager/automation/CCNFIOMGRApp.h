#pragma once
// The library's application object, made when the library is loaded and
// destroyed when it is unloaded: it reads its settings at start and
// registers the automation object's factory for as long as it lives.

class CCNFIOMGRApp
{
public:
    CCNFIOMGRApp();
    ~CCNFIOMGRApp();
    CCNFIOMGRApp(const CCNFIOMGRApp&) = delete;
    CCNFIOMGRApp& operator=(const CCNFIOMGRApp&) = delete;

    bool InitInstance();
    void ExitInstance();
    int Language() const { return m_nLanguage; }

    // The library stays loaded while a lock is held. The library cannot
    // unload itself from its own code, so once locked it stays loaded until
    // the process ends.
    static void LockApp();
    static void UnlockApp();
    static int LockCount();

private:
    int m_nLanguage = 4;
};

// The application object of the library.
CCNFIOMGRApp& TheConfigManagerApp();
