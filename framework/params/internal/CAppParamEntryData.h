#pragma once
// The checked edits of the entry arrays that the enumerations share: a
// whole array is taken only with the same count, one element only at an
// index inside the array; a refusal is reported to the user.

#include "CAppFormat.h"
#include "CAppLog.h"
#include "CAppParam.h"
#include "CAppTools.h"

namespace kel::detail {

template <typename Array> void ReplaceEntryArray(CAppParam& param, Array& member, const Array& given)
{
    constexpr unsigned kSizeMismatchText = 13680;
    if (given.size() != member.size()) {
        CAppLog::DisplayErrorMessage(
            KelFormat(CAppTools::LoadStringW(kSizeMismatchText), param.GetKey(), param.GetName()));
        return;
    }
    member = given;
}

template <typename Array, typename Element>
void SetEntryElement(CAppParam& param, Array& member, const Element& value, unsigned index)
{
    constexpr unsigned kDataIndexText = 13681;
    if (index >= static_cast<unsigned>(member.size())) {
        CAppLog::DisplayErrorMessage(
            KelFormat(CAppTools::LoadStringW(kDataIndexText), index, param.GetKey(), param.GetName()));
        return;
    }
    member[index] = value;
}

} // namespace kel::detail
