#pragma once
// What the chassis page and the module page share about the chassis model:
// the values of a module entry, new empty entries, removing an entry with
// its children, the library list's texts and the legal slots of a module
// in a chassis, and the guard that keeps a fault of a handler inside it.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class CAppParam;
class CAppParamGroup;
class CUserParamRack;
struct QRNXML_ELEMENT;

namespace chassispage {

// At most this many characters are read of a library file name, of a
// product name or catalog, and of a legal-slot text.
inline constexpr int kFileNameLimit = 50;
inline constexpr int kTextLimit = 500;
inline constexpr int kLegalSlotLimit = 1000;

QString TextOf(CAppParamGroup* group, const QString& key);
// The value as a number, the fallback when the entry lacks it.
int IntOf(CAppParamGroup* group, const QString& key, int fallback);
// The maximum of the entry's MULTIPLE_SLOT, 1 without it.
int ModuleWidth(CAppParamGroup* entry);
// An entry without MULTIPLE_SLOT, or whose value is its CONNECTING_SLOT.
bool IsConnectingPart(CAppParamGroup* entry);

// "[Empty]".
QString EmptyText();
// A new empty entry of the slot in the chassis group (null when the module
// template is missing).
CAppParamGroup* NewEmptyEntry(CAppParamGroup* chassis, int slot);

// The attribute of a library list element as text (empty when missing).
QString ListText(QRNXML_ELEMENT* element, const char* name, int limit);
CUserParamRack* RackOf(CAppParam* param);
// The slots in the LegalSlot text of the element's accepted chassis whose
// EDS_Name is the chassis file, exactly; none without such a chassis.
QList<int> LegalSlots(QRNXML_ELEMENT* element, const QByteArray& chassisFile);
// The decimal numbers of a legal-slot text, separated by blanks.
QList<int> ParseLegalSlots(const QByteArray& text);

// Runs the handler; a fault it raises goes to the host's message sink as
// an error instead of leaving the handler.
void RunGuarded(const std::function<void()>& handler);

} // namespace chassispage
