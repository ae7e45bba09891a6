// The holders of the constant tables that Lua scripts read (Key.TEK_SPACE, Resource.RPT_MESHES,
// ...). Each table is a Lua class over an empty holder of its own, with the constants as class
// constants; the holders carry no data and are never made.
#pragma once

struct LUADefinitionsRPool {};
struct LUADefinitionsParticleType {};
struct LUADefinitionsActionResult {};
struct LUADefinitionsPlAction {};
struct LUADefinitionsItemType {};
struct LUADefinitionsFrustumPlanes {};
struct LUADefinitionsCAspectRatio {};
struct LUADefinitionsCType {};
struct LUADefinitionsCTrackState {};
struct LUADefinitionsCPanDir {};
struct LUADefinitionsCTiltDir {};
struct LUADefinitionsXBXController {};
struct LUADefinitionsXBXControllerIndex {};
struct LUADefinitionsInputDevices {};
struct LUADefinitionsTextBoxStates {};
struct LUADefinitionsPBO {};
struct LUADefinitionsCheckBoxStates {};
struct LUADefinitionsButtonStates {};
struct LUADefinitionsLCAOp {};
struct LUADefinitionsLCLOp {};
struct LUADefinitionsSPType {};
struct LUADefinitionsEntityTypesID {};
struct LUADefinitionsEntityType {};
struct LUADefinitionsOS {};
struct LUADefinitionsMouse {};
struct LUADefinitionsKey {};
