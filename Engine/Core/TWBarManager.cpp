/*
 * Wraps the tweak-bar library in owned objects for bars and their variables. Settings travel one
 * way: a setter formats its value, Send builds a definition string around it, and TwDefine hands
 * that to the library, which finds the variable by bar and name. Teardown goes from the variables
 * up to the bars, because removing a variable needs a bar handle that is still valid.
 */
#include "Engine/Core/TWBarManager.h"

#include <cstdio>

#include "Engine/Core/AssertDialog.h"

namespace
{
std::string FormatNumber(double value)
{
    char text[64];
    // Six decimals are kept, so 0.001 becomes 0.001000 and a step below half a millionth is sent
    // as zero.
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}
} // namespace

std::string teTweakable::BuildDefine(const char* key, const char* value) const
{
    return "'" + (m_barName ? *m_barName : std::string()) + "'/'" + m_name + "' " + (key ? key : "") + "='" +
           (value ? value : "") + "'";
}

void teTweakable::Send(const char* key, const std::string& value)
{
    TwDefine(BuildDefine(key, value.c_str()).c_str());
}

void teTweakable::SetLabel(const char* label)
{
    Send("label", label ? label : "");
}

void teTweakable::SetMinMax(double minimum, double maximum)
{
    // The range test relies on the numeric types lying next to each other in the library's type
    // order, from BOOL8 to DOUBLE.
    teAssertSite("Source/TWBarManager", __LINE__, "teTweakable::SetMinMax",
                 m_type >= TW_TYPE_BOOL8 && m_type <= TW_TYPE_DOUBLE, "type >= TW_TYPE_BOOL8 && type <= TW_TYPE_DOUBLE",
                 "Setting Min/Max is only supported for numerical variables!");
    Send("min", FormatNumber(minimum));
    Send("max", FormatNumber(maximum));
}

void teTweakable::SetStepSize(double step)
{
    teAssertSite("Source/TWBarManager", __LINE__, "teTweakable::SetStepSize",
                 m_type >= TW_TYPE_BOOL8 && m_type <= TW_TYPE_DOUBLE, "type >= TW_TYPE_BOOL8 && type <= TW_TYPE_DOUBLE",
                 "Setting step size is only supported for numerical variables!");
    Send("step", FormatNumber(step));
}

void teTweakable::SetPrecision(double precision)
{
    teAssertSite("Source/TWBarManager", __LINE__, "teTweakable::SetPrecision",
                 m_type >= TW_TYPE_FLOAT && m_type <= TW_TYPE_DOUBLE, "type >= TW_TYPE_FLOAT && type <= TW_TYPE_DOUBLE",
                 "Setting precision is only supported for float and double variables!");
    Send("precision", FormatNumber(precision));
}

teTweakBar::~teTweakBar()
{
    RemoveAll();
}

teTweakable* teTweakBar::CreateTweakable(const char* name)
{
    const std::string key = name ? name : "";
    auto it = m_variables.find(key);
    if (it != m_variables.end())
    {
        // The old wrapper dies here, so a pointer returned earlier for this name must no longer be
        // used.
        delete it->second;
        m_variables.erase(it);
    }
    // The wrapper keeps the address of the bar's name, not a copy, so it must not outlive the bar.
    teTweakable* tweakable = new teTweakable(key, &m_name);
    m_variables[key] = tweakable;
    return tweakable;
}

teTweakable* teTweakBar::AddVar(const char* name, int type, void* variable, bool readOnly)
{
    teTweakable* tweakable = CreateTweakable(name);
    tweakable->m_type = type;
    if (readOnly)
        TwAddVarRO(m_handle, name, type, variable, nullptr);
    else
        TwAddVarRW(m_handle, name, type, variable, nullptr);
    return tweakable;
}

teTweakable* teTweakBar::AddVarInGroup(const char* name, const char* group, int type, void* variable, bool readOnly)
{
    teTweakable* tweakable = AddVar(name, type, variable, readOnly);
    // Sent after AddVar, since the definition addresses a variable that the library must already
    // hold.
    TwDefine(tweakable->BuildDefine("group", group).c_str());
    return tweakable;
}

teTweakable* teTweakBar::AddButton(const char* name, TwButtonCallback callback, void* clientData, const char* group)
{
    teTweakable* tweakable = CreateTweakable(name);
    TwAddButton(m_handle, name, callback, clientData, nullptr);
    if (group)
        TwDefine(tweakable->BuildDefine("group", group).c_str());
    return tweakable;
}

void teTweakBar::RemoveAll()
{
    for (auto& entry : m_variables)
    {
        TwRemoveVar(m_handle, entry.first.c_str());
        delete entry.second;
    }
    m_variables.clear();
}

teTweakBar* teTweakBarManager::GetBar(const char* name)
{
    TwDefine(" GLOBAL iconalign=horizontal ");
    const std::string key = name ? name : "";
    auto it = m_bars.find(key);
    if (it != m_bars.end())
    {
        // The handle is saved first because deleting the wrapper loses it. The library bar goes
        // last because the wrapper's destructor still removes its variables through that handle.
        TwBar* oldHandle = it->second->GetHandle();
        delete it->second;
        m_bars.erase(it);
        TwDeleteBar(oldHandle); // frees the name for the new bar
    }
    teTweakBar* bar = new teTweakBar(TwNewBar(key.c_str()));
    bar->m_name = key;
    m_bars[key] = bar;
    return bar;
}

void teTweakBarManager::DeleteAll()
{
    // Each destructor removes its variables through its bar's handle, so the library's bars must
    // outlive this loop.
    for (auto& entry : m_bars)
        delete entry.second;
    m_bars.clear();
    TwDeleteAllBars();
}

teTweakBarManager& teGetTweakBarManager()
{
    static teTweakBarManager manager;
    return manager;
}
