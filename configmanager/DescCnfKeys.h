#pragma once
// Names in a configuration's description file, DescCnf.ini, shared by the
// configuration manager and the console that both keep it.

inline constexpr char16_t DescCnfFileName[] = u"DescCnf.ini";
inline constexpr char16_t DescCnfSection[] = u"desccnf";
inline constexpr char16_t DescCnfKeyCreate[] = u"Create";
inline constexpr char16_t DescCnfKeyModif[] = u"Modif";
inline constexpr char16_t DescCnfKeyDescription[] = u"Description";
inline constexpr char16_t DescCnfKeyBoardNumber[] = u"Board Number";
// Dates are local dates written day.month.year ("%d.%m.%Y").
inline constexpr char16_t DescCnfDateFormat[] = u"dd.MM.yyyy";
