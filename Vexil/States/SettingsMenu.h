// The settings menu: four volume sliders (voice, music, sound effects, master) with their
// captions and a back button over the settings picture and the two waterfall layers. It is
// always pushed, by the main menu or the pause menu, and leaves by a pop: Escape pops it at once;
// the back button first scrolls the waterfall back down to where the main menu's starts. While it
// is the top state it writes the four slider values to the audio manager every frame, so a
// change is heard while dragging and kept after leaving.
#pragma once

#include "Vexil/States/StateOperations.h"

class teBasicCamera;
class teEffect;
class teGuiButton;
class teGuiFocusNavigator;
class teGuiLabel;
class teGuiSlider;
class teSSQuad;

class vxGSSettingsMenu : public GameStateBaseMenu
{
public:
    /// The sliders in the order of the table.
    enum Slider
    {
        SliderVoice = 0,
        SliderMusic = 1,
        SliderEffects = 2,
        SliderMaster = 3,
        SliderCount = 4,
    };
    /// Waterfall A's offset below which the scroll-out ends with the pop.
    static constexpr float kScrollOutEnd = 0.3f;

    static vxGSSettingsMenu& Get();
    ~vxGSSettingsMenu() override;

    /// Staying -1, world, container, camera, the picture and the waterfalls, then per slider the
    /// slider (at the audio manager's current volume) and its caption, the back button, the tab
    /// ring and the navigator (back focused first).
    void Load() override;
    void Init() override { teNoOp(); }
    /// The renderer's camera and world.
    void Resume() override;
    /// MenuStateEscape: Escape pops the menu at once.
    void HandleInput() override;
    /// The focus ring; the four volumes from the sliders; once back was chosen, the scroll-out.
    void Update(float dt) override;
    void Draw() override { teNoOp(); }
    void Pause() override { teNoOp(); }
    void Free() override { teNoOp(); }
    /// The navigator deleted; the container and the world popped.
    void Unload() override;

    teGuiSlider* GetSlider(int slider) const { return slider >= 0 && slider < SliderCount ? m_sliders[slider] : nullptr; }
    teGuiLabel* GetLabel(int slider) const { return slider >= 0 && slider < SliderCount ? m_labels[slider] : nullptr; }
    teGuiButton* GetBackButton() const { return m_back; }
    teGuiFocusNavigator* GetNavigator() const { return m_navigator; }
    int GetStaying() const { return m_staying; }
    float GetWaterfallAOffset() const { return m_waterfallAOffset; }

private:
    friend void SettingsBackCallback(int userData);

    teGuiFocusNavigator* m_navigator = nullptr; ///< owned
    teBasicCamera* m_ownCamera = nullptr;       ///< owned by the state's world
    teGuiSlider* m_sliders[SliderCount] = {};   ///< owned by the GUI container
    teGuiLabel* m_labels[SliderCount] = {};     ///< owned by the GUI container
    teGuiButton* m_back = nullptr;              ///< owned by the GUI container
    teEffect* m_waterfallAEffect = nullptr;     ///< borrowed from the resource manager
    teEffect* m_waterfallBEffect = nullptr;
    teSSQuad* m_waterfallA = nullptr; ///< owned by the world
    teSSQuad* m_waterfallB = nullptr;
    float m_waterfallAOffset = 0.68f;
    float m_waterfallBOffset = 1.4f;
    int m_staying = -1; ///< -1 staying; 0 once back was chosen (the scroll-out runs)
};

/// The back button's callback: user data 0 starts the scroll-out.
void SettingsBackCallback(int userData);
