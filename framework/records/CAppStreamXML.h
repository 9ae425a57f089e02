#pragma once
// Parameter trees and profiles described in XML files: the loader that
// builds a tree and fills the resources from a description file (and the
// files it refers to), and the writer of a tree in the same vocabulary.

#include "KORVO_Kel_export.h"

#include <QString>

class CAppParam;
class CAppParamGroup;
class CAppResources;

class KORVO_KEL_EXPORT CAppStreamXML
{
public:
    class LoadStream;
    class LoadRecord;
    class SaveStream;
    class SaveRecord;

    // The tree defined under the root key in the XML folder's file name +
    // ".xml", owned by the caller; the file's Resources elements become
    // profiles of the resources (when given; a profile already there is left
    // as it is), and the tree and the resources are checked. Null for an
    // empty name. Faults raise, after everything built is deleted; a file
    // that cannot be read (the description, one it refers to, or the
    // description schema of the schema folder) is named with the path
    // tried.
    static CAppParamGroup* Load(const QString& name, CAppResources* resources, const QString& rootKey);

    // Writes the tree into the XML folder's file name + ".xml": 1 when
    // saved, 0 for an empty name or when the file cannot be written.
    static int Save(const QString& name, CAppParam* param);

    CAppStreamXML() = delete;
};
