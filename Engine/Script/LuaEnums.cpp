// The 26 constant tables every script sees. Where the engine has the enumeration in C++ the
// table takes its names and values from there; the camera, particle, player, item, widget,
// life-component, sound and operating-system tables mirror enumerations of subsystems whose code
// defines them elsewhere, so their numbers are written here.
#include "Engine/Script/LuaScript.h"

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "Engine/Core/InputCodes.h"
#include "Engine/Render/Resource.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/World.h"
#include "Engine/Script/LuaDefinitions.h"

// Publishes the engine's constants to one Lua state as luabind classes, so a script reads
// EntityType.ET_LIGHT and gets the number 4. The registration lives in m_state, so each script
// host needs its own call, made after luabind has been opened on that state and before a script
// that uses the tables runs. Entries built from C++ enumerators follow a change of value at the
// next build, but their Lua names are separate strings, so renaming an enumerator leaves scripts
// unaffected. Entries written as plain numbers follow nothing and must be changed by hand together
// with the code that interprets them.
void teLuaScript::RegisterEnums()
{
    using luabind::class_;
    using luabind::value;
    // Without a name argument, module places the classes in the global table, so scripts need no
    // prefix before Resource or Key. The whole registration is one expression: classes and values
    // are joined by commas, with none after the last. luabind identifies a class by its C++ type,
    // so a new table needs a holder struct of its own. No constructor is exported, so scripts can
    // read the constants but cannot create a holder. Constants reach Lua as plain numbers and
    // carry no table identity: ActionResult.ACTION_SUCCESS and PlayerAction.ACTION_BACK are both
    // 1. EntityType ends at ET_FORDWARDPP (15), so scripts have no named constant for categories
    // 16 and 17.
    luabind::module(m_state)
    [
        class_<LUADefinitionsRPool>("Resource").enum_("constants")
            [
                value("RPT_ALL", RPT_ALL),
                value("RPT_UNKNOWN", RPT_UNKNOWN),
                value("RPT_GENERAL", RPT_GENERAL),
                value("RPT_TEXTURES", RPT_TEXTURES),
                value("RPT_MESHES", RPT_MESHES),
                value("RPT_SOUNDS", RPT_SOUNDS),
                value("RPT_VERTEXLISTS", RPT_VERTEXLISTS),
                value("RPT_MATERIALS", RPT_MATERIALS),
                value("RPT_PIXELSHADERS", RPT_PIXELSHADERS),
                value("RPT_VERTEXSHADERS", RPT_VERTEXSHADERS),
                value("RPT_INDEXBUFFERS", RPT_INDEXBUFFERS),
                value("RPT_EFFECTS", RPT_EFFECTS)
            ],
        class_<LUADefinitionsParticleType>("ParticleType").enum_("constants")
            [
                value("PT_QUAD", 0),
                value("PT_POINT", 1),
                value("PT_OBJECT", 2)
            ],
        class_<LUADefinitionsActionResult>("ActionResult").enum_("constants")
            [
                value("ACTION_INVALID", -1),
                value("ACTION_FAIL", 0),
                value("ACTION_SUCCESS", 1)
            ],
        class_<LUADefinitionsPlAction>("PlayerAction").enum_("constants")
            [
                value("ACTION_FORWARD", 0),
                value("ACTION_BACK", 1),
                value("ACTION_JUMP", 2),
                value("ACTION_ROTATE_L", 3),
                value("ACTION_ROTATE_R", 4),
                value("ACTION_SHOOT", 5),
                value("ACTION_USE", 6),
                value("ACTION_USE_SLOT_0", 7),
                value("ACTION_USE_SLOT_1", 8),
                value("ACTION_USE_SLOT_2", 9),
                value("ACTION_USE_SLOT_3", 10),
                value("ACTION_USE_SLOT_4", 11),
                value("ACTION_USE_SLOT_5", 12),
                value("ACTION_USE_SLOT_6", 13),
                value("ACTION_USE_SLOT_7", 14),
                value("ACTION_USE_SLOT_8", 15),
                value("ACTION_USE_SLOT_9", 16),
                value("ACTION_WEAPON_NEXT", 17),
                value("ACTION_WEAPON_PREV", 18),
                value("ACTION_INVENTORY_NEXT", 19),
                value("ACTION_INVENTORY_PREV", 20)
            ],
        class_<LUADefinitionsItemType>("ItemType").enum_("constants")
            [
                value("IT_UNDEFINED", -1),
                value("IT_RIREVEZ", 0)
            ],
        class_<LUADefinitionsFrustumPlanes>("FrustumPlanes").enum_("constants")
            [
                value("FP_TOP", 0),
                value("FP_BOTTOM", 1),
                value("FP_NEAR", 2),
                value("FP_FAR", 3),
                value("FP_RIGHT", 4),
                value("FP_LEFT", 5)
            ],
        class_<LUADefinitionsCAspectRatio>("CameraAspectRatio").enum_("constants")
            [
                value("CAR_SPECIAL", 0),
                value("CAR_4_TO_3", 1),
                value("CAR_5_TO_4", 2),
                value("CAR_16_TO_9", 3),
                value("CAR_16_TO_10", 4)
            ],
        class_<LUADefinitionsCType>("CameraType").enum_("constants")
            [
                value("CT_BASIC", 0),
                value("CT_AIM", 1),
                value("CT_AIM_AND_UP", 2)
            ],
        class_<LUADefinitionsCTrackState>("CameraTrackState").enum_("constants")
            [
                value("CTS_POSITION", 0),
                value("CTS_FULL", 1)
            ],
        class_<LUADefinitionsCPanDir>("CameraPanDir").enum_("constants")
            [
                value("CPD_LEFT", 0),
                value("CPD_RIGHT", 1)
            ],
        class_<LUADefinitionsCTiltDir>("CameraTiltDir").enum_("constants")
            [
                value("CTD_UP", 0),
                value("CTD_DOWN", 1)
            ],
        class_<LUADefinitionsXBXController>("Controller").enum_("constants")
            [
                value("TEX_DPAD_UP", TEX_DPAD_UP),
                value("TEX_DPAD_DOWN", TEX_DPAD_DOWN),
                value("TEX_DPAD_LEFT", TEX_DPAD_LEFT),
                value("TEX_DPAD_RIGHT", TEX_DPAD_RIGHT),
                value("TEX_START", TEX_START),
                value("TEX_BACK", TEX_BACK),
                value("TEX_LEFT_THUMB", TEX_LEFT_THUMB),
                value("TEX_RIGHT_THUMB", TEX_RIGHT_THUMB),
                value("TEX_LEFT_SHOULDER", TEX_LEFT_SHOULDER),
                value("TEX_RIGHT_SHOULDER", TEX_RIGHT_SHOULDER),
                value("TEX_A", TEX_A),
                value("TEX_B", TEX_B),
                value("TEX_X", TEX_X),
                value("TEX_Y", TEX_Y)
            ],
        class_<LUADefinitionsXBXControllerIndex>("XboxControllerIndex").enum_("constants")
            [
                value("TXCI_CONTROLLER_1", TXCI_CONTROLLER_1),
                value("TXCI_CONTROLLER_2", TXCI_CONTROLLER_2),
                value("TXCI_CONTROLLER_3", TXCI_CONTROLLER_3),
                value("TXCI_CONTROLLER_4", TXCI_CONTROLLER_4)
            ],
        class_<LUADefinitionsInputDevices>("InputDevice").enum_("constants")
            [
                value("TEID_UNKNOWN", TEID_UNKNOWN),
                value("TEID_KEYBOARD", TEID_KEYBOARD),
                value("TEID_MOUSE", TEID_MOUSE),
                value("TEID_CONTROLLER", TEID_CONTROLLER)
            ],
        class_<LUADefinitionsTextBoxStates>("TextBoxStates").enum_("constants")
            [
                value("GTS_UP", 0),
                value("GTS_OVER", 1),
                value("GTS_FOCUSED", 2)
            ],
        class_<LUADefinitionsPBO>("TEPBOrientation").enum_("constants")
            [
                value("PBO_HORIZONTAL", 0),
                value("PBO_VERTICAL", 1)
            ],
        class_<LUADefinitionsCheckBoxStates>("CheckBoxStates").enum_("constants")
            [
                value("TECBS_UNCHECKED", 0),
                value("TECBS_OVER", 1),
                value("TECBS_CHECKED", 2)
            ],
        class_<LUADefinitionsButtonStates>("ButtonState").enum_("constants")
            [
                value("TEBS_UP", 0),
                value("TEBS_OVER", 1),
                value("TEBS_DOWN", 2)
            ],
        class_<LUADefinitionsLCAOp>("LifeCAOp").enum_("constants")
            [
                value("LCAO_DEFAULT", 0),
                value("LCAO_GREATERTHAN", 1),
                value("LCAO_GREATEREQUAL", 2),
                value("LCAO_EQUAL", 3),
                value("LCAO_LESSTHAN", 4),
                value("LCAO_LESSEQUAL", 5)
            ],
        class_<LUADefinitionsLCLOp>("LifeCLOp").enum_("constants")
            [
                value("LCO_AND", 0),
                value("LCO_OR", 1)
            ],
        class_<LUADefinitionsSPType>("SPT").enum_("constants")
            [
                value("SPT_MUSIC", 0),
                value("SPT_SFX", 1),
                value("SPT_VOICE", 2)
            ],
        class_<LUADefinitionsEntityTypesID>("EntityTypeID").enum_("constants")
            [
                value("ETID_UNKNOWN", ETID_UNKNOWN),
                value("ETID_PRIMITIVE", ETID_PRIMITIVE),
                value("ETID_BILLBOARD", ETID_BILLBOARD),
                value("ETID_SKYBOX", ETID_SKYBOX),
                value("ETID_MESH", ETID_MESH),
                value("ETID_CAMERA", ETID_CAMERA),
                value("ETID_TERRAIN", ETID_TERRAIN),
                value("ETID_TEXT", ETID_TEXT),
                value("ETID_VIEWPORT", ETID_VIEWPORT),
                value("ETID_TRIGGER", ETID_TRIGGER),
                value("ETID_COLLISION", ETID_COLLISION),
                value("ETID_ROOM", ETID_ROOM)
            ],
        class_<LUADefinitionsEntityType>("EntityType").enum_("constants")
            [
                value("ET_NULL", ET_NULL),
                value("ET_GENERAL", ET_GENERAL),
                value("ET_COLLISION", ET_COLLISION),
                value("ET_TRIGGER", ET_TRIGGER),
                value("ET_LIGHT", ET_LIGHT),
                value("ET_STATIC_PROP", ET_STATIC_PROP),
                value("ET_DYNAMIC_PROP", ET_DYNAMIC_PROP),
                value("ET_TERRAIN", ET_TERRAIN),
                value("ET_ENEMY", ET_ENEMY),
                value("ET_PLAYER", ET_PLAYER),
                value("ET_SKYBOX", ET_SKYBOX),
                value("ET_CAMERA", ET_CAMERA),
                value("ET_LEVEL", ET_LEVEL),
                value("ET_PARTICLESYSTEM", ET_PARTICLESYSTEM),
                value("ET_SKYPROP", ET_SKYPROP),
                value("ET_FORDWARDPP", ET_FORDWARDPP)
            ],
        class_<LUADefinitionsOS>("OS").enum_("constants")
            [
                value("OS_UNKNOWN", -1),
                value("WINDOWS_2000", 0),
                value("WINDOWS_SERVER_2003", 1),
                value("WINDOWS_XP", 2),
                value("WINDOWS_VISTA", 3),
                value("WINDOWS_SERVER_2008", 4),
                value("WINDOWS_SERVER_2008_R2", 5),
                value("WINDOWS_7", 6)
            ],
        class_<LUADefinitionsMouse>("Mouse").enum_("constants")
            [
                value("TEM_ANY", TEM_ANY),
                value("TEM_LEFT", TEM_LEFT),
                value("TEM_RIGHT", TEM_RIGHT),
                value("TEM_MIDDLE", TEM_MIDDLE),
                value("TEM_BACK", TEM_BACK),
                value("TEM_FORWARD", TEM_FORWARD)
            ],
        class_<LUADefinitionsKey>("Key").enum_("constants")
            [
                value("TEK_ANY", TEK_ANY),
                value("TEK_ESCAPE", TEK_ESCAPE),
                value("TEK_1", TEK_1),
                value("TEK_2", TEK_2),
                value("TEK_3", TEK_3),
                value("TEK_4", TEK_4),
                value("TEK_5", TEK_5),
                value("TEK_6", TEK_6),
                value("TEK_7", TEK_7),
                value("TEK_8", TEK_8),
                value("TEK_9", TEK_9),
                value("TEK_0", TEK_0),
                value("TEK_MINUS", TEK_MINUS),
                value("TEK_EQUALS", TEK_EQUALS),
                value("TEK_BACK", TEK_BACK),
                value("TEK_TAB", TEK_TAB),
                value("TEK_Q", TEK_Q),
                value("TEK_W", TEK_W),
                value("TEK_E", TEK_E),
                value("TEK_R", TEK_R),
                value("TEK_T", TEK_T),
                value("TEK_Y", TEK_Y),
                value("TEK_U", TEK_U),
                value("TEK_I", TEK_I),
                value("TEK_O", TEK_O),
                value("TEK_P", TEK_P),
                value("TEK_LBRACKET", TEK_LBRACKET),
                value("TEK_RBRACKET", TEK_RBRACKET),
                value("TEK_RETURN", TEK_RETURN),
                value("TEK_LCONTROL", TEK_LCONTROL),
                value("TEK_A", TEK_A),
                value("TEK_S", TEK_S),
                value("TEK_D", TEK_D),
                value("TEK_F", TEK_F),
                value("TEK_G", TEK_G),
                value("TEK_H", TEK_H),
                value("TEK_J", TEK_J),
                value("TEK_K", TEK_K),
                value("TEK_L", TEK_L),
                value("TEK_SEMICOLON", TEK_SEMICOLON),
                value("TEK_APOSTROPHE", TEK_APOSTROPHE),
                value("TEK_GRAVE", TEK_GRAVE),
                value("TEK_LSHIFT", TEK_LSHIFT),
                value("TEK_BACKSLASH", TEK_BACKSLASH),
                value("TEK_Z", TEK_Z),
                value("TEK_X", TEK_X),
                value("TEK_C", TEK_C),
                value("TEK_V", TEK_V),
                value("TEK_B", TEK_B),
                value("TEK_N", TEK_N),
                value("TEK_M", TEK_M),
                value("TEK_COMMA", TEK_COMMA),
                value("TEK_PERIOD", TEK_PERIOD),
                value("TEK_SLASH", TEK_SLASH),
                value("TEK_RSHIFT", TEK_RSHIFT),
                value("TEK_MULTIPLY", TEK_MULTIPLY),
                value("TEK_LALT", TEK_LALT),
                value("TEK_SPACE", TEK_SPACE),
                value("TEK_CAPITAL", TEK_CAPITAL),
                value("TEK_F1", TEK_F1),
                value("TEK_F2", TEK_F2),
                value("TEK_F3", TEK_F3),
                value("TEK_F4", TEK_F4),
                value("TEK_F5", TEK_F5),
                value("TEK_F6", TEK_F6),
                value("TEK_F7", TEK_F7),
                value("TEK_F8", TEK_F8),
                value("TEK_F9", TEK_F9),
                value("TEK_F10", TEK_F10),
                value("TEK_NUMLOCK", TEK_NUMLOCK),
                value("TEK_SCROLL", TEK_SCROLL),
                value("TEK_NUMPAD7", TEK_NUMPAD7),
                value("TEK_NUMPAD8", TEK_NUMPAD8),
                value("TEK_NUMPAD9", TEK_NUMPAD9),
                value("TEK_SUBSTRACT", TEK_SUBSTRACT),
                value("TEK_NUMPAD4", TEK_NUMPAD4),
                value("TEK_NUMPAD5", TEK_NUMPAD5),
                value("TEK_NUMPAD6", TEK_NUMPAD6),
                value("TEK_ADD", TEK_ADD),
                value("TEK_NUMPAD1", TEK_NUMPAD1),
                value("TEK_NUMPAD2", TEK_NUMPAD2),
                value("TEK_NUMPAD3", TEK_NUMPAD3),
                value("TEK_NUMPAD0", TEK_NUMPAD0),
                value("TEK_DECIMAL", TEK_DECIMAL),
                value("TEK_OEM102", TEK_OEM102),
                value("TEK_F11", TEK_F11),
                value("TEK_F12", TEK_F12),
                value("TEK_NEXTTRACK", TEK_NEXTTRACK),
                value("TEK_NUMPADENTER", TEK_NUMPADENTER),
                value("TEK_RCONTROL", TEK_RCONTROL),
                value("TEK_MUTE", TEK_MUTE),
                value("TEK_PLAYPAUSE", TEK_PLAYPAUSE),
                value("TEK_MEDIASTOP", TEK_MEDIASTOP),
                value("TEK_VOLUMEDOWN", TEK_VOLUMEDOWN),
                value("TEK_VOLUMEUP", TEK_VOLUMEUP),
                value("TEK_DIVIDE", TEK_DIVIDE),
                value("TEK_SYSRQ", TEK_SYSRQ),
                value("TEK_RALT", TEK_RALT),
                value("TEK_PAUSE", TEK_PAUSE),
                value("TEK_HOME", TEK_HOME),
                value("TEK_UP", TEK_UP),
                value("TEK_PGUP", TEK_PGUP),
                value("TEK_LEFT", TEK_LEFT),
                value("TEK_RIGHT", TEK_RIGHT),
                value("TEK_END", TEK_END),
                value("TEK_DOWN", TEK_DOWN),
                value("TEK_NEXT", TEK_NEXT),
                value("TEK_INSERT", TEK_INSERT),
                value("TEK_DELETE", TEK_DELETE),
                value("TEK_LWIN", TEK_LWIN),
                value("TEK_RWIN", TEK_RWIN)
            ]
    ];
}
