// libFuzzer target for GUI layout files: every gui_element group of the input is loaded as each
// kind of widget, as the layout editor and the menus load them. Besides crashes and sanitizer
// reports (a float cast to int out of range among them), a find is a position, size or angle that
// is not finite or beyond any screen, or a file kept from outside the game folder.
#include <memory>
#include <string>

#include "Engine/Core/FileIO.h"
#include "Engine/Gui/GuiButton.h"
#include "Engine/Gui/GuiCheckBox.h"
#include "Engine/Gui/GuiLabel.h"
#include "Engine/Gui/GuiSlider.h"
#include "Engine/Gui/ProgressBar.h"
#include "Fuzz/Checks.h"
#include "Fuzz/FuzzFolder.h"

namespace
{
void CheckElement(const teGuiElement& element)
{
    fuzz::CheckFinite({element.GetX(), element.GetY(), element.GetScaleX(), element.GetScaleY(), element.GetRotation()},
                      teGuiMaxCoordinate);
}

void CheckButton(teGuiButton& button)
{
    CheckElement(button);
    for (const D3DXVECTOR2& v : {button.GetSize(), button.GetOriginalSize()})
        fuzz::CheckFinite({v.x, v.y}, teGuiMaxCoordinate);
    fuzz::CheckConfined({button.GetUpTextureFilePtr(), button.GetOverTextureFilePtr(), button.GetDownTextureFilePtr(),
                         button.GetUpSoundFilePtr(), button.GetDownSoundFilePtr(), button.GetUpShaderFilePtr(),
                         button.GetOverShaderFilePtr()});
}

template <class Widget> std::unique_ptr<Widget> Load(teFileIO& file)
{
    auto widget = std::make_unique<Widget>();
    widget->Load(file);
    return widget;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnterFolder("gui_layout");
    static const bool seeded = (fuzz::WriteFile("Resources/Gui/a.png", "texture"), true);
    (void)seeded;
    fuzz::WriteFile("layout.xml", data, size);
    try
    {
        teFileIO file;
        file.Open("layout.xml");
        for (int groups = 0; groups < 64 && file.FindGroup("gui_element"); ++groups)
        {
            CheckButton(*Load<teGuiButton>(file));
            CheckElement(*Load<teGuiSlider>(file));
            CheckElement(*Load<teProgressBar>(file));
            CheckElement(*Load<teGuiCheckBox>(file));
            CheckElement(*Load<teGuiLabel>(file));
        }
    }
    catch (const char*)
    {
        // The reader's own refusals: a missing value, a broken group.
    }
    fuzz::LeaveRun();
    return 0;
}
