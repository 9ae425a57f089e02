// Reads and writes of DescCnf.ini through the profile functions.

#include "DescCnf.h"

#include "DescCnfKeys.h"
#include "PrivateProfile.h"

// Reads and writes single keys in one section of a description file, and formats the dates kept
// there. Both key functions call flushProfile on the file before they touch it.
QString DescCnf_Read(const QString& filePath, const QString& key)
{
    korvo::profile::flushProfile(filePath);
    return korvo::profile::readProfileString(filePath, QString::fromUtf16(DescCnfSection), key, QString(),
                                             DescCnfValueUnits);
}

bool DescCnf_Write(const QString& filePath, const QString& key, const QString& value, QString* error)
{
    korvo::profile::flushProfile(filePath);
    return korvo::profile::writeProfileString(filePath, QString::fromUtf16(DescCnfSection), key, value,
                                              error);
}

bool DescCnf_MakeUnicode(const QString& filePath, QString* error)
{
    return korvo::profile::makeProfileUnicode(filePath, error);
}

QString DescCnf_DateText(const QString& filePath, const QString& key)
{
    // The Japanese reordering tests the length alone: "ab.cd.efgh" is shown as "efgh.cd.ab", while
    // a 9-character text stays as stored.
    QString stored = DescCnf_Read(filePath, key);
#if defined(KORVO_CONFIGMANAGER_JAPANESE)
    // dd.mm.yyyy is shown yyyy.mm.dd; other forms as they are.
    if (stored.size() == 10)
        return stored.mid(6, 4) + QLatin1Char('.') + stored.mid(3, 2) + QLatin1Char('.') + stored.mid(0, 2);
#endif
    return stored;
}

// An invalid date gives an empty text. In the format, capital MM is the month; mm would mean
// minutes.
QString DescCnf_FormatDate(const QDate& date)
{
    return date.toString(QString::fromUtf16(DescCnfDateFormat));
}
