#pragma once
// The binary parameter stream. For now only its process-wide 8-bit string
// switch, which the byte streams read at every string read.

#include "KORVO_Kel_export.h"

class KORVO_KEL_EXPORT CAppStreamBin {
public:
    // Non-zero: strings of the following reads are 8-bit (files of older
    // versions); 0 restores UTF-16 strings.
    static void NonUnicode(int on);
    static bool IsNonUnicode();

    CAppStreamBin() = delete;

private:
    static bool m_bNonUnicode;
};
