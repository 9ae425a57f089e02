#pragma once
// A bit-string parameter of an EDS (a byte, word or double word whose bits
// each mean something) shown bit by bit: its enumeration entries name the
// bits, and each bit becomes a yes/no parameter of its own beside it, put
// into the displayed list in the owner's place. The bit parameters are
// written back into the owner, filled from a value read from a device,
// removed again, and a value is checked against the owner's bit range.

#include <QList>
#include <QString>
#include <QtGlobal>

class CAppParam;
class CAppParamGroup;
class CUserParamEnumSingleEIP;

// Replaces each bit-string owner of the list by its bit parameters.
void AddBitParamsForBitStrings(QList<CAppParam*>& params);

// Creates the owner's bit parameters (bits 0 to 31 of its entries, each
// added to the owner's group) and puts them, in entry order, at the index
// in the owner's place. An owner without such an entry, or without a
// group, stays in the list as it is.
void ExpandBitParams(QList<CAppParam*>& params, qsizetype index, CUserParamEnumSingleEIP* owner);

// Removes from their groups the members whose key holds " Bit", then
// empties the list (the other members stay in their groups).
void RemoveBitParams(QList<CAppParam*>& params);

// The owner of a bit parameter: the parameter of its group whose key is
// the bit parameter's key up to " Bit"; the key and the place of " Bit" in
// it are given back. Null when the key holds no " Bit" or no owner exists.
CUserParamEnumSingleEIP* FindBitOwnerParam(CAppParam* bitParam, QString& key, qsizetype& bitIndex);

// Sets or clears the bit of the owner's current value; a missing owner or
// a bit number that does not read (or lies above 31) is told in a box and
// changes nothing.
void ApplyBitParamToOwner(CAppParam* bitParam);

// Sets each existing bit parameter from the owner's current value (one
// added to the counter for each), warns of a fixed bit that the device
// reports otherwise, and checks the value against the bit range. The
// owner's group, or null (nothing done) when it has none.
CAppParamGroup* UpdateBitParamsFromValue(CUserParamEnumSingleEIP* owner, int& counter);

// 1 when the value's set bits lie in the owner's bit range (from the lowest
// set bit of its minimum to the highest of its maximum); else 0 after a
// warning.
int CheckBitStringValue(CUserParamEnumSingleEIP* owner, quint32 value);
