#pragma once
// One parameter as a line of the listings: "name = value unit" and CR LF.

#include <QString>

class CAppParam;
class CAppResources;

// Appends to the text, after two blanks when indent is 1, the parameter's
// name, " = ", its value as the resources format it, a blank and the unit
// when there is one, and CR LF: 1. A parameter without a name gives 0 and
// nothing.
int AppendParamListingLine(CAppParam* param, QString& text, int indent, CAppResources* resources);
