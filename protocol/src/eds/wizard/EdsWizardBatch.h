#pragma once
// One batch of the installation wizard: what each "Next" of the file page
// inserted, in insertion order. The profiles are the batch's until they
// are handed to the library or deleted; each entry keeps the file it was
// inserted from, for viewing.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class CAppParamGroup;

class CEdsWizardBatch
{
public:
    CEdsWizardBatch() = default;
    ~CEdsWizardBatch() { Clear(); }
    CEdsWizardBatch(const CEdsWizardBatch&) = delete;
    CEdsWizardBatch& operator=(const CEdsWizardBatch&) = delete;

    // Deletes the profiles still held and empties the lists.
    void Clear();
    void Append(CAppParamGroup* profile, quint8 status, const QString& text, const QString& path);
    // The profiles are no longer the batch's: the lists are emptied only.
    void Release();

    qsizetype Size() const { return m_profiles.size(); }
    CAppParamGroup* Profile(qsizetype index) const { return m_profiles.at(index); }
    quint8 Status(qsizetype index) const { return m_statuses.at(index); }
    const QString& Text(qsizetype index) const { return m_texts.at(index); }
    const QString& Path(qsizetype index) const { return m_paths.at(index); }
    // The profiles, as the inserter checks a new file against them.
    const QList<CAppParamGroup*>& Profiles() const { return m_profiles; }

private:
    QList<CAppParamGroup*> m_profiles;
    QList<quint8> m_statuses;
    QStringList m_texts;
    QStringList m_paths;
};
