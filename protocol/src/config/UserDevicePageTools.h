#pragma once
// Tools the device pages and the online pages call: another EDS of the
// device library for a configured device (its identity kept), the device
// numbers still free for a device, the chassis size written into the
// scanner module online, the address an online page talks to, and the
// number of children of a tree item.

#include "KorvoProtocol.h"

#include <QByteArray>
#include <QtGlobal>

class CAppParam;
class CAppParamNumeric;
class CAppSheet;
class QComboBox;
struct QRNXML_ELEMENT;

// The last automatic-link choice made on a device's general page (0 until
// one is made); a device pasted from its EDS takes it.
extern int g_bLastAutoLink;

// Builds a new device from the EDS file that the library element names
// (its "FileName"), gives it the old device's comment, name (as
// "TOPIC_NAME_TEMP"), state, automatic link, number, host name and
// addresses, closes the device's sheet with Cancel (its window goes when
// the page that called this returns), and pastes the new device in the old
// one's place through the library's copy rule. The old device is put back
// as it was when the new one is not pasted (cancelled, refused, no copy
// rule).
void ReplaceDeviceEds(CAppSheet* sheet, CAppParam* device, QRNXML_ELEMENT* element);

// Fills the list with the device numbers still free ("%03u", the number as
// item data), the device's own number among them and selected (else the
// first entry). The list stays empty without a number parameter or when
// the device has no number (0xFFFF); current gets the device's number.
void FillDeviceNumberCombo(quint32& current, QComboBox* combo, CAppParam* device);

// A byte per number of the parameter's range, 1 where a device beside the
// device (itself included) has that number. 1.
int MarkUsedDeviceNumbers(QByteArray& map, CAppParamNumeric* number, CAppParam* device);

// Writes size + 1 into the scanner module's chassis size (class 0x300,
// instance 1, attribute 1) at the address (as the configuration stores it).
// 1 when written; else 0 after the failure was shown.
int SetChassisSizeOnline(quint16 size, quint32 address);

// The four address bytes of the node selected in the network list; without
// one, the module's own address with its last byte 0. Four zero bytes when
// neither is known.
void GetSelectedNetDeviceIp(QByteArray& bytes);

// The number of direct children of the item.
int CountChildTreeItems(HTREEITEM item, CTreeCtrlInterface* tree);
