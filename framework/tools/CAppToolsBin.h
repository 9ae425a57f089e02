#pragma once
// Byte streams of the framework: an abstract seekable byte sequence, over a
// disk file or over memory.

#include "KORVO_Kel_export.h"

class KORVO_KEL_EXPORT CAppToolsBin
{
public:
    class Stream;
    class File;
    class Memory;

    CAppToolsBin() = delete;
};
