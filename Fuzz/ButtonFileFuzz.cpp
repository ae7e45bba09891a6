// libFuzzer target for the editors' button files (*EDBUTTONS*, then Up/Down/Over/Type/BUTTON
// lines): the input is read into a panel as the level editor reads its own. Besides crashes and
// sanitizer reports, a find is a texture kept from outside the game folder.
#include <map>
#include <string>

#include "Editor/EditorPanel.h"
#include "Engine/Gui/GuiButton.h"
#include "Fuzz/Checks.h"
#include "Fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnterFolder("button_file");
    static const bool seeded = (fuzz::WriteFile("Resources/Gui/a.png", "texture"), true);
    (void)seeded;
    fuzz::WriteFile("buttons.tup", data, size);
    static const std::map<std::string, int> names = {{"LIGHT", 1}, {"OBJECT", 13}, {"ADD_OBJECT", 14},
                                                     {"ED_SAVE_BUTTON", 18}};
    {
        teEditorPanel panel;
        teReadButtonFile(L"buttons.tup", panel, teButtonKeys(), names, teButtonPlacement::ByGroup, 1280);
        for (const teEditorPanel::ButtonEntry& entry : panel.GetButtons())
            fuzz::CheckConfined({entry.button->GetUpTextureFilePtr(), entry.button->GetDownTextureFilePtr(),
                                 entry.button->GetOverTextureFilePtr()});
    }
    fuzz::LeaveRun();
    return 0;
}
