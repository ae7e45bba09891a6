// The third logo: "Resources\Textures\Logos\vivovuruzo.jpg" for two seconds, then the main menu;
// a fresh key or mouse press (not the pad) goes there at once. Entered from vxGSVarivozeLogo.
#pragma once

#include "Vexil/States/LogoState.h"

class vxGSVivovuruzoLogo : public vxGSLogoBase
{
public:
    static vxGSVivovuruzoLogo& Get();

    void Load() override;
    /// The renderer's camera and world, the timer started.
    void Resume() override;
    /// The skip test without the pad, then after two seconds vxGSMainMenu.
    void Update(float dt) override;
};
