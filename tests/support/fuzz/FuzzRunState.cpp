// Linked into every fuzz program, replaying under the test runner or fuzzing:
// the user's state folder, where the programs keep their developer logs, is
// one of this run's own while it runs, taken away at its end. Built at the
// program's start and gone before the libraries unload, so that a log they
// write then is dropped: a run leaves nothing behind and shares no log file
// with another.

#include "TestSupport.h"

namespace {
const korvo::test::ScopedStateHome kRunStateHome;
} // namespace
