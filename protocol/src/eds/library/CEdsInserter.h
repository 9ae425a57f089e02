#pragma once
// Takes one EDS file from anywhere, analyses it, names it after the device
// identity, decides whether it may enter the device library (asking the
// user when the library already lists a file of that name), copies it into
// the library folder and completes the vendor and product-type texts of
// the analysed profile. The profile goes back to the caller, who adds it
// to the library content and list or deletes it.

#include <QList>
#include <QString>
#include <QtGlobal>

class CAnalyzeEDS;
class CAppParamGroup;

class CEdsInserter
{
public:
    // Insertion statuses.
    enum : quint8 { INSERTED = 0, ANALYSIS_FAILED = 1, INSERTED_WITH_WARNINGS = 2, REFUSED = 3, LISTED = 4 };

    CEdsInserter();

    // Names already listed are then taken without a question, and copied
    // again (a library file of other content is kept and reported).
    void SetLoadingMode() { m_bLoadingMode = 1; }

    // 1 when the file was handled (see the status), 0 when it could not be
    // (after a message box). The profile, when one comes back, is the
    // caller's.
    int InsertEds(const QList<CAppParamGroup*>* batch, QString path, CAnalyzeEDS& analyzer, QString& text,
                  quint8& status, CAppParamGroup*& profile);

    // Deletes the file or folder tree; a link is removed, never followed.
    // 1 on success.
    static int DeletePathSilently(QString path);

private:
    bool MayInsert(CAppParamGroup* profile, const QList<CAppParamGroup*>* batch);
    bool MayInsertFromGroup(const char* group, const QString& name, const QString& revision);
    bool Ask(QString revision, QString listedRevision, const QString& listedName);
    // Copies the file into the library: empty on success, else the reason.
    QString CopyIntoLibrary(const QString& source, const QString& target);
    void CompleteNames(CAppParamGroup* profile);

    CAppParamGroup* m_pVendorList = nullptr;
    CAppParamGroup* m_pTypeList = nullptr;
    int m_bLoadingMode = 0;
    int m_bAlreadyListed = 0;
};
