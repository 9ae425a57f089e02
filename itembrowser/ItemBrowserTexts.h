#pragma once
// The item browser's texts: what it shows, and the 8-bit texts of its
// exports in the system code page, converted here and nowhere else. Names
// go into a caller's buffer cut to kItemBrowserNameBytes bytes with their
// NUL, because the caller gives no size.

#include <QByteArray>
#include <QString>

namespace itembrowser {

inline constexpr char16_t kIecMissingText[] = u"KORVO_IecSyntax non trouvé";
inline constexpr char16_t kIecMissingCaption[] = u"kavlo";
inline constexpr char16_t kSymbolMissingText[] = u"GetProcAddress failed when loading symbol";
inline constexpr char16_t kSymbolMissingCaption[] = u"KAVLO";
inline constexpr char16_t kReadingProblemText[] = u"Problem in current config reading !";
inline constexpr char16_t kCannotOpenText[] = u"Impossible to open %s";
// The caption of the library's own boxes: its title.
inline constexpr char16_t kLibraryCaption[] = u"KORVO_ItemBrowser";

// A caller's text (null: empty).
QString FromCaller(const char* text);
QByteArray ToCaller(const QString& text);
// The name in the caller's buffer: at most kItemBrowserNameBytes - 1 bytes
// and a NUL.
void CopyName(const QString& name, char* buffer);
// A copy for the caller to keep, allocated with new[].
char* NewCallerText(const QString& text);

} // namespace itembrowser
