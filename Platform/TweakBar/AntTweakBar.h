// The AntTweakBar subset the engine calls: named bars of variables bound to program values and
// buttons with callbacks, configured through definition strings ('bar'/'var' key='value').
// The library keeps a model of every bar, variable and definition; once TwInit has run on a
// thread with a current OpenGL context, TwDraw draws the visible bars with Dear ImGui, upright
// in the device's top-down frame.
//
// What the bars show: booleans as check boxes, numbers as drag fields (min, max, step), standard
// strings as editable text fields, C strings as text, buttons as push buttons and a button
// without a callback as a line of text; other types show their label only. Variables stand
// under their group's header ("group=Name"), and a group defined inside another
// ("'bar'/'Group' group='Parent'") under its parent's. A bar stands where "position='x y'" puts
// it with "size='w h'" (by default side by side from the top left corner, 260 x 340 pixels) and
// is folded while "iconified=true"; each such definition places it again.
#pragma once

#include <string>
#include <vector>

#include "Platform/Win32/Types.h"

typedef struct CTwBar TwBar;

enum ETwType
{
    TW_TYPE_UNDEF = 0,
    TW_TYPE_BOOLCPP = 1,
    TW_TYPE_BOOL8 = 2,
    TW_TYPE_BOOL16,
    TW_TYPE_BOOL32,
    TW_TYPE_CHAR,
    TW_TYPE_INT8,
    TW_TYPE_UINT8,
    TW_TYPE_INT16,
    TW_TYPE_UINT16,
    TW_TYPE_INT32,
    TW_TYPE_UINT32,
    TW_TYPE_FLOAT = 12,
    TW_TYPE_DOUBLE = 13,
    TW_TYPE_COLOR32,
    TW_TYPE_COLOR3F,
    TW_TYPE_COLOR4F,
    TW_TYPE_CDSTRING,
    TW_TYPE_STDSTRING,
    TW_TYPE_QUAT4F,
    TW_TYPE_QUAT4D,
    TW_TYPE_DIR3F,
    TW_TYPE_DIR3D,
};
typedef int TwType;

enum ETwGraphAPI
{
    TW_OPENGL = 1,
    TW_DIRECT3D9 = 2,
    TW_DIRECT3D10 = 3,
    TW_DIRECT3D11 = 4,
    TW_OPENGL_CORE = 5,
};
typedef int TwGraphAPI;

typedef void (*TwButtonCallback)(void* clientData);

/// Parses and applies definitions: " GLOBAL key=value ", "'bar'/'var' key='value'", "bar key=value".
/// Returns 1 when every definition named something that exists, 0 otherwise.
int TwDefine(const char* def);
TwBar* TwNewBar(const char* barName);
int TwDeleteBar(TwBar* bar);
int TwDeleteAllBars();
int TwAddVarRW(TwBar* bar, const char* name, TwType type, void* var, const char* def);
int TwAddVarRO(TwBar* bar, const char* name, TwType type, const void* var, const char* def);
int TwAddButton(TwBar* bar, const char* name, TwButtonCallback callback, void* clientData, const char* def);
int TwRemoveVar(TwBar* bar, const char* name);

/// Drawing: TwInit needs a current OpenGL context; without it the bars are kept but never drawn.
int TwInit(TwGraphAPI graphAPI, void* device);
int TwTerminate();
int TwWindowSize(int width, int height);
int TwDraw();
/// The window procedure hands every window message here; returns 1 when a bar took it.
int TwEventWin(void* wnd, UINT msg, WPARAM wParam, LPARAM lParam);

/// Test seam: what the library holds.
struct TwVarRecord
{
    std::string name;
    TwType type;
    bool readOnly;
    bool button;
    std::vector<std::pair<std::string, std::string>> params; ///< definitions received, in order
};
std::vector<std::string> TwTestBarNames();
std::vector<TwVarRecord> TwTestVars(const char* barName);
/// The messages TwEventWin was handed since the last call (at most the last 256).
std::vector<UINT> TwTestTakeEvents();
/// Every definition string TwDefine received since the last call.
std::vector<std::string> TwTestTakeDefines();
/// Presses a button as a click would.
bool TwTestPressButton(const char* barName, const char* name);
/// Where the last TwDraw drew a variable: left, top, right, bottom in display pixels. False when
/// it was not drawn (unknown, in a folded group or bar, or nothing drawn).
bool TwTestItemRect(const char* barName, const char* name, float rect[4]);
