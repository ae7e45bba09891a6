/*
 * Builds an editor's on-screen panel of buttons, sliders, check boxes and labels, and fills its
 * buttons from a text file. Each add method hands a new widget to the shared container, which
 * updates and draws them, and also keeps an entry that ties the widget to its caption, role, group
 * or bound variable. Bound variables are read when a slider or check box is made; from then on
 * Refresh copies the widget's value into the variable, so the variable must stay alive as long as
 * Refresh is called. The file reader collects five lines into one description, places it in a grid
 * or a right-hand column, and passes it to AddButton.
 */
#include "Editor/EditorPanel.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cwchar>

#include "Engine/Core/FilePath.h"
#include "Engine/Core/Strings.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Gui/GuiButton.h"
#include "Engine/Gui/GuiCheckBox.h"
#include "Engine/Gui/GuiContainer.h"
#include "Engine/Gui/GuiLabel.h"
#include "Engine/Gui/GuiSlider.h"
#include "Platform/Win32/Path.h"

namespace
{
// Grid cells are 150 by 30 and advance by 200 and 60, which leaves gaps of 50 across and 30 down.
constexpr int kGridStart = 20;
constexpr int kGridCellWidth = 150;
constexpr int kGridCellHeight = 30;
constexpr int kGridStep = 200;
constexpr int kGridRow = 60;
constexpr int kGridMargin = 300;
constexpr int kColumnFromRight = 140;
// The header buffer is sized from this value, and the width in the reader's "%15s" must stay equal
// to it or the scan could overrun the buffer.
constexpr size_t kHeaderWord = 15;
constexpr size_t kHeaderCompared = 11;
/// A line longer than this is not a button line (the reader gives up on the file).
constexpr size_t kLongestPart = 4096;

// The values a key map must yield for teReadButtonFile; a line whose key maps to any other number
// changes nothing but still counts towards its block of five.
enum ButtonKey
{
    KEY_UP = 0,
    KEY_DOWN = 1,
    KEY_OVER = 2,
    KEY_TYPE = 3,
    KEY_BUTTON = 4,
};

// The path and the message are passed as arguments, so a percent sign in text quoted from the file
// is not taken as a format.
void Warn(const std::wstring& path, const std::string& what)
{
    WindowManager::ConsolePrint(L"{f=14;}Warning:{end} button file <{f=10;}%s{end}>: %s", path.c_str(),
                                teStringToWString(what).c_str());
}

/// A texture named by a button file: kept when it stays inside the game folder, else empty (the
/// button has no texture in that state) with the console line naming the file and key.
std::wstring TexturePath(const std::wstring& file, const char* key, const std::string& value)
{
    std::wstring wide;
    // The cast through unsigned char keeps bytes above 127 from being sign-extended: 0xE9 becomes
    // 0x00E9 and not 0xFFE9 in the text that is checked.
    for (char c : value)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    if (!teIsContentPathConfined(wide, L"button file " + file + L", " + teStringToWString(key)))
        return std::wstring();
    return teStringToWString(value);
}

/// Reads up to the stop character (not kept); false at the end of the file or on a runaway part.
bool ReadUntil(FILE* file, char stop, std::string& out)
{
    out.clear();
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
    {
        if (c == stop)
            return true;
        // A part of exactly 4096 characters still passes if the stop character follows; one more
        // character makes the read fail.
        if (out.size() >= kLongestPart)
            return false;
        out.push_back(static_cast<char>(c));
    }
    return false;
}

// Reads one character too many to find the end of the white space and pushes it back, so that the
// next ReadUntil still gets the first letter of the key. At the end of the file there is nothing
// to push back.
void SkipSpace(FILE* file)
{
    int c = std::fgetc(file);
    while (c != EOF && std::isspace(c))
        c = std::fgetc(file);
    if (c != EOF)
        std::ungetc(c, file);
}
} // namespace

teEditorPanel::teEditorPanel() : m_container(new teGuiContainer) {}

teEditorPanel::~teEditorPanel() = default;

void teEditorPanel::AddButton(const teButtonDescription& description)
{
    auto* button = new teGuiButton;
    button->Create(description.x, description.y, description.width, description.height);
    button->SetUpTexture(description.up.c_str(), 0);
    button->SetDownTexture(description.down.c_str(), 0);
    button->SetOverTexture(description.over.c_str(), 0);
    m_container->Add(button);
    // The role is what GetClickedRole reports, and the group is what HideGroup selects by.
    m_buttons.push_back({button, description.role, description.group});
}

// The format receives one double, the bound value or 0.0 without one, so any number in it must use
// a floating-point conversion. The height doubles as the font size, while the width is fixed at
// 720. The rectangle's keep flag decides whether RemoveTemporaryLabels spares the label.
void teEditorPanel::AddLabel(const tePanelRect& rect, const std::wstring& format, float* bound)
{
    auto* label = new teGuiLabel;
    label->SetColor(255, 255, 255, 255);
    label->SetFontSize(rect.height);
    label->ResetFont();
    label->SetRect(rect.x, rect.y, 720, rect.height);
    label->SetText(format.c_str(), bound ? static_cast<double>(*bound) : 0.0);
    m_container->Add(label);
    m_labels.push_back({label, format, bound, rect.keep});
}

// Makes the label to the right of a widget, 15 pixels past its edge: a widget at x 100 with width
// 200 gets its caption at 315. The label is not yet in the container and has no text; the caller
// must supply both.
teGuiLabel* teEditorPanel::Caption(const tePanelRect& rect)
{
    auto* label = new teGuiLabel;
    label->SetColor(255, 255, 255, 255);
    label->SetFontSize(50);
    label->ResetFont();
    label->SetRect(rect.x + rect.width + 15, rect.y, 720, 50);
    return label;
}

void teEditorPanel::AddSlider(const tePanelRect& rect, const std::wstring& format, float min, float max, float* bound)
{
    auto* slider = new teGuiSlider;
    slider->Create(rect.x, rect.y, rect.width, rect.height, 30, 15, min, max, 0.f, 0.f);
    slider->SetBackTexture(L"Resources\\Gui\\editor\\slider_back.png", 0);
    slider->SetFillTexture(L"Resources\\Gui\\editor\\slider_fill.png", 0);
    slider->SetKnobTexture(L"Resources\\Gui\\editor\\slider_bar.png", 0);
    slider->SetMin(min);
    slider->SetMax(max);
    teGuiLabel* caption = Caption(rect);
    m_container->Add(slider);
    m_container->Add(caption);
    // The range is in place before the value is set, and the caption prints what the slider
    // reports back, so it agrees with the widget. Without a bound variable the slider starts at
    // its minimum.
    slider->SetCurrent(bound ? *bound : min);
    caption->SetText(format.c_str(), static_cast<double>(slider->GetCurrent()));
    m_sliders.push_back({slider, caption, format, bound});
}

void teEditorPanel::AddCheckBox(const tePanelRect& rect, const std::wstring& caption, bool* bound)
{
    auto* box = new teGuiCheckBox;
    box->Create(rect.x, rect.y, rect.width, rect.height, 0);
    box->SetCheckedTexture(L"Resources\\Gui\\check_checked.png", 0);
    box->SetUncheckedTexture(L"Resources\\Gui\\check_up.png", 0);
    box->SetOverTexture(L"Resources\\Gui\\check_over.png", 0);
    teGuiLabel* label = Caption(rect);
    // The caption goes through "%s" so that a percent sign in it is shown as written.
    label->SetText(L"%s", caption.c_str());
    m_container->Add(box);
    m_container->Add(label);
    box->SetChecked(bound && *bound);
    m_checkBoxes.push_back({box, label, bound});
}

// Rows fill columns of 20 from the right edge leftwards. With a width of 1280, row 0 is at (1030,
// 20), row 19 at (1030, 685) and row 20 starts the next column at (780, 20). Width and height keep
// the defaults of tePanelRect.
tePanelRect teEditorPanel::ColumnRow(int row)
{
    tePanelRect rect;
    rect.x = teEditorScreenWidth() - 250 - 250 * (row / 20);
    rect.y = 20 + 35 * (row % 20);
    return rect;
}

// These labels are kept in a list of their own, which HideAll, ShowAll, Refresh and
// RemoveTemporaryLabels do not touch, so the caller looks after their text and visibility.
void teEditorPanel::AddOwnLabel(teGuiLabel* label)
{
    m_container->Add(label);
    m_ownLabels.push_back(label);
}

bool teEditorPanel::IsMouseOverButton() const
{
    return std::any_of(m_buttons.begin(), m_buttons.end(), [](const ButtonEntry& entry) { return entry.button->HitTest(); });
}

// Tests only the hit, not whether a mouse button is down, so the caller decides when it counts as
// a click. Where buttons overlap, the one added first wins; -1 means none was hit.
int teEditorPanel::GetClickedRole() const
{
    for (const ButtonEntry& entry : m_buttons)
        if (entry.button->HitTest())
            return entry.role;
    return -1;
}

void teEditorPanel::HideGroup(int group)
{
    for (ButtonEntry& entry : m_buttons)
        if (entry.group == group)
            entry.button->Hide();
}

void teEditorPanel::HideAll()
{
    for (SliderEntry& entry : m_sliders)
    {
        entry.slider->Hide();
        entry.caption->Hide();
    }
    for (CheckBoxEntry& entry : m_checkBoxes)
    {
        entry.box->Hide();
        entry.caption->Hide();
    }
    for (ButtonEntry& entry : m_buttons)
        entry.button->Hide();
    for (LabelEntry& entry : m_labels)
        entry.label->Hide();
}

// Shows every group again, including those hidden earlier by HideGroup.
void teEditorPanel::ShowAll()
{
    for (SliderEntry& entry : m_sliders)
    {
        entry.slider->Show();
        entry.caption->Show();
    }
    for (CheckBoxEntry& entry : m_checkBoxes)
    {
        entry.box->Show();
        entry.caption->Show();
    }
    for (ButtonEntry& entry : m_buttons)
        entry.button->Show();
    for (LabelEntry& entry : m_labels)
        entry.label->Show();
}

// The widgets are the source: a bound variable changed elsewhere is overwritten here by its slider
// or check box. Labels come last so that a label bound to the same variable as a slider prints the
// value written in this call.
void teEditorPanel::Refresh()
{
    for (SliderEntry& entry : m_sliders)
    {
        if (entry.bound)
            *entry.bound = entry.slider->GetCurrent();
        entry.caption->SetText(entry.format.c_str(), static_cast<double>(entry.slider->GetCurrent()));
    }
    for (CheckBoxEntry& entry : m_checkBoxes)
        if (entry.bound)
            *entry.bound = entry.box->IsChecked();
    for (LabelEntry& entry : m_labels)
        entry.label->SetText(entry.format.c_str(), entry.bound ? static_cast<double>(*entry.bound) : 0.0);
}

void teEditorPanel::RemoveTemporaryLabels()
{
    for (auto it = m_labels.begin(); it != m_labels.end();)
    {
        if (it->keep)
        {
            ++it;
            continue;
        }
        // The container lets go of the label before the entry holding its pointer is erased; erase
        // then yields the next entry, so the iterator is advanced by hand only for kept labels.
        m_container->Remove(it->label);
        it = m_labels.erase(it);
    }
}

void teEditorPanel::Update(float dt)
{
    m_container->Update(dt);
}

void teEditorPanel::Render()
{
    m_container->Render();
}

// The padding and the trailing blank belong to the keys, since the reader compares everything
// before the opening brace exactly. "Up = " with a single blank would be reported as unknown.
std::map<std::string, int> teButtonKeys()
{
    return {{"Up     = ", KEY_UP},
            {"Down   = ", KEY_DOWN},
            {"Over   = ", KEY_OVER},
            {"Type   = ", KEY_TYPE},
            {"BUTTON = ", KEY_BUTTON}};
}

// Falls back to 1280 without a window manager or when the window's rectangle has no width, so that
// layouts have a usable number.
int teEditorScreenWidth()
{
    WindowManager* window = teGetWindowManager();
    if (!window)
        return 1280;
    const RECT rect = window->GetScreenRect();
    const int width = static_cast<int>(rect.right - rect.left);
    return width > 0 ? width : 1280;
}

// Returns Read once the header matches, even if a later line stops the reading; buttons completed
// by then stay in the panel. The keys map names the lines, and names turns the Type value, and
// outside grid placement the BUTTON value, into a number.
teButtonFileResult teReadButtonFile(const std::wstring& path, teEditorPanel& panel,
                                    const std::map<std::string, int>& keys,
                                    const std::map<std::string, int>& names, teButtonPlacement placement,
                                    int width)
{
    FILE* file = _wfopen(path.c_str(), L"r");
    if (!file)
    {
        Warn(path, "cannot be opened; the editor has no buttons");
        return teButtonFileResult::Missing;
    }
    char word[kHeaderWord + 1] = {};
    // Only the first 11 characters, the length of "*EDBUTTONS*", are compared, so a header word
    // with something appended is accepted.
    if (std::fscanf(file, "%15s", word) != 1 || std::string(word).substr(0, kHeaderCompared) != "*EDBUTTONS*")
    {
        std::fclose(file);
        Warn(path, "does not begin with *EDBUTTONS*; nothing was read");
        return teButtonFileResult::WrongHeader;
    }

    teButtonDescription description;
    int gridX = kGridStart;
    int gridY = kGridStart;
    // Gives the description the current cell, then moves on. With a width of 1280 the limit is
    // 980: cells start at 20, 220, 420, 620 and 820, and the step to 1020 wraps to x 20 one row
    // lower, at y 80.
    auto nextCell = [&] {
        description.x = gridX;
        description.y = gridY;
        description.width = kGridCellWidth;
        description.height = kGridCellHeight;
        gridX += kGridStep;
        if (gridX > width - kGridMargin)
        {
            gridY += kGridRow;
            gridX = kGridStart;
        }
    };

    int lines = 0;
    std::string key;
    std::string value;
    while (true)
    {
        SkipSpace(file);
        // The normal way out: after the last closing brace no further opening brace is found. A
        // block with fewer than five lines at that point adds no button.
        if (!ReadUntil(file, '{', key))
            break;
        if (!ReadUntil(file, '}', value))
        {
            Warn(path, "the line \"" + key + "\" has no closing }; the rest of the file is left out");
            break;
        }
        // Counted before the key is looked up, so a skipped line still fills its place and the
        // following blocks stay aligned.
        ++lines;
        const auto found = keys.find(key);
        if (found == keys.end())
            Warn(path, "unknown key \"" + key + "\"; the line is skipped");
        else
        {
            switch (found->second)
            {
            case KEY_UP:
                description.up = TexturePath(path, "Up", value);
                break;
            case KEY_DOWN:
                description.down = TexturePath(path, "Down", value);
                break;
            case KEY_OVER:
                description.over = TexturePath(path, "Over", value);
                break;
            case KEY_TYPE:
            {
                const auto name = names.find(value);
                if (name == names.end())
                    Warn(path, "unknown name \"" + value + "\"; the line is skipped");
                else
                    description.role = name->second;
                break;
            }
            case KEY_BUTTON:
                // In grid placement the value of the BUTTON line is not looked up, and the cell is
                // taken in file order.
                if (placement == teButtonPlacement::Grid)
                {
                    nextCell();
                    break;
                }
                const auto name = names.find(value);
                if (name == names.end())
                {
                    Warn(path, "unknown name \"" + value + "\"; the line is skipped");
                    break;
                }
                description.group = name->second;
                // Group 13 shares the grid, while groups 14 to 18 each have a fixed place in the
                // right-hand column: with a width of 1280, group 14 is at (1140, 50) and group 18
                // at (1140, 250).
                if (description.group == 13)
                    nextCell();
                else if (description.group >= 14 && description.group <= 18)
                {
                    description.x = width - kColumnFromRight;
                    description.y = 50 * (description.group - 13);
                    description.width = 100;
                    description.height = 50;
                }
                break;
            }
        }
        if (lines == 5)
        {
            panel.AddButton(description);
            lines = 0;
        }
    }
    std::fclose(file);
    return teButtonFileResult::Read;
}
