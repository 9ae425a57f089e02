// Item browser libraries of the export tests: one answers 1, one 0, one
// lacks the export.

#include "ItemBrowserExports.h"

#ifndef KORVO_TEST_NO_EXPORT
extern "C" __attribute__((visibility("default"))) int bSaveXMLForm()
{
    return KORVO_TEST_RESULT;
}
#endif
