/*
 * Pushes a world first, since the camera is created inside the active one, and forgets the camera
 * once that world is popped.
 */
#include "Vexil/States/PlaceholderState.h"

void vxGSPlaceholder::Load()
{
    vxPushWorldAndGui();
    m_ownCamera = vxCreateFrontEndCamera();
}

void vxGSPlaceholder::HandleInput()
{
    if (m_playing)
        LevelEscapeToPause();
}

void vxGSPlaceholder::Unload()
{
    StateUnloadWorld();
    m_ownCamera = nullptr;
}
