// tool_layercheck [root] [floors file]: checks that no source includes a floor above its own and
// that the README shows the floors (see LayerCheck.h). Root defaults to the working directory,
// the floors file to <root>/cmake/Layers.txt. Prints each climbing include as "file:line:
// includes "path" (reason)"; exit code 0 when the tree keeps its floors, 1 when it does not, 2
// when the floors file cannot be read.
#include <cstdio>
#include <string>

#include "Tools/LayerCheck/LayerCheck.h"

int main(int argc, char** argv)
{
    const std::string root = argc > 1 ? argv[1] : ".";
    const std::string floorsFile = argc > 2 ? argv[2] : root + "/cmake/Layers.txt";
    std::string error;
    const layercheck::Floors floors = layercheck::ReadFloors(floorsFile, error);
    if (floors.empty())
    {
        std::fprintf(stderr, "layer check: %s\n", error.c_str());
        return 2;
    }
    int failures = 0;
    for (const layercheck::Violation& violation : layercheck::CheckTree(root, floors))
    {
        std::printf("%s\n", layercheck::Describe(violation).c_str());
        ++failures;
    }
    const std::string readme = layercheck::CheckReadme(root + "/README.md", floors);
    if (!readme.empty())
    {
        std::printf("%s\n", readme.c_str());
        ++failures;
    }
    if (failures == 0)
        std::printf("layer check: %s\n", layercheck::FloorsLine(floors).c_str());
    return failures == 0 ? 0 : 1;
}
