/*
 * Fills and empties four parallel lists together, so that one index finds the profile, status,
 * text and path of the same entry.
 */
#include "EdsWizardBatch.h"

#include "CAppParamGroup.h"

void CEdsWizardBatch::Clear()
{
    qDeleteAll(m_profiles);
    Release();
}

void CEdsWizardBatch::Append(CAppParamGroup* profile, quint8 status, const QString& text, const QString& path)
{
    m_profiles.append(profile);
    m_statuses.append(status);
    m_texts.append(text);
    m_paths.append(path);
}

void CEdsWizardBatch::Release()
{
    m_profiles.clear();
    m_statuses.clear();
    m_texts.clear();
    m_paths.clear();
}
