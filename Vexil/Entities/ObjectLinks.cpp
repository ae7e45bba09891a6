#include "Vexil/Entities/ObjectLinks.h"

#include "Engine/Scene/Entity.h"

namespace
{

// Until the player and the HUD are part of the program nobody is the player, no score is kept,
// no HUD takes bullet time and the wall gun's beam does not exist.
int NoPlayerForm(Entity*)
{
    return -1;
}
void NoMorph(Entity*, int) {}
void NoScore(int32_t, int32_t) {}
bool NoBulletTime(float)
{
    return false;
}
void NoBeam(Entity*) {}

vxObjectLinks DefaultLinks()
{
    vxObjectLinks links;
    links.playerForm = &NoPlayerForm;
    links.morphPlayer = &NoMorph;
    links.addScore = &NoScore;
    links.addBulletTime = &NoBulletTime;
    links.fireWallBeam = &NoBeam;
    return links;
}

vxObjectLinks& Current()
{
    static vxObjectLinks links = DefaultLinks();
    return links;
}

} // namespace

const vxObjectLinks& vxGetObjectLinks()
{
    return Current();
}

void vxSetObjectLinks(const vxObjectLinks& links)
{
    const vxObjectLinks defaults = DefaultLinks();
    vxObjectLinks& current = Current();
    current.playerForm = links.playerForm ? links.playerForm : defaults.playerForm;
    current.morphPlayer = links.morphPlayer ? links.morphPlayer : defaults.morphPlayer;
    current.addScore = links.addScore ? links.addScore : defaults.addScore;
    current.addBulletTime = links.addBulletTime ? links.addBulletTime : defaults.addBulletTime;
    current.fireWallBeam = links.fireWallBeam ? links.fireWallBeam : defaults.fireWallBeam;
}

void vxResetObjectLinks()
{
    Current() = DefaultLinks();
}

int vxPlayerForm(Entity* entity)
{
    return entity ? Current().playerForm(entity) : -1;
}

bool vxIsPlayer(Entity* entity)
{
    return vxPlayerForm(entity) >= 0;
}

void vxMorphPlayer(Entity* entity, int form)
{
    if (entity)
        Current().morphPlayer(entity, form);
}
