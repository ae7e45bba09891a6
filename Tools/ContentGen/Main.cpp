// tool_contentgen ROOT: makes the generated content under ROOT/Resources.
#include <cstdio>

#include "Tools/ContentGen/Content.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s REPOSITORY_ROOT\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    int failures = content::GenerateTextures(root) + content::GenerateParticleTextures(root) +
                   content::GenerateMeshes(root) + content::GenerateSounds(root) +
                   content::GenerateVideos(root) + content::GenerateHud(root) +
                   content::GeneratePlayerContent(root) + content::GenerateMenus(root) +
                   content::GenerateTriggerContent(root) + content::GenerateLevels(root) +
                   content::GenerateEditorMarkers(root) + content::GenerateObjects(root) +
                   content::GenerateEditors(root) + content::GenerateSpawnerContent(root) +
                   content::GenerateMoreLevels(root) + content::GenerateDemos(root) +
                   content::GenerateBlueSphere(root) + content::GenerateCity(root) +
                   content::GenerateRaces(root);
    if (failures)
        std::fprintf(stderr, "contentgen: %d file(s) could not be written\n", failures);
    return failures ? 1 : 0;
}
