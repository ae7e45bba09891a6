// The tweak-bar model (bars, variables, definitions) and its drawing with Dear ImGui over the
// device's OpenGL context.
//
// Where the bars go: the device draws with Direct3D's conventions (y down, row 0 of every render
// target its top row, clip origin upper left), while ImGui's OpenGL renderer assumes OpenGL's
// lower-left origin for its projection and scissor rectangles. TwDraw therefore renders with the
// lower-left clip origin and mirrors ImGui's finished draw lists (vertices and clip rectangles)
// top to bottom first: the mirrored output of a mirrored list lands upright, with its scissor
// rectangles on the same rows, whatever the GL version.
//
// Input: the window messages reach the bars through TwEventWin (mouse movement); the mouse
// buttons, the wheel, the keys and typed text come from the message pump's SDL events, which an
// observer hands to ImGui while the library is initialised.
#include "Platform/TweakBar/AntTweakBar.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_stdlib.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "Platform/Input/SdlInput.h"
#include "Platform/Win32/Console.h"
#include "Platform/Win32/Window.h"

struct CTwBar
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> params;
    struct Var
    {
        TwVarRecord record;
        void* target = nullptr;
        TwButtonCallback callback = nullptr;
        void* clientData = nullptr;
        unsigned drawnInFrame = 0; ///< the TwDraw (Library::frame) that drew it last; 0 for none
        ImVec2 drawnMin, drawnMax; ///< where that draw put it
    };
    std::vector<Var> vars;
    /// Groups placed inside another group ("'bar'/'group' group='parent'"): group -> parent.
    std::map<std::string, std::string> groupParents;
    /// Position, size or iconified state changed since the bar was last drawn.
    bool placementPending = true;
    int order = 0; ///< how many bars there were when it was made, for the default layout

    Var* Find(const std::string& varName)
    {
        for (Var& v : vars)
            if (v.record.name == varName)
                return &v;
        return nullptr;
    }
};

namespace
{

struct Library
{
    std::vector<std::unique_ptr<CTwBar>> bars;
    std::vector<std::pair<std::string, std::string>> globals;
    std::vector<std::string> defines;
    std::vector<UINT> events; ///< the last messages TwEventWin was handed (a bounded record)
    bool initialised = false;
    int width = 0;
    int height = 0;
    int observer = -1;  ///< the SDL event observer while initialised
    /// Buttons and keys that went down since the last frame, and those of them already up again:
    /// ImGui reads its input once a frame, so a click or key tap within one frame is held down
    /// for that frame and let go after it.
    bool mouseWentDown[3] = {};
    bool mouseUpAfterFrame[3] = {};
    bool keyWentDown[512] = {};
    bool keyUpAfterFrame[512] = {};
    /// The current TwDraw's number, for the variables' drawnInFrame: advanced by each TwDraw and by
    /// TwTerminate, so only what the last draw drew has the current number. Never 0.
    unsigned frame = 1;
    /// Buttons clicked while the bars were drawn (bar, button): their callbacks run once drawing
    /// is over, as they may add or delete bars and variables.
    std::vector<std::pair<std::string, std::string>> clicked;
};

// Never destroyed: the engine's bar registry is a static object too, and its destructor still
// calls into the library at exit, whichever of the two was made first.
Library& Lib()
{
    static Library* library = new Library();
    return *library;
}

CTwBar* FindBar(const std::string& name)
{
    for (auto& bar : Lib().bars)
        if (bar->name == name)
            return bar.get();
    return nullptr;
}

bool Known(TwBar* bar)
{
    for (auto& b : Lib().bars)
        if (b.get() == bar)
            return true;
    return false;
}

// Reads a name or value: quoted with ' " or `, or bare up to a blank, '/', '=' or the end.
std::string ReadToken(const std::string& text, size_t& i, bool stopAtSlash)
{
    std::string token;
    if (i < text.size() && (text[i] == '\'' || text[i] == '"' || text[i] == '`'))
    {
        char quote = text[i++];
        while (i < text.size() && text[i] != quote)
            token.push_back(text[i++]);
        if (i < text.size())
            ++i;
        return token;
    }
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '=' &&
           !(stopAtSlash && text[i] == '/'))
        token.push_back(text[i++]);
    return token;
}

void SkipBlanks(const std::string& text, size_t& i)
{
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '\n')
        ++i;
}

std::string Param(const std::vector<std::pair<std::string, std::string>>& params, const char* key)
{
    std::string value;
    for (const auto& p : params)
        if (p.first == key)
            value = p.second;
    return value;
}

bool UsesGroup(const CTwBar& bar, const std::string& group)
{
    for (const CTwBar::Var& var : bar.vars)
        if (Param(var.record.params, "group") == group)
            return true;
    for (const auto& child : bar.groupParents)
        if (child.second == group)
            return true;
    return false;
}

/// "'bar'/'group' group='parent'": a group of the bar placed inside another. False when the bar
/// has no variable or group of that name.
bool DefineGroup(CTwBar& bar, const std::string& group,
                 const std::vector<std::pair<std::string, std::string>>& pairs)
{
    if (!UsesGroup(bar, group))
        return false;
    const std::string parent = Param(pairs, "group");
    if (!parent.empty() && parent != group)
        bar.groupParents[group] = parent;
    return true;
}

bool ApplyLine(const std::string& line)
{
    size_t i = 0;
    SkipBlanks(line, i);
    if (i >= line.size())
        return true;
    std::string target = ReadToken(line, i, true);
    std::string varName;
    bool hasVar = false;
    if (i < line.size() && line[i] == '/')
    {
        ++i;
        varName = ReadToken(line, i, false);
        hasVar = true;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    for (;;)
    {
        SkipBlanks(line, i);
        if (i >= line.size())
            break;
        std::string key = ReadToken(line, i, false);
        SkipBlanks(line, i);
        std::string value;
        if (i < line.size() && line[i] == '=')
        {
            ++i;
            SkipBlanks(line, i);
            value = ReadToken(line, i, false);
        }
        if (key.empty())
        {
            ++i; // a stray '=' or quote: step over it
            continue;
        }
        pairs.emplace_back(key, value);
    }
    if (target == "GLOBAL" && !hasVar)
    {
        auto& g = Lib().globals;
        g.insert(g.end(), pairs.begin(), pairs.end());
        return true;
    }
    CTwBar* bar = FindBar(target);
    if (!bar)
        return false;
    if (!hasVar)
    {
        bar->params.insert(bar->params.end(), pairs.begin(), pairs.end());
        bar->placementPending = true;
        return true;
    }
    CTwBar::Var* var = bar->Find(varName);
    if (!var)
        return DefineGroup(*bar, varName, pairs);
    var->record.params.insert(var->record.params.end(), pairs.begin(), pairs.end());
    return true;
}

int AddVar(TwBar* bar, const char* name, TwType type, void* target, bool readOnly, TwButtonCallback callback,
           void* clientData, const char* def)
{
    if (!Known(bar) || !name)
        return 0;
    if (bar->Find(name))
        return 0; // a name is used once per bar
    CTwBar::Var var;
    var.record.name = name;
    var.record.type = type;
    var.record.readOnly = readOnly;
    var.record.button = callback != nullptr;
    var.target = target;
    var.callback = callback;
    var.clientData = clientData;
    bar->vars.push_back(var);
    if (def && *def)
        ApplyLine("'" + bar->name + "'/'" + name + "' " + def);
    return 1;
}

/// The text a variable shows: its label, or its name without one.
std::string VisibleLabel(const TwVarRecord& r)
{
    const std::string label = Param(r.params, "label");
    return label.empty() ? r.name : label;
}

/// Runs the callback of a button; false when the bar has no such button.
bool PressButton(const std::string& barName, const std::string& name)
{
    CTwBar* bar = FindBar(barName);
    CTwBar::Var* var = bar ? bar->Find(name) : nullptr;
    if (!var || !var->callback)
        return false;
    var->callback(var->clientData);
    return true;
}

void DrawVar(const CTwBar& bar, CTwBar::Var& var)
{
    const TwVarRecord& r = var.record;
    const std::string visible = VisibleLabel(r);
    const std::string label = visible + "##" + r.name;
    if (r.button)
    {
        if (ImGui::Button(label.c_str()) && var.callback)
            Lib().clicked.emplace_back(bar.name, r.name);
        return;
    }
    if (!var.target)
    {
        ImGui::TextUnformatted(visible.c_str()); // a label line
        return;
    }
    const std::string minText = Param(r.params, "min");
    const std::string maxText = Param(r.params, "max");
    const std::string stepText = Param(r.params, "step");
    const float step = stepText.empty() ? 0.01f : static_cast<float>(std::atof(stepText.c_str()));
    ImGui::BeginDisabled(r.readOnly);
    switch (r.type)
    {
    case TW_TYPE_BOOLCPP:
        ImGui::Checkbox(label.c_str(), static_cast<bool*>(var.target));
        break;
    case TW_TYPE_BOOL8:
    case TW_TYPE_BOOL32:
    {
        bool value = r.type == TW_TYPE_BOOL8 ? *static_cast<int8_t*>(var.target) != 0
                                             : *static_cast<int32_t*>(var.target) != 0;
        if (ImGui::Checkbox(label.c_str(), &value))
        {
            if (r.type == TW_TYPE_BOOL8)
                *static_cast<int8_t*>(var.target) = value;
            else
                *static_cast<int32_t*>(var.target) = value;
        }
        break;
    }
    case TW_TYPE_FLOAT:
    case TW_TYPE_DOUBLE:
    case TW_TYPE_INT32:
    case TW_TYPE_UINT32:
    case TW_TYPE_INT16:
    case TW_TYPE_UINT16:
    case TW_TYPE_INT8:
    case TW_TYPE_UINT8:
    {
        static const std::map<int, ImGuiDataType> kinds = {
            {TW_TYPE_FLOAT, ImGuiDataType_Float}, {TW_TYPE_DOUBLE, ImGuiDataType_Double},
            {TW_TYPE_INT32, ImGuiDataType_S32},   {TW_TYPE_UINT32, ImGuiDataType_U32},
            {TW_TYPE_INT16, ImGuiDataType_S16},   {TW_TYPE_UINT16, ImGuiDataType_U16},
            {TW_TYPE_INT8, ImGuiDataType_S8},     {TW_TYPE_UINT8, ImGuiDataType_U8}};
        double lo = minText.empty() ? 0.0 : std::atof(minText.c_str());
        double hi = maxText.empty() ? 0.0 : std::atof(maxText.c_str());
        ImGuiDataType kind = kinds.at(r.type);
        // The limits are passed in the variable's own type.
        union
        {
            float f;
            double d;
            int64_t i;
            uint64_t u;
        } low{}, high{};
        if (kind == ImGuiDataType_Float)
        {
            low.f = static_cast<float>(lo);
            high.f = static_cast<float>(hi);
        }
        else if (kind == ImGuiDataType_Double)
        {
            low.d = lo;
            high.d = hi;
        }
        else
        {
            low.i = static_cast<int64_t>(lo);
            high.i = static_cast<int64_t>(hi);
        }
        const bool limited = !minText.empty() || !maxText.empty();
        ImGui::DragScalar(label.c_str(), kind, var.target, step, limited ? &low : nullptr, limited ? &high : nullptr);
        break;
    }
    case TW_TYPE_STDSTRING:
        ImGui::InputText(label.c_str(), static_cast<std::string*>(var.target));
        break;
    case TW_TYPE_CDSTRING:
    {
        const char* text = *static_cast<const char* const*>(var.target);
        ImGui::LabelText(label.c_str(), "%s", text ? text : "");
        break;
    }
    default:
        ImGui::TextUnformatted(visible.c_str()); // a type the bars cannot edit
        break;
    }
    ImGui::EndDisabled();
}

// --- Layout of the bars ------------------------------------------------------------------------

constexpr float kBarWidth = 260.f;   ///< pixels, a bar without a size definition
constexpr float kBarHeight = 340.f;
constexpr float kBarMargin = 12.f;   ///< pixels between the default places of two bars

/// "x y" of a definition, or false.
bool ReadPair(const std::string& text, ImVec2* out)
{
    float x = 0.f;
    float y = 0.f;
    if (text.empty() || std::sscanf(text.c_str(), "%f %f", &x, &y) != 2)
        return false;
    *out = ImVec2(x, y);
    return true;
}

/// Bars without a position definition stand side by side from the top left corner, in the order
/// they were made; once a row is full the next row starts a few lines further down, over the
/// bars above it with their titles in sight, and back at the top once the screen is full.
ImVec2 DefaultPosition(int order, ImVec2 screen)
{
    const float rowStep = 3.f * ImGui::GetFrameHeight();
    const int columns = std::max(1, static_cast<int>((screen.x - kBarMargin) / (kBarWidth + kBarMargin)));
    const int rows = std::max(1, static_cast<int>((screen.y - kBarMargin - rowStep) / rowStep));
    const int column = order % columns;
    const int row = (order / columns) % rows;
    return ImVec2(kBarMargin + column * (kBarWidth + kBarMargin), kBarMargin + row * rowStep);
}

/// Places the next window as the bar's definitions ask, once after each change to them; the user
/// may move, resize and fold the bar in between.
void PlaceBar(CTwBar& bar, ImVec2 screen)
{
    if (!bar.placementPending)
        return;
    bar.placementPending = false;
    ImVec2 position;
    if (!ReadPair(Param(bar.params, "position"), &position))
        position = DefaultPosition(bar.order, screen);
    ImVec2 size(kBarWidth, kBarHeight);
    ReadPair(Param(bar.params, "size"), &size);
    ImGui::SetNextWindowPos(position, ImGuiCond_Always);
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    ImGui::SetNextWindowCollapsed(Param(bar.params, "iconified") == "true", ImGuiCond_Always);
}

// --- Groups ---------------------------------------------------------------------------------------

/// The groups around a variable, outermost first (a parent chain that loops is cut).
std::vector<std::string> GroupPath(const CTwBar& bar, const CTwBar::Var& var)
{
    std::vector<std::string> path;
    std::string group = Param(var.record.params, "group");
    while (!group.empty() && std::find(path.begin(), path.end(), group) == path.end())
    {
        path.insert(path.begin(), group);
        auto parent = bar.groupParents.find(group);
        group = parent == bar.groupParents.end() ? std::string() : parent->second;
    }
    return path;
}

/// The bar's variables in drawing order: every group, and every variable in it, where it first
/// appears in the order of addition, so that a group's members stand together.
std::vector<std::pair<std::vector<std::string>, CTwBar::Var*>> DrawingOrder(CTwBar& bar)
{
    struct Entry
    {
        std::vector<size_t> key; ///< the places of the variable's groups, outermost first, then its own
        std::vector<std::string> path;
        CTwBar::Var* var;
    };
    std::vector<Entry> entries;
    std::map<std::string, size_t> places; ///< a group path, joined -> its place
    size_t next = 0;
    for (CTwBar::Var& var : bar.vars)
    {
        Entry entry{{}, GroupPath(bar, var), &var};
        std::string joined;
        for (const std::string& group : entry.path)
        {
            joined += group + "/";
            auto place = places.emplace(joined, next);
            if (place.second)
                ++next;
            entry.key.push_back(place.first->second);
        }
        entry.key.push_back(next++);
        entries.push_back(std::move(entry));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    std::vector<std::pair<std::vector<std::string>, CTwBar::Var*>> order;
    for (Entry& entry : entries)
        order.emplace_back(std::move(entry.path), entry.var);
    return order;
}

/// The tree of group headers being drawn: opens and closes headers as the paths change.
class GroupTree
{
public:
    /// Enters the path's groups; true when every one of them is open.
    bool Enter(const std::vector<std::string>& path)
    {
        size_t common = 0;
        while (common < m_open.size() && common < path.size() && m_names[common] == path[common])
            ++common;
        Leave(common);
        for (size_t depth = common; depth < path.size(); ++depth)
        {
            const bool parentOpen = m_open.empty() || m_open.back();
            bool open = false;
            if (parentOpen)
            {
                const std::string id = path[depth] + "##" + Joined(path, depth);
                open = ImGui::TreeNodeEx(id.c_str(), ImGuiTreeNodeFlags_DefaultOpen |
                                                         (depth == 0 ? ImGuiTreeNodeFlags_Framed : 0));
            }
            m_names.push_back(path[depth]);
            m_open.push_back(open);
        }
        return m_open.empty() || m_open.back();
    }
    /// Closes every header still open.
    void Finish() { Leave(0); }

private:
    static std::string Joined(const std::vector<std::string>& path, size_t last)
    {
        std::string joined;
        for (size_t i = 0; i <= last; ++i)
            joined += path[i] + "/";
        return joined;
    }
    void Leave(size_t depth)
    {
        while (m_open.size() > depth)
        {
            if (m_open.back())
                ImGui::TreePop();
            m_open.pop_back();
            m_names.pop_back();
        }
    }
    std::vector<std::string> m_names;
    std::vector<bool> m_open; ///< whether each header is open (a header under a closed one is)
};

void DrawBar(CTwBar& bar, ImVec2 screen)
{
    if (Param(bar.params, "visible") == "false")
        return;
    std::string label = Param(bar.params, "label");
    if (label.empty())
        label = bar.name;
    label += "##" + bar.name;
    PlaceBar(bar, screen);
    if (ImGui::Begin(label.c_str()))
    {
        ImGui::PushItemWidth(ImGui::GetWindowWidth() * 0.5f); // the rest holds the labels
        GroupTree tree;
        for (auto& entry : DrawingOrder(bar))
        {
            if (!tree.Enter(entry.first))
                continue;
            DrawVar(bar, *entry.second);
            entry.second->drawnInFrame = Lib().frame;
            entry.second->drawnMin = ImGui::GetItemRectMin();
            entry.second->drawnMax = ImGui::GetItemRectMax();
        }
        tree.Finish();
        ImGui::PopItemWidth();
    }
    ImGui::End();
}

// --- Rendering in the device's orientation ----------------------------------------------------------

/// Mirrors the finished draw lists top to bottom within the display (see the file's head).
void MirrorDrawData(ImDrawData* data, float height)
{
    for (int list = 0; list < data->CmdListsCount; ++list)
    {
        ImDrawList* drawList = data->CmdLists[list];
        for (ImDrawVert& vertex : drawList->VtxBuffer)
            vertex.pos.y = height - vertex.pos.y;
        for (ImDrawCmd& command : drawList->CmdBuffer)
        {
            const float top = height - command.ClipRect.w;
            const float bottom = height - command.ClipRect.y;
            command.ClipRect.y = top;
            command.ClipRect.w = bottom;
        }
    }
}

void RenderUpright(ImDrawData* data, float height)
{
    GLint origin = GL_UPPER_LEFT;
    GLint depthMode = GL_ZERO_TO_ONE;
    glGetIntegerv(GL_CLIP_ORIGIN, &origin);
    glGetIntegerv(GL_CLIP_DEPTH_MODE, &depthMode);
    MirrorDrawData(data, height);
    glClipControl(GL_LOWER_LEFT, depthMode);
    ImGui_ImplOpenGL3_RenderDrawData(data);
    glClipControl(origin, depthMode);
}

// --- Input from the message pump --------------------------------------------------------------------

struct KeyMapping
{
    ImGuiKey key;
    SDL_Scancode scancode;
};

const KeyMapping kKeys[] = {
    {ImGuiKey_Tab, SDL_SCANCODE_TAB},         {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
    {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT}, {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
    {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},   {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
    {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN}, {ImGuiKey_Home, SDL_SCANCODE_HOME},
    {ImGuiKey_End, SDL_SCANCODE_END},          {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
    {ImGuiKey_Delete, SDL_SCANCODE_DELETE},    {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
    {ImGuiKey_Space, SDL_SCANCODE_SPACE},      {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
    {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},    {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
    {ImGuiKey_A, SDL_SCANCODE_A},              {ImGuiKey_C, SDL_SCANCODE_C},
    {ImGuiKey_V, SDL_SCANCODE_V},              {ImGuiKey_X, SDL_SCANCODE_X},
    {ImGuiKey_Y, SDL_SCANCODE_Y},              {ImGuiKey_Z, SDL_SCANCODE_Z},
};

void MapKeys(ImGuiIO& io)
{
    for (const KeyMapping& mapping : kKeys)
        io.KeyMap[mapping.key] = mapping.scancode;
}

/// SDL's window position in display pixels (the bars' display may differ from the window).
ImVec2 DisplayPoint(Uint32 windowId, int x, int y)
{
    const ImGuiIO& io = ImGui::GetIO();
    int width = 0;
    int height = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId))
        SDL_GetWindowSize(window, &width, &height);
    if (width <= 0 || height <= 0 || io.DisplaySize.x <= 0.f || io.DisplaySize.y <= 0.f)
        return ImVec2(static_cast<float>(x), static_cast<float>(y));
    return ImVec2(x * io.DisplaySize.x / width, y * io.DisplaySize.y / height);
}

/// A button or key going down or up; one that is let go in the frame it went down in stays down
/// until that frame is drawn.
void SetDown(bool down, bool& state, bool& wentDown, bool& upAfterFrame)
{
    if (down)
    {
        state = true;
        wentDown = true;
        upAfterFrame = false;
    }
    else if (wentDown)
        upAfterFrame = true;
    else
        state = false;
}

/// After a frame: lets go what was let go during it, and starts the next frame's record.
void EndInputFrame(ImGuiIO& io)
{
    Library& lib = Lib();
    for (int slot = 0; slot < 3; ++slot)
    {
        if (lib.mouseUpAfterFrame[slot])
            io.MouseDown[slot] = false;
        lib.mouseWentDown[slot] = lib.mouseUpAfterFrame[slot] = false;
    }
    for (int key = 0; key < 512; ++key)
    {
        if (lib.keyUpAfterFrame[key])
            io.KeysDown[key] = false;
        lib.keyWentDown[key] = lib.keyUpAfterFrame[key] = false;
    }
}

void HandleSdlEvent(const SDL_Event& event)
{
    if (!Lib().initialised)
        return;
    ImGuiIO& io = ImGui::GetIO();
    switch (event.type)
    {
    case SDL_MOUSEMOTION:
        if (!WinIsConsoleWindow(event.motion.windowID))
            io.MousePos = DisplayPoint(event.motion.windowID, event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        if (WinIsConsoleWindow(event.button.windowID))
            break;
        // The panels take the left, right and middle buttons (slots 0 to 2), not the back button.
        const int slot = DInputMouseSlotFromSdlButton(event.button.button);
        io.MousePos = DisplayPoint(event.button.windowID, event.button.x, event.button.y);
        if (slot >= 0 && slot < static_cast<int>(IM_ARRAYSIZE(Lib().mouseWentDown)))
            SetDown(event.type == SDL_MOUSEBUTTONDOWN, io.MouseDown[slot], Lib().mouseWentDown[slot],
                    Lib().mouseUpAfterFrame[slot]);
        break;
    }
    case SDL_MOUSEWHEEL:
        io.MouseWheel += DInputWheelNotches(event.wheel);
        break;
    case SDL_TEXTINPUT:
        if (!WinIsConsoleWindow(event.text.windowID))
            io.AddInputCharactersUTF8(event.text.text);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        if (WinIsConsoleWindow(event.key.windowID))
            break;
        const int scancode = event.key.keysym.scancode;
        if (scancode >= 0 && scancode < static_cast<int>(IM_ARRAYSIZE(io.KeysDown)))
            SetDown(event.type == SDL_KEYDOWN, io.KeysDown[scancode], Lib().keyWentDown[scancode],
                    Lib().keyUpAfterFrame[scancode]);
        const Uint16 mod = event.key.keysym.mod;
        io.KeyShift = (mod & KMOD_SHIFT) != 0;
        io.KeyCtrl = (mod & KMOD_CTRL) != 0;
        io.KeyAlt = (mod & KMOD_ALT) != 0;
        break;
    }
    default:
        break;
    }
}

} // namespace

int TwDefine(const char* def)
{
    if (!def)
        return 0;
    Lib().defines.push_back(def);
    std::string text(def);
    bool ok = true;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ok = ApplyLine(text.substr(start, end - start)) && ok;
        start = end + 1;
    }
    return ok ? 1 : 0;
}

TwBar* TwNewBar(const char* barName)
{
    if (!barName || FindBar(barName))
        return nullptr;
    auto bar = std::make_unique<CTwBar>();
    bar->name = barName;
    bar->order = static_cast<int>(Lib().bars.size());
    TwBar* handle = bar.get();
    Lib().bars.push_back(std::move(bar));
    return handle;
}

int TwDeleteBar(TwBar* bar)
{
    auto& bars = Lib().bars;
    auto it = std::find_if(bars.begin(), bars.end(), [bar](const std::unique_ptr<CTwBar>& b) { return b.get() == bar; });
    if (it == bars.end())
        return 0;
    bars.erase(it);
    return 1;
}

int TwDeleteAllBars()
{
    Lib().bars.clear();
    return 1;
}

int TwAddVarRW(TwBar* bar, const char* name, TwType type, void* var, const char* def)
{
    return AddVar(bar, name, type, var, false, nullptr, nullptr, def);
}

int TwAddVarRO(TwBar* bar, const char* name, TwType type, const void* var, const char* def)
{
    return AddVar(bar, name, type, const_cast<void*>(var), true, nullptr, nullptr, def);
}

int TwAddButton(TwBar* bar, const char* name, TwButtonCallback callback, void* clientData, const char* def)
{
    if (!callback)
        return AddVar(bar, name, TW_TYPE_UNDEF, nullptr, true, nullptr, nullptr, def); // a label line
    return AddVar(bar, name, TW_TYPE_UNDEF, nullptr, false, callback, clientData, def);
}

int TwRemoveVar(TwBar* bar, const char* name)
{
    if (!Known(bar) || !name)
        return 0;
    auto& vars = bar->vars;
    auto it = std::find_if(vars.begin(), vars.end(), [name](const CTwBar::Var& v) { return v.record.name == name; });
    if (it == vars.end())
        return 0;
    vars.erase(it);
    return 1;
}

int TwInit(TwGraphAPI graphAPI, void*)
{
    Library& lib = Lib();
    if (lib.initialised)
        return 1;
    if (graphAPI != TW_OPENGL_CORE && graphAPI != TW_OPENGL && graphAPI != TW_DIRECT3D9)
        return 0;
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    MapKeys(ImGui::GetIO());
    if (!ImGui_ImplOpenGL3_Init("#version 330"))
    {
        ImGui::DestroyContext();
        return 0;
    }
    lib.initialised = true;
    lib.observer = WinAddEventObserver(HandleSdlEvent);
    for (auto& bar : lib.bars)
        bar->placementPending = true;
    return 1;
}

int TwTerminate()
{
    Library& lib = Lib();
    if (!lib.initialised)
        return 0;
    WinRemoveEventObserver(lib.observer);
    lib.observer = -1;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    lib.initialised = false;
    ++lib.frame;
    return 1;
}

int TwWindowSize(int width, int height)
{
    Lib().width = width;
    Lib().height = height;
    return 1;
}

int TwDraw()
{
    Library& lib = Lib();
    if (!lib.initialised || lib.width <= 0 || lib.height <= 0)
        return 0;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(lib.width), static_cast<float>(lib.height));
    io.DeltaTime = 1.f / 60.f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ++lib.frame;
    for (auto& bar : lib.bars)
        DrawBar(*bar, io.DisplaySize);
    ImGui::Render();
    RenderUpright(ImGui::GetDrawData(), io.DisplaySize.y);
    EndInputFrame(io);
    std::vector<std::pair<std::string, std::string>> clicked;
    clicked.swap(lib.clicked);
    for (const auto& button : clicked)
        PressButton(button.first, button.second);
    // A text field that takes the keyboard needs SDL's text events.
    if (io.WantTextInput && !SDL_IsTextInputActive())
        SDL_StartTextInput();
    return 1;
}

int TwEventWin(void*, UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::vector<UINT>& events = Lib().events;
    if (events.size() >= 256)
        events.erase(events.begin());
    events.push_back(msg);
    if (!Lib().initialised)
        return 0;
    ImGuiIO& io = ImGui::GetIO();
    const float x = static_cast<float>(static_cast<int16_t>(lParam & 0xFFFF));
    const float y = static_cast<float>(static_cast<int16_t>((lParam >> 16) & 0xFFFF));
    switch (msg)
    {
    case 0x0005: // WM_SIZE
        TwWindowSize(static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF));
        return 0;
    case 0x0200: // WM_MOUSEMOVE
        io.MousePos = ImVec2(x, y);
        break;
    case 0x0201: // WM_LBUTTONDOWN
    case 0x0202: // WM_LBUTTONUP
        io.MousePos = ImVec2(x, y);
        io.MouseDown[0] = msg == 0x0201;
        break;
    case 0x0204: // WM_RBUTTONDOWN
    case 0x0205: // WM_RBUTTONUP
        io.MousePos = ImVec2(x, y);
        io.MouseDown[1] = msg == 0x0204;
        break;
    case 0x020A: // WM_MOUSEWHEEL
        io.MouseWheel += static_cast<float>(static_cast<int16_t>((wParam >> 16) & 0xFFFF)) / 120.f;
        break;
    default:
        return 0;
    }
    return io.WantCaptureMouse ? 1 : 0;
}

std::vector<std::string> TwTestBarNames()
{
    std::vector<std::string> names;
    for (auto& bar : Lib().bars)
        names.push_back(bar->name);
    return names;
}

std::vector<TwVarRecord> TwTestVars(const char* barName)
{
    std::vector<TwVarRecord> vars;
    if (CTwBar* bar = barName ? FindBar(barName) : nullptr)
        for (auto& v : bar->vars)
            vars.push_back(v.record);
    return vars;
}

std::vector<UINT> TwTestTakeEvents()
{
    std::vector<UINT> out;
    out.swap(Lib().events);
    return out;
}

std::vector<std::string> TwTestTakeDefines()
{
    std::vector<std::string> out;
    out.swap(Lib().defines);
    return out;
}

bool TwTestPressButton(const char* barName, const char* name)
{
    return barName && name && PressButton(barName, name);
}

bool TwTestItemRect(const char* barName, const char* name, float rect[4])
{
    if (!barName || !name || !rect)
        return false;
    CTwBar* bar = FindBar(barName);
    const CTwBar::Var* var = bar ? bar->Find(name) : nullptr;
    if (!var || var->drawnInFrame != Lib().frame)
        return false;
    rect[0] = var->drawnMin.x;
    rect[1] = var->drawnMin.y;
    rect[2] = var->drawnMax.x;
    rect[3] = var->drawnMax.y;
    return true;
}
