#pragma once
// Small helpers of the device library over the XML library: attributes of
// edslist.xml elements read into 8-bit texts of bounded length, and the
// walk over an element's children.

#include "QrnXml.h"

#include <QByteArray>
#include <optional>

// The process-wide library list (the element tree of edslist.xml), null
// until the library is loaded.
extern QRNXML_ELEMENT* g_pEdsList;

// The decoded attribute cut to at most limit bytes, or nothing when the
// element lacks it.
std::optional<QByteArray> EdsAttribute(QRNXML_ELEMENT* element, const char* name, int limit);
// The attribute read as a decimal number, or nothing.
std::optional<int> EdsAttributeInt(QRNXML_ELEMENT* element, const char* name);

class QString;
// Whether the name may join a folder: not empty, no separator, not "." or
// "..", no zero character. Names from lists and devices are checked so.
bool IsPlainFileName(const QString& name);
