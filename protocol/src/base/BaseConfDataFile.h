#pragma once
// The module's binary configuration file in the configuration folder: its
// name and its path.

#include <QString>

// "EipConfData.BIN".
void GetConfDataFileName(QString& text);
// The configuration folder and the file name with one separator between.
void GetConfDataFilePath(QString& text);
