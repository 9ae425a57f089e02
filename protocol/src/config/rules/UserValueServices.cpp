/*
 * Reads numbers from text and moves parameter values in and out as floats. The text readers assign
 * their output after the last check, so a refused text leaves the caller's variable alone. The
 * parameter functions go through the parent group by key, and FindFloatValue resolves a path
 * before handing over to GetFloatValue.
 */
#include "UserValueServices.h"

#include "BaseDeviceServices.h"

#include "CAppParam.h"
#include "CAppParamGroup.h"
#include "CAppVariant.h"

#include <cmath>

namespace {

constexpr unsigned kFirstPrintableCode = 32;

bool isDecimalDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

int StringToULong(const QString& text, quint32& value)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    // The digit test comes first because toUInt would accept a sign such as "+5". Its own check
    // then refuses "4294967296", which is one above the 32-bit range.
    const quint32 parsed = isDecimalDigits(trimmed) ? trimmed.toUInt(&ok, 10) : 0;
    if (!ok)
        return 0;
    value = parsed;
    return 1;
}

int StringToFloat(const QString& text, float& value)
{
    bool ok = false;
    const float parsed = text.trimmed().toFloat(&ok);
    // toFloat also accepts "inf" and "nan"; the finite test turns them away.
    if (!ok || !std::isfinite(parsed))
        return 0;
    value = parsed;
    return 1;
}

void GetFloatValue(CAppParam* param, float& value)
{
    double read = 0;
    // Read as a double and narrowed afterwards, so digits beyond float precision are lost. The
    // parameter must not be null.
    ParentOfValue(param)->GetValue(param->GetKey(), read);
    value = static_cast<float>(read);
}

int FindFloatValue(CAppParamGroup* group, const QString& path, float& value)
{
    CAppParam* param = nullptr;
    if (!group || !group->GetAt<CAppParam>(path, param) || !param)
        return 0;
    GetFloatValue(param, value);
    return 1;
}

void SetParamFloat(CAppParam* param, float value)
{
    ParentOfValue(param)->SetValue(param->GetKey(), value);
}

int IsNotControlChar(unsigned code)
{
    return code >= kFirstPrintableCode ? 1 : 0;
}
