#pragma once
// The file of the loaded program or library that holds an address: what a
// library asks to find the files that lie beside it.

#include <QString>

namespace korvo::module {

// The absolute path of the loaded file whose code or data hold the address;
// empty when no loaded file holds it.
QString FileContaining(const void* address);

// The absolute folder of that file, empty when there is none.
QString FolderContaining(const void* address);

} // namespace korvo::module
