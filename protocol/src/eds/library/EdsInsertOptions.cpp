/*
 * Moves three integer options between an ini file and the display options held in memory. Loading
 * and saving copy between the two, while the single-option accessors touch memory only, so a
 * changed value reaches the file only through SaveInsertOptions.
 */
#include "EdsInsertOptions.h"

#include "BaseFolders.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"

#include "CAppParamGroup.h"
#include "PrivateProfile.h"

namespace {

// Default that marks an absent key; a stored 9999 would therefore also be read as absent.
constexpr int kMissing = 9999;

const QString& section()
{
    static const QString name = QStringLiteral("Option");
    return name;
}

} // namespace

QString InsertOptionsFile()
{
    return JoinFolder(GetEdsLibraryPath(), QStringLiteral("option.ini"));
}

void LoadInsertOptions()
{
    CAppParamGroup* options = GetDisplayOption();
    if (!options)
        return;
    for (const char16_t* key : {kStoreInsertKey, kDisplayAskInsertKey, kDisplayNotInsertedKey}) {
        const QString name = QString::fromUtf16(key);
        const int value = korvo::profile::readProfileInt(InsertOptionsFile(), section(), name, kMissing);
        if (value != kMissing)
            options->SetValue<qint32>(name, value);
    }
}

void SaveInsertOptions()
{
    CAppParamGroup* options = GetDisplayOption();
    if (!options)
        return;
    for (const char16_t* key : {kDisplayNotInsertedKey, kDisplayAskInsertKey, kStoreInsertKey}) {
        const QString name = QString::fromUtf16(key);
        QString text;
        options->FindFmtValue(name, text, nullptr);
        QString reason;
        // The first failed write ends the loop, so the host gets one report rather than three;
        // keys written before it keep their new values.
        if (!korvo::profile::writeProfileString(InsertOptionsFile(), section(), name, text, &reason)) {
            ReportFileNotSaved(InsertOptionsFile(), reason);
            return;
        }
    }
}

// The default covers both missing display options and a key that cannot be read.
int GetInsertOption(const QString& key, int defaultValue)
{
    CAppParamGroup* options = GetDisplayOption();
    qint32 value = defaultValue;
    if (!options || !options->GetValue<qint32>(key, value))
        return defaultValue;
    return value;
}

void SetInsertOption(const QString& key, int value)
{
    if (CAppParamGroup* options = GetDisplayOption())
        options->SetValue<qint32>(key, value);
}
