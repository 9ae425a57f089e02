// EdsPacker: packs files into, and unpacks them from, the EDS file encoding.

#include "EdsPackerApp.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv, argv + argc);
    return edspacker::EdsPackerApp(stdout, stderr).run(arguments);
}
