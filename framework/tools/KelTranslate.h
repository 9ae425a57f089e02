#pragma once
// The one translation point of the framework's shown texts: parameter names,
// help texts, units, enumeration entries and a few list column titles pass
// through it. The English build gives every text back unchanged; the
// Japanese build (KORVO_Kel_JP) looks it up in its dictionary.

#include <QString>

// The text to show for a stored English text.
QString KelTranslate(const QString& text);
