// tool_contentgen ROOT [AREA...]: makes the generated content under ROOT (every area, or only the
// areas named). Files the user changed are kept (see Content.h).
#include <cstdio>
#include <cstring>

#include "Tools/ContentGen/Content.h"

namespace
{
// Ties a command-line word to the generator it selects. main checks the requested names against
// the table through FindArea, then walks the table, runs the wanted generators and turns their
// summed failure counts into the exit status.
struct Area
{
    const char* name;
    // Returns its number of failures, 0 when all went well; main adds these up.
    int (*generate)(const std::string& root);
};

// In the order they are made.
const Area kAreas[] = {
    {"textures", content::GenerateTextures},
    {"particles", content::GenerateParticleTextures},
    {"meshes", content::GenerateMeshes},
    {"sounds", content::GenerateSounds},
    {"videos", content::GenerateVideos},
    {"hud", content::GenerateHud},
    {"player", content::GeneratePlayerContent},
    {"menus", content::GenerateMenus},
    {"triggers", content::GenerateTriggerContent},
    {"levels", content::GenerateLevels},
    {"markers", content::GenerateEditorMarkers},
    {"objects", content::GenerateObjects},
    {"editors", content::GenerateEditors},
    {"spawner", content::GenerateSpawnerContent},
    {"morelevels", content::GenerateMoreLevels},
    {"demos", content::GenerateDemos},
    {"bluesphere", content::GenerateBlueSphere},
    {"city", content::GenerateCity},
    {"races", content::GenerateRaces},
};

// Exact, case-sensitive match; null when no area has the name.
const Area* FindArea(const char* name)
{
    for (const Area& area : kAreas)
        if (std::strcmp(area.name, name) == 0)
            return &area;
    return nullptr;
}

void PrintUsage(const char* program)
{
    std::fprintf(stderr, "usage: %s REPOSITORY_ROOT [AREA...]\nareas:", program);
    for (const Area& area : kAreas)
        std::fprintf(stderr, " %s", area.name);
    std::fprintf(stderr, "\n");
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        PrintUsage(argv[0]);
        return 2;
    }
    // Every name is checked before anything is generated, so a misspelt last argument leaves ROOT
    // untouched.
    for (int i = 2; i < argc; ++i)
    {
        if (!FindArea(argv[i]))
        {
            std::fprintf(stderr, "contentgen: no area named \"%s\"\n", argv[i]);
            PrintUsage(argv[0]);
            return 2;
        }
    }
    const std::string root = argv[1];
    int failures = 0;
    // Walking the table rather than argv keeps its order and runs a repeated name once: "levels
    // textures levels" makes textures, then levels.
    for (const Area& area : kAreas)
    {
        // With ROOT alone argc is 2, so every area is wanted.
        bool wanted = argc == 2;
        for (int i = 2; i < argc && !wanted; ++i)
            wanted = std::strcmp(argv[i], area.name) == 0;
        if (wanted)
            failures += area.generate(root);
    }
    if (failures)
        std::fprintf(stderr, "contentgen: %d file(s) could not be written\n", failures);
    // Not the count itself: POSIX keeps only the low 8 bits, so 256 failures would read as
    // success.
    return failures ? 1 : 0;
}
