// The constant tables: every table holds every constant with the engine's value, read from a
// script as Table.NAME; a few values are checked against their plain numbers as well.
#include "Engine/Script/LuaScript.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include <lua.hpp>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Core/InputCodes.h"
#include "Engine/Render/Resource.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/World.h"
#include "Tests/Support/TempDir.h"

namespace
{
// One expectation: reading table.name from a script must give value. The rows that follow come in
// two sorts. {"Resource", "RPT_ALL", RPT_ALL} takes its number from an engine header, so it moves
// with the enumeration; {"SPT", "SPT_SFX", 1} states it outright and has to be edited by hand when
// the number changes. Rows of the first sort cannot notice a renumbering by themselves, so
// NumbersScriptsRelyOn pins some of those.
struct Constant
{
    const char* table;
    // Spelled exactly as scripts write it, since Lua names are case-sensitive. Table and name are
    // joined with a dot, so both must be plain Lua identifiers and not keywords.
    const char* name;
    // Compared with the double that Lua hands back; a 32-bit int converts to double exactly, so
    // equality needs no tolerance.
    int value;
};

// Tables whose enumeration lives in another subsystem's code carry the engine's numbers here.
const Constant kConstants[] = {
        {"Resource", "RPT_ALL", RPT_ALL},
        {"Resource", "RPT_UNKNOWN", RPT_UNKNOWN},
        {"Resource", "RPT_GENERAL", RPT_GENERAL},
        {"Resource", "RPT_TEXTURES", RPT_TEXTURES},
        {"Resource", "RPT_MESHES", RPT_MESHES},
        {"Resource", "RPT_SOUNDS", RPT_SOUNDS},
        {"Resource", "RPT_VERTEXLISTS", RPT_VERTEXLISTS},
        {"Resource", "RPT_MATERIALS", RPT_MATERIALS},
        {"Resource", "RPT_PIXELSHADERS", RPT_PIXELSHADERS},
        {"Resource", "RPT_VERTEXSHADERS", RPT_VERTEXSHADERS},
        {"Resource", "RPT_INDEXBUFFERS", RPT_INDEXBUFFERS},
        {"Resource", "RPT_EFFECTS", RPT_EFFECTS},
        {"ParticleType", "PT_QUAD", 0},
        {"ParticleType", "PT_POINT", 1},
        {"ParticleType", "PT_OBJECT", 2},
        {"ActionResult", "ACTION_INVALID", -1},
        {"ActionResult", "ACTION_FAIL", 0},
        {"ActionResult", "ACTION_SUCCESS", 1},
        {"PlayerAction", "ACTION_FORWARD", 0},
        {"PlayerAction", "ACTION_BACK", 1},
        {"PlayerAction", "ACTION_JUMP", 2},
        {"PlayerAction", "ACTION_ROTATE_L", 3},
        {"PlayerAction", "ACTION_ROTATE_R", 4},
        {"PlayerAction", "ACTION_SHOOT", 5},
        {"PlayerAction", "ACTION_USE", 6},
        {"PlayerAction", "ACTION_USE_SLOT_0", 7},
        {"PlayerAction", "ACTION_USE_SLOT_1", 8},
        {"PlayerAction", "ACTION_USE_SLOT_2", 9},
        {"PlayerAction", "ACTION_USE_SLOT_3", 10},
        {"PlayerAction", "ACTION_USE_SLOT_4", 11},
        {"PlayerAction", "ACTION_USE_SLOT_5", 12},
        {"PlayerAction", "ACTION_USE_SLOT_6", 13},
        {"PlayerAction", "ACTION_USE_SLOT_7", 14},
        {"PlayerAction", "ACTION_USE_SLOT_8", 15},
        {"PlayerAction", "ACTION_USE_SLOT_9", 16},
        {"PlayerAction", "ACTION_WEAPON_NEXT", 17},
        {"PlayerAction", "ACTION_WEAPON_PREV", 18},
        {"PlayerAction", "ACTION_INVENTORY_NEXT", 19},
        {"PlayerAction", "ACTION_INVENTORY_PREV", 20},
        {"ItemType", "IT_UNDEFINED", -1},
        {"ItemType", "IT_RIREVEZ", 0},
        {"FrustumPlanes", "FP_TOP", 0},
        {"FrustumPlanes", "FP_BOTTOM", 1},
        {"FrustumPlanes", "FP_NEAR", 2},
        {"FrustumPlanes", "FP_FAR", 3},
        {"FrustumPlanes", "FP_RIGHT", 4},
        {"FrustumPlanes", "FP_LEFT", 5},
        {"CameraAspectRatio", "CAR_SPECIAL", 0},
        {"CameraAspectRatio", "CAR_4_TO_3", 1},
        {"CameraAspectRatio", "CAR_5_TO_4", 2},
        {"CameraAspectRatio", "CAR_16_TO_9", 3},
        {"CameraAspectRatio", "CAR_16_TO_10", 4},
        {"CameraType", "CT_BASIC", 0},
        {"CameraType", "CT_AIM", 1},
        {"CameraType", "CT_AIM_AND_UP", 2},
        {"CameraTrackState", "CTS_POSITION", 0},
        {"CameraTrackState", "CTS_FULL", 1},
        {"CameraPanDir", "CPD_LEFT", 0},
        {"CameraPanDir", "CPD_RIGHT", 1},
        {"CameraTiltDir", "CTD_UP", 0},
        {"CameraTiltDir", "CTD_DOWN", 1},
        {"Controller", "TEX_DPAD_UP", TEX_DPAD_UP},
        {"Controller", "TEX_DPAD_DOWN", TEX_DPAD_DOWN},
        {"Controller", "TEX_DPAD_LEFT", TEX_DPAD_LEFT},
        {"Controller", "TEX_DPAD_RIGHT", TEX_DPAD_RIGHT},
        {"Controller", "TEX_START", TEX_START},
        {"Controller", "TEX_BACK", TEX_BACK},
        {"Controller", "TEX_LEFT_THUMB", TEX_LEFT_THUMB},
        {"Controller", "TEX_RIGHT_THUMB", TEX_RIGHT_THUMB},
        {"Controller", "TEX_LEFT_SHOULDER", TEX_LEFT_SHOULDER},
        {"Controller", "TEX_RIGHT_SHOULDER", TEX_RIGHT_SHOULDER},
        {"Controller", "TEX_A", TEX_A},
        {"Controller", "TEX_B", TEX_B},
        {"Controller", "TEX_X", TEX_X},
        {"Controller", "TEX_Y", TEX_Y},
        {"XboxControllerIndex", "TXCI_CONTROLLER_1", TXCI_CONTROLLER_1},
        {"XboxControllerIndex", "TXCI_CONTROLLER_2", TXCI_CONTROLLER_2},
        {"XboxControllerIndex", "TXCI_CONTROLLER_3", TXCI_CONTROLLER_3},
        {"XboxControllerIndex", "TXCI_CONTROLLER_4", TXCI_CONTROLLER_4},
        {"InputDevice", "TEID_UNKNOWN", TEID_UNKNOWN},
        {"InputDevice", "TEID_KEYBOARD", TEID_KEYBOARD},
        {"InputDevice", "TEID_MOUSE", TEID_MOUSE},
        {"InputDevice", "TEID_CONTROLLER", TEID_CONTROLLER},
        {"TextBoxStates", "GTS_UP", 0},
        {"TextBoxStates", "GTS_OVER", 1},
        {"TextBoxStates", "GTS_FOCUSED", 2},
        {"TEPBOrientation", "PBO_HORIZONTAL", 0},
        {"TEPBOrientation", "PBO_VERTICAL", 1},
        {"CheckBoxStates", "TECBS_UNCHECKED", 0},
        {"CheckBoxStates", "TECBS_OVER", 1},
        {"CheckBoxStates", "TECBS_CHECKED", 2},
        {"ButtonState", "TEBS_UP", 0},
        {"ButtonState", "TEBS_OVER", 1},
        {"ButtonState", "TEBS_DOWN", 2},
        {"LifeCAOp", "LCAO_DEFAULT", 0},
        {"LifeCAOp", "LCAO_GREATERTHAN", 1},
        {"LifeCAOp", "LCAO_GREATEREQUAL", 2},
        {"LifeCAOp", "LCAO_EQUAL", 3},
        {"LifeCAOp", "LCAO_LESSTHAN", 4},
        {"LifeCAOp", "LCAO_LESSEQUAL", 5},
        {"LifeCLOp", "LCO_AND", 0},
        {"LifeCLOp", "LCO_OR", 1},
        {"SPT", "SPT_MUSIC", 0},
        {"SPT", "SPT_SFX", 1},
        {"SPT", "SPT_VOICE", 2},
        {"EntityTypeID", "ETID_UNKNOWN", ETID_UNKNOWN},
        {"EntityTypeID", "ETID_PRIMITIVE", ETID_PRIMITIVE},
        {"EntityTypeID", "ETID_BILLBOARD", ETID_BILLBOARD},
        {"EntityTypeID", "ETID_SKYBOX", ETID_SKYBOX},
        {"EntityTypeID", "ETID_MESH", ETID_MESH},
        {"EntityTypeID", "ETID_CAMERA", ETID_CAMERA},
        {"EntityTypeID", "ETID_TERRAIN", ETID_TERRAIN},
        {"EntityTypeID", "ETID_TEXT", ETID_TEXT},
        {"EntityTypeID", "ETID_VIEWPORT", ETID_VIEWPORT},
        {"EntityTypeID", "ETID_TRIGGER", ETID_TRIGGER},
        {"EntityTypeID", "ETID_COLLISION", ETID_COLLISION},
        {"EntityTypeID", "ETID_ROOM", ETID_ROOM},
        {"EntityType", "ET_NULL", ET_NULL},
        {"EntityType", "ET_GENERAL", ET_GENERAL},
        {"EntityType", "ET_COLLISION", ET_COLLISION},
        {"EntityType", "ET_TRIGGER", ET_TRIGGER},
        {"EntityType", "ET_LIGHT", ET_LIGHT},
        {"EntityType", "ET_STATIC_PROP", ET_STATIC_PROP},
        {"EntityType", "ET_DYNAMIC_PROP", ET_DYNAMIC_PROP},
        {"EntityType", "ET_TERRAIN", ET_TERRAIN},
        {"EntityType", "ET_ENEMY", ET_ENEMY},
        {"EntityType", "ET_PLAYER", ET_PLAYER},
        {"EntityType", "ET_SKYBOX", ET_SKYBOX},
        {"EntityType", "ET_CAMERA", ET_CAMERA},
        {"EntityType", "ET_LEVEL", ET_LEVEL},
        {"EntityType", "ET_PARTICLESYSTEM", ET_PARTICLESYSTEM},
        {"EntityType", "ET_SKYPROP", ET_SKYPROP},
        {"EntityType", "ET_FORDWARDPP", ET_FORDWARDPP},
        {"OS", "OS_UNKNOWN", -1},
        {"OS", "WINDOWS_2000", 0},
        {"OS", "WINDOWS_SERVER_2003", 1},
        {"OS", "WINDOWS_XP", 2},
        {"OS", "WINDOWS_VISTA", 3},
        {"OS", "WINDOWS_SERVER_2008", 4},
        {"OS", "WINDOWS_SERVER_2008_R2", 5},
        {"OS", "WINDOWS_7", 6},
        {"Mouse", "TEM_ANY", TEM_ANY},
        {"Mouse", "TEM_LEFT", TEM_LEFT},
        {"Mouse", "TEM_RIGHT", TEM_RIGHT},
        {"Mouse", "TEM_MIDDLE", TEM_MIDDLE},
        {"Mouse", "TEM_BACK", TEM_BACK},
        {"Mouse", "TEM_FORWARD", TEM_FORWARD},
        {"Key", "TEK_ANY", TEK_ANY},
        {"Key", "TEK_ESCAPE", TEK_ESCAPE},
        {"Key", "TEK_1", TEK_1},
        {"Key", "TEK_2", TEK_2},
        {"Key", "TEK_3", TEK_3},
        {"Key", "TEK_4", TEK_4},
        {"Key", "TEK_5", TEK_5},
        {"Key", "TEK_6", TEK_6},
        {"Key", "TEK_7", TEK_7},
        {"Key", "TEK_8", TEK_8},
        {"Key", "TEK_9", TEK_9},
        {"Key", "TEK_0", TEK_0},
        {"Key", "TEK_MINUS", TEK_MINUS},
        {"Key", "TEK_EQUALS", TEK_EQUALS},
        {"Key", "TEK_BACK", TEK_BACK},
        {"Key", "TEK_TAB", TEK_TAB},
        {"Key", "TEK_Q", TEK_Q},
        {"Key", "TEK_W", TEK_W},
        {"Key", "TEK_E", TEK_E},
        {"Key", "TEK_R", TEK_R},
        {"Key", "TEK_T", TEK_T},
        {"Key", "TEK_Y", TEK_Y},
        {"Key", "TEK_U", TEK_U},
        {"Key", "TEK_I", TEK_I},
        {"Key", "TEK_O", TEK_O},
        {"Key", "TEK_P", TEK_P},
        {"Key", "TEK_LBRACKET", TEK_LBRACKET},
        {"Key", "TEK_RBRACKET", TEK_RBRACKET},
        {"Key", "TEK_RETURN", TEK_RETURN},
        {"Key", "TEK_LCONTROL", TEK_LCONTROL},
        {"Key", "TEK_A", TEK_A},
        {"Key", "TEK_S", TEK_S},
        {"Key", "TEK_D", TEK_D},
        {"Key", "TEK_F", TEK_F},
        {"Key", "TEK_G", TEK_G},
        {"Key", "TEK_H", TEK_H},
        {"Key", "TEK_J", TEK_J},
        {"Key", "TEK_K", TEK_K},
        {"Key", "TEK_L", TEK_L},
        {"Key", "TEK_SEMICOLON", TEK_SEMICOLON},
        {"Key", "TEK_APOSTROPHE", TEK_APOSTROPHE},
        {"Key", "TEK_GRAVE", TEK_GRAVE},
        {"Key", "TEK_LSHIFT", TEK_LSHIFT},
        {"Key", "TEK_BACKSLASH", TEK_BACKSLASH},
        {"Key", "TEK_Z", TEK_Z},
        {"Key", "TEK_X", TEK_X},
        {"Key", "TEK_C", TEK_C},
        {"Key", "TEK_V", TEK_V},
        {"Key", "TEK_B", TEK_B},
        {"Key", "TEK_N", TEK_N},
        {"Key", "TEK_M", TEK_M},
        {"Key", "TEK_COMMA", TEK_COMMA},
        {"Key", "TEK_PERIOD", TEK_PERIOD},
        {"Key", "TEK_SLASH", TEK_SLASH},
        {"Key", "TEK_RSHIFT", TEK_RSHIFT},
        {"Key", "TEK_MULTIPLY", TEK_MULTIPLY},
        {"Key", "TEK_LALT", TEK_LALT},
        {"Key", "TEK_SPACE", TEK_SPACE},
        {"Key", "TEK_CAPITAL", TEK_CAPITAL},
        {"Key", "TEK_F1", TEK_F1},
        {"Key", "TEK_F2", TEK_F2},
        {"Key", "TEK_F3", TEK_F3},
        {"Key", "TEK_F4", TEK_F4},
        {"Key", "TEK_F5", TEK_F5},
        {"Key", "TEK_F6", TEK_F6},
        {"Key", "TEK_F7", TEK_F7},
        {"Key", "TEK_F8", TEK_F8},
        {"Key", "TEK_F9", TEK_F9},
        {"Key", "TEK_F10", TEK_F10},
        {"Key", "TEK_NUMLOCK", TEK_NUMLOCK},
        {"Key", "TEK_SCROLL", TEK_SCROLL},
        {"Key", "TEK_NUMPAD7", TEK_NUMPAD7},
        {"Key", "TEK_NUMPAD8", TEK_NUMPAD8},
        {"Key", "TEK_NUMPAD9", TEK_NUMPAD9},
        {"Key", "TEK_SUBSTRACT", TEK_SUBSTRACT},
        {"Key", "TEK_NUMPAD4", TEK_NUMPAD4},
        {"Key", "TEK_NUMPAD5", TEK_NUMPAD5},
        {"Key", "TEK_NUMPAD6", TEK_NUMPAD6},
        {"Key", "TEK_ADD", TEK_ADD},
        {"Key", "TEK_NUMPAD1", TEK_NUMPAD1},
        {"Key", "TEK_NUMPAD2", TEK_NUMPAD2},
        {"Key", "TEK_NUMPAD3", TEK_NUMPAD3},
        {"Key", "TEK_NUMPAD0", TEK_NUMPAD0},
        {"Key", "TEK_DECIMAL", TEK_DECIMAL},
        {"Key", "TEK_OEM102", TEK_OEM102},
        {"Key", "TEK_F11", TEK_F11},
        {"Key", "TEK_F12", TEK_F12},
        {"Key", "TEK_NEXTTRACK", TEK_NEXTTRACK},
        {"Key", "TEK_NUMPADENTER", TEK_NUMPADENTER},
        {"Key", "TEK_RCONTROL", TEK_RCONTROL},
        {"Key", "TEK_MUTE", TEK_MUTE},
        {"Key", "TEK_PLAYPAUSE", TEK_PLAYPAUSE},
        {"Key", "TEK_MEDIASTOP", TEK_MEDIASTOP},
        {"Key", "TEK_VOLUMEDOWN", TEK_VOLUMEDOWN},
        {"Key", "TEK_VOLUMEUP", TEK_VOLUMEUP},
        {"Key", "TEK_DIVIDE", TEK_DIVIDE},
        {"Key", "TEK_SYSRQ", TEK_SYSRQ},
        {"Key", "TEK_RALT", TEK_RALT},
        {"Key", "TEK_PAUSE", TEK_PAUSE},
        {"Key", "TEK_HOME", TEK_HOME},
        {"Key", "TEK_UP", TEK_UP},
        {"Key", "TEK_PGUP", TEK_PGUP},
        {"Key", "TEK_LEFT", TEK_LEFT},
        {"Key", "TEK_RIGHT", TEK_RIGHT},
        {"Key", "TEK_END", TEK_END},
        {"Key", "TEK_DOWN", TEK_DOWN},
        {"Key", "TEK_NEXT", TEK_NEXT},
        {"Key", "TEK_INSERT", TEK_INSERT},
        {"Key", "TEK_DELETE", TEK_DELETE},
        {"Key", "TEK_LWIN", TEK_LWIN},
        {"Key", "TEK_RWIN", TEK_RWIN},
};

/// Evaluates a Lua expression in the host's state; false when it is not a number.
bool ReadNumber(teLuaScript& host, const std::string& expression, double* value)
{
    // This is the host's own state, and the function clears its whole stack on every way out, so
    // nothing the caller still needs may lie on that stack.
    lua_State* L = host.GetState();
    // A chunk hands back a value only through return, so Key.TEK_UP becomes "return Key.TEK_UP".
    // If the table is missing, indexing nil raises an error that lua_pcall catches; if just the
    // name is missing from a plain table, the result is nil and the type test below rejects it.
    const std::string chunk = "return " + expression;
    // The chunk is compiled first and run only if that worked, because a failed load leaves an
    // error message, not a function, on the stack. The mode "t" admits source text and no
    // precompiled chunk, the = makes Lua show the chunk name as test in messages, and lua_pcall is
    // asked for no arguments, one result and no message handler.
    if (luaL_loadbufferx(L, chunk.data(), chunk.size(), "=test", "t") != LUA_OK ||
        lua_pcall(L, 0, 1, 0) != LUA_OK)
    {
        // Both failures leave an error message on top of the stack, which this drops. *value is
        // not written on this path, so the caller's starting number stays.
        lua_settop(L, 0);
        return false;
    }
    // Tests the actual type, as lua_isnumber would also accept a string that converts to a number,
    // such as "10". lua_tonumber gives 0 for a value it cannot convert, so after a false result
    // *value says nothing: a missing constant and a real 0 such as PT_QUAD differ only in the
    // return value.
    const bool isNumber = lua_type(L, -1) == LUA_TNUMBER;
    *value = lua_tonumber(L, -1);
    // Comes after both reads, since it empties the stack they look at.
    lua_settop(L, 0);
    return isNumber;
}

// Each test gets its own instance, and so its own directory and script host, with a script already
// loaded and run before the test body starts. The tests only read from the state.
class LuaConstantsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir.Enter();
        m_dir.Write("empty.lua", "");
        teConsoleMirrorToStdout(false);
        // A fatal failure here makes GoogleTest skip the test body, so ReadNumber is not called on
        // a host whose script did not load. The return value and IsRunOk both have to report
        // success.
        ASSERT_TRUE(m_host.LoadAndRun("empty.lua"));
        ASSERT_TRUE(m_host.IsRunOk());
    }
    // GoogleTest calls this even when an ASSERT in SetUp has failed, so the mirror comes back on
    // in that case too.
    void TearDown() override { teConsoleMirrorToStdout(true); }

    // Declared before m_host, so it is destroyed after it: the directory object outlasts the host
    // that loaded a script from it.
    TempDir m_dir;
    teLuaScript m_host;
};
} // namespace

// Goes from the expected list to the script, so it finds constants that are absent or wrong, but
// not extra ones that the tables may hold.
TEST_F(LuaConstantsTest, EveryTableHoldsItsConstants)
{
    // Collects distinct table names: the twelve Resource rows, for instance, add one entry.
    std::set<std::string> tables;
    for (const Constant& c : kConstants)
    {
        // The std::string around the first part is needed, as two const char pointers cannot be
        // added with +.
        const std::string expression = std::string(c.table) + "." + c.name;
        double value = 0.0;
        // Fatal, because value means nothing after a failed read: for a constant expected to be 0
        // the comparison below could pass on the starting 0.0. It ends the test at the first
        // missing name.
        ASSERT_TRUE(ReadNumber(m_host, expression, &value)) << expression;
        // Not fatal, so one run lists every wrong number; the expression is added to tell which
        // row it was.
        EXPECT_EQ(value, c.value) << expression;
        tables.insert(c.table);
    }
    // The two totals guard the list itself, since a row dropped from kConstants would otherwise
    // just go unchecked. Adding a constant to an existing table raises the second number alone;
    // adding a new table raises both.
    EXPECT_EQ(tables.size(), 26u);
    EXPECT_EQ(sizeof kConstants / sizeof kConstants[0], 258u);
}

// Covers one or more constants from each of the eight tables whose rows in kConstants take their
// values from engine enumerations. There a renumbered enumerator changes the expected value as
// well; here the literal stays and the test fails, because a script that uses the bare number
// would no longer match.
TEST_F(LuaConstantsTest, NumbersScriptsRelyOn)
{
    // Mixes zero, negative and positive values. Some names do not show their number:
    // TXCI_CONTROLLER_4 is 3, and TEK_SUBSTRACT, in the spelling that scripts have to use, is 74.
    const Constant plain[] = {
        {"Key", "TEK_ANY", 0},           {"Key", "TEK_ESCAPE", 1},       {"Key", "TEK_SUBSTRACT", 74},
        {"Key", "TEK_LALT", 56},         {"Key", "TEK_SPACE", 57},       {"Key", "TEK_F12", 88},
        {"Key", "TEK_RALT", 184},        {"Key", "TEK_PGUP", 201},       {"Key", "TEK_RWIN", 220},
        {"Resource", "RPT_ALL", -10},    {"Resource", "RPT_EFFECTS", 9}, {"Mouse", "TEM_ANY", -1},
        {"Mouse", "TEM_FORWARD", 4},     {"Controller", "TEX_A", 10},    {"Controller", "TEX_Y", 13},
        {"EntityType", "ET_GENERAL", 1}, {"EntityType", "ET_FORDWARDPP", 15},
        {"EntityTypeID", "ETID_ROOM", 11}, {"InputDevice", "TEID_UNKNOWN", -1},
        {"XboxControllerIndex", "TXCI_CONTROLLER_4", 3},
    };
    for (const Constant& c : plain)
    {
        // These rows go the same way as the full list, through the script rather than the header,
        // so what is pinned is the number a script sees.
        const std::string expression = std::string(c.table) + "." + c.name;
        double value = 0.0;
        ASSERT_TRUE(ReadNumber(m_host, expression, &value)) << expression;
        EXPECT_EQ(value, c.value) << expression;
    }
}
