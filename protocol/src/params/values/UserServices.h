#pragma once
// Services the configuration and EDS models share: host messages that name
// the EDS file and device a parameter belongs to, and the key that names a
// module's parameter to the item interface.

#include <QString>

class CAppParam;

// Sends the text to the host's output at the level (0 error, 1 warning, 2
// information). The first group from the parameter up that holds a
// non-empty "INF_FILE_NAME" puts "File %s. %s. %s" (that file, the group's
// name, the text) in front; without one, or without a parameter, the text
// goes alone. Never fails: the answer is always 1.
int OutputParamMessage(const QString& text, int level, CAppParam* param);

// "MODULE_%lu" with the module's "IDENTIFY_MODULE" (4294967295 when it has
// none), followed by the parameter's key.
void MakeModuleParamKey(QString& text, CAppParam* module, CAppParam* param);

// The label of a chassis module: its name when it has no "INDEX_SLOT", else
// "[%s]  %s" with the device's slot entry of that index and the slot's
// occupant.
void FormatModuleDisplayName(QString& text, CAppParam* module);
// "Slot%s_" with the device's text of the slot; the text stays as it was
// when the slot has no text.
void MakeSlotPrefix(QString& text, int slot, CAppParam* device);
