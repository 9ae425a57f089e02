#pragma once
// What the rules of the configuration tree share: the edited value as a
// number, a real or a text (none when it does not convert, so that the rule
// refuses it silently), and showing or hiding a field.

#include "CAppVariant.h"

#include <QString>

#include <optional>

class CAppParam;

std::optional<quint32> RuleUnsignedValue(const CAppVariant& value);
std::optional<quint8> RuleByteValue(const CAppVariant& value);
std::optional<double> RuleRealValue(const CAppVariant& value);
std::optional<QString> RuleTextValue(const CAppVariant& value);

// 1 with message 11009 ("Only ASCII characters") when a character of the
// text has a code above 255; 0 otherwise.
int RefuseCodesAbove255(const QString& text);

// Clears the hidden flag when shown, sets it otherwise; nothing for null.
void ShowRuleField(CAppParam* param, bool shown);
