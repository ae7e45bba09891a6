// The second logo: "Resources\Textures\Logos\varivoze.jpg" with a meow
// ("Resources\Sound\Gui\meow.wav") for two seconds, then vxGSVivovuruzoLogo; a fresh skip input
// (pad included) goes to the main menu. Entered from vxGSPellamLogo.
#pragma once

#include "Vexil/States/LogoState.h"

class vxGSVarivozeLogo : public vxGSLogoBase
{
public:
    static vxGSVarivozeLogo& Get();

    void Load() override;
    /// The renderer's camera and world, the timer started, the meow played.
    void Resume() override;
    /// The skip test with the pad, then after two seconds vxGSVivovuruzoLogo.
    void Update(float dt) override;
};
