// Tweak bars: named on-screen panels of variables bound to program values, over the AntTweakBar
// layer. teTweakBarManager keeps the bars by name, teTweakBar one bar's variables, and teTweakable
// one variable or button through which later settings (limits, step, label) are sent as
// definition strings such as 'Physics Settings'/'Slop' step='0.001000'.
//
// Asking the manager again for a bar by name gives a new, empty bar: the old bar and every
// teTweakable it held are deleted. Callers therefore fetch each bar once.
#pragma once

#include <map>
#include <string>

#include "Platform/TweakBar/AntTweakBar.h"

class teTweakable
{
public:
    teTweakable(const std::string& name, const std::string* barName) : m_name(name), m_barName(barName) {}

    /// "'bar'/'name' key='value'".
    std::string BuildDefine(const char* key, const char* value) const;
    void SetLabel(const char* label);
    /// Numeric types only (asserts otherwise, then sends anyway): min, then max.
    void SetMinMax(double minimum, double maximum);
    void SetStepSize(double step);
    /// Float and double only.
    void SetPrecision(double precision);

    int m_type = TW_TYPE_UNDEF; ///< TW_TYPE_UNDEF for a button
    std::string m_name;

private:
    void Send(const char* key, const std::string& value);

    const std::string* m_barName; ///< the owning bar's name; not owned
};

class teTweakBar
{
public:
    explicit teTweakBar(TwBar* handle) : m_handle(handle) {}
    ~teTweakBar();
    teTweakBar(const teTweakBar&) = delete;
    teTweakBar& operator=(const teTweakBar&) = delete;

    /// A wrapper stored under name (replacing and deleting one already there). Owned by the bar.
    teTweakable* CreateTweakable(const char* name);
    /// variable is borrowed and must outlive the bar.
    teTweakable* AddVar(const char* name, int type, void* variable, bool readOnly);
    teTweakable* AddVarInGroup(const char* name, const char* group, int type, void* variable, bool readOnly);
    /// group may be null.
    teTweakable* AddButton(const char* name, TwButtonCallback callback, void* clientData, const char* group);
    /// Removes every variable from the library and deletes its wrapper.
    void RemoveAll();

    TwBar* GetHandle() const { return m_handle; }
    const std::string& GetName() const { return m_name; }
    size_t GetVariableCount() const { return m_variables.size(); }

private:
    friend class teTweakBarManager;
    TwBar* m_handle;
    std::string m_name;
    std::map<std::string, teTweakable*> m_variables; ///< owned
};

class teTweakBarManager
{
public:
    ~teTweakBarManager() { DeleteAll(); }

    /// A new, empty bar under the name (an older bar of that name is deleted with its variables).
    /// The bar is owned by the manager.
    teTweakBar* GetBar(const char* name);
    /// Deletes every bar, then tells the library to delete all its bars.
    void DeleteAll();

private:
    std::map<std::string, teTweakBar*> m_bars; ///< owned
};

/// The process-wide registry of bars.
teTweakBarManager& teGetTweakBarManager();
