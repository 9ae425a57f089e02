#pragma once
// The one image list of 16 x 16 tree icons that every tree and list control
// of every library addresses by index. The core keeps what each image was
// made from; the GUI's list (made by the host) turns them into pictures and
// can refuse an icon it cannot load.

#include "KORVO_Kel_export.h"

#include <QString>

#include <vector>

// Where an icon comes from: an icon resource number of the loaded libraries
// or a file. Null when it names nothing.
struct CAppIcon
{
    unsigned m_nResource = 0;
    QString m_strFile;
    bool IsNull() const { return m_nResource == 0 && m_strFile.isEmpty(); }
};

class KORVO_KEL_EXPORT CAppImageList
{
public:
    CAppImageList();
    virtual ~CAppImageList();
    CAppImageList(const CAppImageList&) = delete;
    CAppImageList& operator=(const CAppImageList&) = delete;

    // The icon of a resource number; null when it cannot be loaded. Every
    // number but 0 is accepted here.
    virtual CAppIcon LoadIcon(unsigned resourceNumber);
    // The 16 x 16 icon of a file; null when the file cannot be read.
    virtual CAppIcon LoadIconFile(const QString& path);
    // Appends the icon and returns its index.
    virtual int Add(const CAppIcon& icon);

    int GetImageCount() const { return static_cast<int>(m_Icons.size()); }
    // The icon at the index; a null icon past the end.
    CAppIcon GetIcon(int index) const;

private:
    std::vector<CAppIcon> m_Icons;
};
