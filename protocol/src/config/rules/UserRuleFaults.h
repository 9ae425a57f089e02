#pragma once
// The internal fault of the configuration's rules: a parameter of the wrong
// class, a missing parent group or a missing required key.

// Raises CAppException naming the configuration's source, the line and
// "Bad pointer".
[[noreturn]] void RaiseRuleFault(unsigned line);
