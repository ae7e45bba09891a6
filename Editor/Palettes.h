// The editor palettes: the ready-made static, pickable, physics and shatterable props that level
// records name by index (their Type). Three palette files under "EditorFiles" fill four
// process-wide palettes; an entry, once appended, keeps its index for the rest of the run (a load
// that rebuilds appends the files' entries again behind the earlier ones).
//
// Palette file: a header word "*EDOBJECTS*" (the first 11 of at most 15 characters compared),
// then groups of a category line, a count (decimal, 0x hexadecimal or 0 octal) and that many
// entries, one item a line:
//   StaticObjects.tup     Mesh = <name> / Restitution = / Friction = / Scale = "x""y""z"
//   PhysicsObjects.tup    Mesh = <name> / Density = / Restitution = / Friction = / Scale =
//   ShatteredObjects.tup  Pathname = <list file> / Density = / Restitution = / Friction = / Scale =
// A blank in these texts matches any run of white space or none. CR LF and LF files read alike.
// The static file holds any number of groups; the other two one group each.
//
// Bad input never stops the game: an entry under a category the file's loader does not know is
// skipped with a console warning (the entries before and after it stay), a Scale that does not
// read gives (1, 1, 1), a count larger than the entries that follow stops at the end of the file,
// and a count above tePaletteMaxEntries or above the bytes left in the file is refused, so the work
// is bounded by the file's size. Main thread only.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct tePaletteEntry
{
    std::string Name; ///< mesh base path (Name + ".xml", Name + ".csd"), or a shatter list file
    float Density = 0.f;
    float Restitution = 0.f;
    float Friction = 0.f;
    float Scale[3] = {1.f, 1.f, 1.f};
};

/// The category numbers of the palette files (the old editor's kinds).
enum tePaletteCategory
{
    TPC_STATIC = 12,
    TPC_PHYSICS = 13,
    TPC_SHATTER = 14,
    TPC_PICKABLE = 15,
};

/// Which file's items and categories a text is read with.
enum class tePaletteFile
{
    Static,  ///< "EditorFiles\StaticObjects.tup": "--STATIC OBJECTS--" 12, "--PICKABLES--" 15
    Physics, ///< "EditorFiles\PhysicsObjects.tup": "--PHYSICS OBJECTS--" 13
    Shatter, ///< "EditorFiles\ShatteredObjects.tup": "--SHATTERABLE OBJECTS--" 14
};

/// Most entries one group may claim.
constexpr long tePaletteMaxEntries = 100000;

std::vector<tePaletteEntry>& StaticPalette();
std::vector<tePaletteEntry>& PickablePalette();
std::vector<tePaletteEntry>& PhysicsPalette();
std::vector<tePaletteEntry>& ShatterPalette();

/// Parses a palette file's text: the entries with their category numbers, in file order. A wrong
/// header gives none. name is used in the warnings only.
std::vector<std::pair<int, tePaletteEntry>> teParsePaletteText(const std::string& text, tePaletteFile file,
                                                               const std::wstring& name);

/// Each reads its file and appends its entries to its palettes; a missing file or a wrong header
/// adds nothing. Each sets the loaded flag.
void LoadStaticPalette();
void LoadPhysicsPalette();
void LoadShatterPalette();
bool ArePalettesLoaded();

/// While the level editor is switched on (the old-format builders add editor markers).
void SetEditModeFlag();
void ClearEditModeFlag();
bool IsEditModeSet();
/// While the old editor places the records of a file it reads.
void SetLoadingFlag();
void ClearLoadingFlag();
bool IsLoadingFlagSet();

/// Empties the four palettes and clears the three flags (tests and a new run of the editors).
void teResetPalettes();
