#include "BaseConfDataFile.h"

#include "BaseFolders.h"

void GetConfDataFileName(QString& text)
{
    text = QStringLiteral("EipConfData.BIN");
}

void GetConfDataFilePath(QString& text)
{
    QString name;
    GetConfDataFileName(name);
    text = JoinFolder(GetConfigPath(), name);
}
