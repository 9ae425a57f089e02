#pragma once
// The property sheets of the configuration and library tree nodes behind
// the node-sheet service: the node's alias chooses the sheet class and its
// pages (made through the page-factory table, so that a page whose unit is
// not loaded is left out), the sheet runs under an undo clone of the node,
// and Previous and Next walk to the neighbouring nodes on a page of the
// same class.

#include "KorvoProtocol.h"

#include <functional>

class CAppParam;
class CAppResources;
class CNextPrevSheet;

// Installs the node sheets as the node-sheet service.
void InstallNodeSheets();

// How a prepared sheet is run: modally unless a test gives its own runner
// (the end code); an empty one puts the modal run back.
using NodeSheetRunner = std::function<int(CNextPrevSheet& sheet)>;
void SetNodeSheetRunner(const NodeSheetRunner& runner);

// A sheet none of whose pages is loaded is not shown.
inline constexpr unsigned kSheetWithoutPages = 0;

// Runs the sheet with an undo clone of the node: Cancel (2) finds the node
// again by its path and restores it. Without the sheet: kSheetWithoutPages
// when it holds no page, 2 when no clone can be made. The node pointer may change.
unsigned DoModalWithUndo(CAppParam*& node, CNextPrevSheet& sheet);

// Every node but a module; a module only with an EDS file and on its own
// first slot (its connecting slot equals its multiple slot).
int IsNavigableSheetNode(CAppParam* node);
// From the item on, the first sibling (forward or back) of the
// configuration tree that is navigable; 1, or 0 with null stored.
int FindNavigableItem(HTREEITEM* item, int forward);
// Whether the node's sheet holds the diagnostic page.
int CanShowDiagPage(CAppParam* node);
