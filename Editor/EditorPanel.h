// teEditorPanel: the widget list of the level editor and of its component and particle
// sub-editors - the buttons read from a button file, value labels bound to a float elsewhere, and
// the labels the editors add of their own. It answers the input chain's questions (is the mouse
// over a button, which role was clicked) and refreshes its bound captions once per frame.
//
// The panel owns its widgets through a GUI container of its own, which the editors' frame hooks
// update and draw; so a level change (which deletes the level's container) never leaves the
// panel with freed widgets. Main thread only.
//
// The button file ("*EDBUTTONS*" header, then KEY{VALUE} lines, five to a button) is read by
// teReadButtonFile; an unknown key or name is reported on the console and the line is skipped.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class teGuiButton;
class teGuiCheckBox;
class teGuiContainer;
class teGuiLabel;
class teGuiSlider;

/// The reader's work record for one button; kept between buttons, so a value a button leaves out
/// is the previous button's.
struct teButtonDescription
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::wstring up;
    std::wstring down;
    std::wstring over;
    int role = 0;
    int group = 0;
};

/// The place and size of a value label (keep false: removed by RemoveTemporaryLabels).
struct tePanelRect
{
    int x = 0;
    int y = 0;
    int width = 100;
    int height = 12;
    bool keep = false;
};

class teEditorPanel
{
public:
    struct ButtonEntry
    {
        teGuiButton* button; ///< owned by the panel's container
        int role;
        int group;
    };

    teEditorPanel();
    ~teEditorPanel();
    teEditorPanel(const teEditorPanel&) = delete;
    teEditorPanel& operator=(const teEditorPanel&) = delete;

    /// A button with the description's rectangle, textures, role and group.
    void AddButton(const teButtonDescription& description);
    /// A value label: format (one "%f") printed with *bound on every Refresh.
    void AddLabel(const tePanelRect& rect, const std::wstring& format, float* bound);
    /// A slider from min to max starting at *bound, with its caption (format with one "%f") to the
    /// right; Refresh copies the slider's value into *bound.
    void AddSlider(const tePanelRect& rect, const std::wstring& format, float min, float max, float* bound);
    /// A check box starting at *bound with its caption; Refresh copies its state into *bound.
    void AddCheckBox(const tePanelRect& rect, const std::wstring& caption, bool* bound);
    /// The rectangle of row i of the column layout (20 rows a column from the right edge).
    static tePanelRect ColumnRow(int row);
    size_t GetSliderCount() const { return m_sliders.size(); }
    teGuiSlider* GetSlider(size_t index) const { return m_sliders[index].slider; }
    size_t GetCheckBoxCount() const { return m_checkBoxes.size(); }
    teGuiCheckBox* GetCheckBox(size_t index) const { return m_checkBoxes[index].box; }
    /// A label of the caller's (the level editor's type label); the panel's container owns it.
    void AddOwnLabel(teGuiLabel* label);

    /// Any button, shown or not, under the mouse.
    bool IsMouseOverButton() const;
    /// The role of the first button under the mouse, or -1.
    int GetClickedRole() const;
    void HideGroup(int group);
    void HideAll();
    void ShowAll();
    /// The value labels print their bound floats.
    void Refresh();
    /// The value labels without keep are removed (deleted).
    void RemoveTemporaryLabels();

    /// The widgets' own per-frame work and drawing (the editors' frame hooks).
    void Update(float dt);
    void Render();

    const std::vector<ButtonEntry>& GetButtons() const { return m_buttons; }
    size_t GetValueLabelCount() const { return m_labels.size(); }
    teGuiLabel* GetValueLabel(size_t index) const { return m_labels[index].label; }

private:
    struct LabelEntry
    {
        teGuiLabel* label;
        std::wstring format;
        float* bound;
        bool keep;
    };

    struct SliderEntry
    {
        teGuiSlider* slider;
        teGuiLabel* caption;
        std::wstring format;
        float* bound;
    };
    struct CheckBoxEntry
    {
        teGuiCheckBox* box;
        teGuiLabel* caption;
        bool* bound;
    };
    teGuiLabel* Caption(const tePanelRect& rect);

    std::unique_ptr<teGuiContainer> m_container;
    std::vector<SliderEntry> m_sliders;
    std::vector<CheckBoxEntry> m_checkBoxes;
    std::vector<ButtonEntry> m_buttons;
    std::vector<LabelEntry> m_labels;
    std::vector<teGuiLabel*> m_ownLabels;
};

/// Where the buttons of a file go: the level editor's file places by the BUTTON value's group,
/// the component editor's puts every button into the next grid cell.
enum class teButtonPlacement
{
    ByGroup,
    Grid,
};

enum class teButtonFileResult
{
    Read,
    Missing,     ///< the file could not be opened
    WrongHeader, ///< not "*EDBUTTONS*": nothing was read
};

/// Reads a button file into the panel. keys maps the five key texts to 0..4 (Up, Down, Over,
/// Type, BUTTON); names maps the Type (and, by group, the BUTTON) values to numbers. width is the
/// client width for the grid and the right-hand column.
teButtonFileResult teReadButtonFile(const std::wstring& path, teEditorPanel& panel,
                                    const std::map<std::string, int>& keys,
                                    const std::map<std::string, int>& names, teButtonPlacement placement,
                                    int width);

/// The five key texts of the button files.
std::map<std::string, int> teButtonKeys();

/// The current client width (1280 without a window).
int teEditorScreenWidth();
