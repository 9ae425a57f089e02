#pragma once
// The instance list of a device's Ethernet Link object, read from the live
// device into a combo box: one item per instance that answers, from 1 on.
// The online information page and the online address page both offer it.

#include <QtGlobal>

class QComboBox;

// Highest Ethernet Link instance a device is asked about.
inline constexpr unsigned kLastEthernetLinkInstance = 255;

// The interface label of an Ethernet Link instance is at most 64 characters.
inline constexpr int kEthernetLinkLabelRoom = 64;

// Empties the combo and fills it with the Ethernet Link instances of the
// device at the address (host order), stopping at the first instance that
// does not answer. The item text is the interface label, or the instance
// number when the label is empty; the item data is the instance. The
// combo is enabled only when it holds two items or more. The button 11121
// beside the combo (a child of its parent) is disabled while the list is
// read. A first instance that fails is reported in a message box.
void FillEthernetLinkInstances(QComboBox* combo, quint32 address);
