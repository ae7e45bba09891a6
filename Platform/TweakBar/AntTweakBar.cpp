#include "Platform/TweakBar/AntTweakBar.h"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>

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
    };
    std::vector<Var> vars;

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
        return true;
    }
    CTwBar::Var* var = bar->Find(varName);
    if (!var)
        return false;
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

std::string Param(const std::vector<std::pair<std::string, std::string>>& params, const char* key)
{
    std::string value;
    for (const auto& p : params)
        if (p.first == key)
            value = p.second;
    return value;
}

void DrawVar(CTwBar::Var& var)
{
    const TwVarRecord& r = var.record;
    std::string label = Param(r.params, "label");
    if (label.empty())
        label = r.name;
    label += "##" + r.name;
    if (r.button)
    {
        if (ImGui::Button(label.c_str()) && var.callback)
            var.callback(var.clientData);
        return;
    }
    if (!var.target)
        return;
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
    default:
        ImGui::TextUnformatted(label.c_str());
        break;
    }
    ImGui::EndDisabled();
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
    if (!ImGui_ImplOpenGL3_Init("#version 330"))
    {
        ImGui::DestroyContext();
        return 0;
    }
    lib.initialised = true;
    return 1;
}

int TwTerminate()
{
    Library& lib = Lib();
    if (!lib.initialised)
        return 0;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    lib.initialised = false;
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
    for (auto& bar : lib.bars)
    {
        if (Param(bar->params, "visible") == "false")
            continue;
        std::string label = Param(bar->params, "label");
        if (label.empty())
            label = bar->name;
        label += "##" + bar->name;
        if (ImGui::Begin(label.c_str()))
        {
            std::string currentGroup;
            bool groupOpen = true;
            for (auto& var : bar->vars)
            {
                std::string group = Param(var.record.params, "group");
                if (group != currentGroup)
                {
                    currentGroup = group;
                    groupOpen = group.empty() || ImGui::CollapsingHeader(group.c_str(), ImGuiTreeNodeFlags_DefaultOpen);
                }
                if (groupOpen)
                    DrawVar(var);
            }
        }
        ImGui::End();
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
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
    CTwBar* bar = barName ? FindBar(barName) : nullptr;
    CTwBar::Var* var = bar && name ? bar->Find(name) : nullptr;
    if (!var || !var->callback)
        return false;
    var->callback(var->clientData);
    return true;
}
