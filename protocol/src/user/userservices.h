#pragma once
// Services the configuration and EDS models share: host messages that name
// the EDS file and device a parameter belongs to.

#include <QString>

class CAppParam;

// Sends the text to the host's output at the level (0 error, 1 warning, 2
// information). The first group from the parameter up that holds a
// non-empty "INF_FILE_NAME" puts "File %s. %s. %s" (that file, the group's
// name, the text) in front; without one, or without a parameter, the text
// goes alone. Never fails: the answer is always 1.
int OutputParamMessage(const QString& text, int level, CAppParam* param);
