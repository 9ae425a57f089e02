#pragma once
// The scene of the chassis and module pages: a temporary device library
// with two chassis (4 and 8 slots), an adapter that stands in either, and
// the modules of the list below; the configuration's root with one modular
// device built from the adapter's EDS (its racks and its chassis group),
// and the pages made through the table of page factories, shown offscreen.
//
// The list: IN-16 (one slot; slots 1-3 of the 4-slot chassis, 1-7 of the
// 8-slot one), OUT-8 (two slots connecting through its second; slots 1
// and 3 of the 4-slot chassis, 1, 3, 5 and 7 of the 8-slot one), AI-8
// (one slot, only the 8-slot chassis, slots 4-7) and the adapter itself
// (slot 0 of both).

#include "DeviceLibraryScene.h"
#include "UserEdsClassScope.h"

#include <QString>

#include <memory>

class CAppParamGroup;
class CHelpPage;

namespace chassistest {

inline const QString kChassis4 = QStringLiteral("0001006800100101.eds");
inline const QString kChassis8 = QStringLiteral("0001006800110101.eds");
inline const QString kAdapter = QStringLiteral("0001000C00300103.eds");
inline const QString kInput = QStringLiteral("0001000700200201.eds");
inline const QString kOutput = QStringLiteral("0001000700210201.eds");
inline const QString kAnalog = QStringLiteral("0001000700220201.eds");

class ChassisPageScene
{
public:
    // The library list given, or the one above.
    explicit ChassisPageScene(const std::string& edsList = std::string());
    ~ChassisPageScene();
    ChassisPageScene(const ChassisPageScene&) = delete;
    ChassisPageScene& operator=(const ChassisPageScene&) = delete;

    // A modular device of the adapter's EDS at the address given (dotted),
    // with its EDS data loaded as the sheet finds it.
    CAppParamGroup* AddDevice(const QString& key, const QString& address = QStringLiteral("192.168.1.7"));
    // The first chassis group of the device.
    static CAppParamGroup* Chassis(CAppParamGroup* device);
    // The page of the class made by its factory (mode as the launcher
    // gives it), built and shown.
    std::unique_ptr<CHelpPage> ShowPage(const QString& className, CAppParamGroup* node, int mode = 1);

    // The EDS classes known by name, as the program registers them: the
    // sheets' undo copies stream the module entries.
    usereds::test::ClassScope classes;
    bool ready = false;
    korvo::test::DeviceLibraryScene library;
};

// The list of the scene.
std::string DefaultEdsList();

} // namespace chassistest

class QTableWidget;
class QTreeWidget;
class CPageChassis;

namespace chassistest {

// The entries of the chassis by slot: each slot's entry names joined by
// ",", a slot holding two entries shows both with "+", a slot without
// entry "-".
QString SlotNames(CAppParamGroup* chassis);
// The first entry of the chassis in the slot, or none.
CAppParamGroup* EntryAt(CAppParamGroup* chassis, int slot);
// Column 1 of the slot list, row by row, joined by ",".
QString RowTexts(CPageChassis* page);
QTableWidget* ConfiguredList(CHelpPage* page);
QTreeWidget* AvailableList(CHelpPage* page);
// Selects the available module of the text and the slot row (-1: none).
void Choose(CPageChassis* page, const QString& module, int row);
// Add by its button: the module of the text wanted at the row.
void AddByButton(CPageChassis* page, const QString& module, int row);
// The chassis combo's entry chosen as a user chooses it.
void ChooseChassis(CPageChassis* page, int index);

} // namespace chassistest
