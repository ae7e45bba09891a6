// The first logo: "Resources\Textures\Logos\pmlogo.png" for two seconds, then vxGSVarivozeLogo;
// a fresh skip input (pad included) goes to the main menu at once. Entered from vxGSInit. It is
// where the front end turns deferred shading off and freezes and hides the HUD.
#pragma once

#include "Vexil/States/LogoState.h"

class vxGSPellamLogo : public vxGSLogoBase
{
public:
    static vxGSPellamLogo& Get();

    void Load() override;
    /// Deferred shading off; the renderer's camera and world.
    void Init() override;
    /// The timer started; the HUD frozen and hidden.
    void Resume() override;
    /// The skip test, with the pad.
    void HandleInput() override;
    /// After two seconds: vxGSVarivozeLogo.
    void Update(float dt) override;
};
