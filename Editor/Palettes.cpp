/*
 * Reads palette text files into four process-wide vectors whose indices level records use. Load
 * takes a file into memory, teParsePaletteText walks the text with a Scanner and returns numbered
 * entries, and Load moves each entry to the vector of its number. The item readers share the
 * Scanner's cursor, so they must be called in the order the items stand in the file. Three flags
 * beside the vectors hold the load, edit-mode and file-loading states for other code.
 */
#include "Editor/Palettes.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>

#include "Engine/Core/StringDictionary.h"
#include "Engine/Core/WindowManager.h"
#include "Platform/Win32/Path.h"

namespace
{
bool g_editMode = false;
bool g_loadingFile = false;
// Set by Load whether or not its file could be read, so true means a load was tried, not that a
// palette has entries.
bool g_palettesLoaded = false;

/// Largest palette file read, in bytes.
constexpr size_t kMaxFileBytes = 16u << 20;

/// The fixed-text scanner of the palette files: a cursor over the whole text with the matching
/// rules of the format (a blank in a fixed text matches any run of white space, or none).
class Scanner
{
public:
    explicit Scanner(const std::string& text) : m_text(text) {}

    bool AtEnd() const { return m_at >= m_text.size(); }
    size_t Remaining() const { return AtEnd() ? 0 : m_text.size() - m_at; }
    void SkipBlanks()
    {
        while (!AtEnd() && std::isspace(static_cast<unsigned char>(m_text[m_at])))
            ++m_at;
    }
    /// Matches the fixed text; stops at the first character that differs (not taken).
    bool Match(const char* fixed)
    {
        // Characters matched before a difference stay taken; the cursor is not set back. When the
        // first character already differs, as with "Density = " against a line "Restitution =
        // 0.5", nothing is taken and the next reader can try the same place.
        for (; *fixed; ++fixed)
        {
            if (*fixed == ' ')
            {
                SkipBlanks();
                continue;
            }
            if (AtEnd() || m_text[m_at] != *fixed)
                return false;
            ++m_at;
        }
        return true;
    }
    /// Up to maxChars characters that are not white space (after skipping white space).
    std::string Word(size_t maxChars)
    {
        SkipBlanks();
        std::string word;
        while (!AtEnd() && word.size() < maxChars && !std::isspace(static_cast<unsigned char>(m_text[m_at])))
            word.push_back(m_text[m_at++]);
        return word;
    }
    /// Every character up to the line end; the line end is taken and dropped, and so is a CR
    /// before it.
    std::string RestOfLine()
    {
        std::string line;
        while (!AtEnd() && m_text[m_at] != '\n')
            line.push_back(m_text[m_at++]);
        if (!AtEnd())
            ++m_at;
        // ReadFile opens in binary mode, so a CR LF file keeps its CR; left in place it would make
        // a category differ from its dictionary key.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    }
    /// The rest of the line as a name (not taken when the line is empty); the line end stays.
    bool Name(std::string& name)
    {
        size_t end = m_at;
        while (end < m_text.size() && m_text[end] != '\n')
            ++end;
        if (end == m_at)
            return false;
        name.assign(m_text, m_at, end - m_at);
        m_at = end;
        if (!name.empty() && name.back() == '\r')
            name.pop_back();
        return true;
    }
    /// An integer in C's automatic base (0x hexadecimal, leading 0 octal), then white space.
    bool Integer(long& value)
    {
        SkipBlanks();
        const char* start = m_text.c_str() + m_at;
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it, so an old ERANGE would pass for an
        // overflow of this number.
        errno = 0;
        value = std::strtol(start, &end, 0);
        if (end == start)
            return false;
        m_at += static_cast<size_t>(end - start);
        // An overflowing count becomes one the parser can handle: too large turns into 100001,
        // just above tePaletteMaxEntries and so refused; too small turns into -1, which reads no
        // entries. With a 32-bit long, 99999999999 gives 100001.
        if (errno == ERANGE)
            value = value < 0 ? -1 : tePaletteMaxEntries + 1;
        SkipBlanks();
        return true;
    }
    /// A decimal number (after white space). A number that is not finite is taken but refused.
    bool Number(float& value)
    {
        SkipBlanks();
        const char* start = m_text.c_str() + m_at;
        char* end = nullptr;
        const float read = std::strtof(start, &end);
        if (end == start)
            return false;
        m_at += static_cast<size_t>(end - start);
        // strtof turns 1e99 into infinity and also accepts inf and nan. Such a number leaves value
        // untouched, but the cursor has moved past it, so the next item can still be found.
        if (!std::isfinite(read))
            return false;
        value = read;
        return true;
    }

private:
    // A reference, not a copy: the text must outlive the scanner.
    const std::string& m_text;
    size_t m_at = 0;
};

/// "Key = " and a number; the value is 0 unless it reads.
float NumberItem(Scanner& in, const char* key)
{
    float value = 0.f;
    in.SkipBlanks();
    if (in.Match(key))
        in.Number(value);
    return value;
}

/// Scale = "x""y""z"; (1, 1, 1) unless all three read.
void ScaleItem(Scanner& in, float scale[3])
{
    // Read into a local first so that a half-read scale is not passed on: "2""3" without a third
    // number gives (1, 1, 1), not (2, 3, 1).
    float read[3] = {1.f, 1.f, 1.f};
    in.SkipBlanks();
    const bool ok = in.Match("Scale = \"") && in.Number(read[0]) && in.Match("\"\"") && in.Number(read[1]) &&
                    in.Match("\"\"") && in.Number(read[2]) && in.Match("\"");
    for (int i = 0; i < 3; ++i)
        scale[i] = ok ? read[i] : 1.f;
}

void Warn(const std::wstring& name, const std::string& why)
{
    WindowManager::ConsolePrint(L"{f=14;}Warning:{end} palette file <{f=10;}%s{end}>: %S\n", name.c_str(),
                                why.c_str());
}

// Only the categories of the given file go in. A category of another file, such as "--PHYSICS
// OBJECTS--" in the static file, is thereby unknown to teParsePaletteText and its entries are
// skipped.
void FillDictionary(teStringDictionary& dictionary, tePaletteFile file)
{
    auto insert = [&](const char* key, int32_t value) { dictionary.Insert(key, &value); };
    switch (file)
    {
    case tePaletteFile::Static:
        insert("--STATIC OBJECTS--", TPC_STATIC);
        insert("--PICKABLES--", TPC_PICKABLE);
        break;
    case tePaletteFile::Physics:
        insert("--PHYSICS OBJECTS--", TPC_PHYSICS);
        break;
    case tePaletteFile::Shatter:
        insert("--SHATTERABLE OBJECTS--", TPC_SHATTER);
        break;
    }
}

// Reads the items in their fixed file order. An item whose key does not match keeps its default,
// an empty Name or 0, and reading goes on with the next item from where the cursor stopped.
tePaletteEntry ReadEntry(Scanner& in, tePaletteFile file)
{
    tePaletteEntry entry;
    in.SkipBlanks();
    if (in.Match(file == tePaletteFile::Shatter ? "Pathname = " : "Mesh = "))
        in.Name(entry.Name);
    if (file != tePaletteFile::Static)
        entry.Density = NumberItem(in, "Density = ");
    entry.Restitution = NumberItem(in, "Restitution = ");
    entry.Friction = NumberItem(in, "Friction = ");
    ScaleItem(in, entry.Scale);
    return entry;
}

/// The whole file, or false when it cannot be read.
bool ReadFile(const std::wstring& path, std::string& text)
{
    const std::string resolved = WinResolveConfinedPath(path);
    FILE* file = resolved.empty() ? nullptr : WinFopen(resolved.c_str(), "rb");
    if (!file)
        return false;
    text.clear();
    char buffer[4096];
    size_t got = 0;
    // Once the text holds kMaxFileBytes the loop ends: a longer file is cut there, and what was
    // read is still parsed.
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0 && text.size() < kMaxFileBytes)
        text.append(buffer, got);
    std::fclose(file);
    return true;
}

void Load(const wchar_t* path, tePaletteFile kind)
{
    std::string text;
    if (ReadFile(path, text))
    {
        for (auto& item : teParsePaletteText(text, kind, path))
        {
            // The category number, not the file kind, picks the vector, which is how the static
            // file fills two palettes.
            switch (item.first)
            {
            case TPC_STATIC:
                item.second.Density = 0.f;
                StaticPalette().push_back(std::move(item.second));
                break;
            case TPC_PICKABLE:
                item.second.Density = 0.f;
                PickablePalette().push_back(std::move(item.second));
                break;
            case TPC_PHYSICS:
                PhysicsPalette().push_back(std::move(item.second));
                break;
            case TPC_SHATTER:
                ShatterPalette().push_back(std::move(item.second));
                break;
            default:
                break;
            }
        }
    }
    else
        Warn(path, "cannot be read; its palette stays as it is");
    g_palettesLoaded = true;
}
} // namespace

// The function-local static is built at the first call and lives until the program ends. The
// reference to the vector stays good, but a load may move the entries in memory, so keep an index
// rather than a pointer to an entry. The three palettes below work alike.
std::vector<tePaletteEntry>& StaticPalette()
{
    static std::vector<tePaletteEntry> palette;
    return palette;
}

std::vector<tePaletteEntry>& PickablePalette()
{
    static std::vector<tePaletteEntry> palette;
    return palette;
}

std::vector<tePaletteEntry>& PhysicsPalette()
{
    static std::vector<tePaletteEntry> palette;
    return palette;
}

std::vector<tePaletteEntry>& ShatterPalette()
{
    static std::vector<tePaletteEntry> palette;
    return palette;
}

std::vector<std::pair<int, tePaletteEntry>> teParsePaletteText(const std::string& text, tePaletteFile file,
                                                               const std::wstring& name)
{
    std::vector<std::pair<int, tePaletteEntry>> entries;
    Scanner in(text);
    const std::string header = in.Word(15);
    // Up to four characters after the mark are accepted: "*EDOBJECTS*v2" passes, while a word
    // shorter than 11 fails.
    if (header.compare(0, 11, "*EDOBJECTS*") != 0 || header.size() < 11)
    {
        Warn(name, "does not begin with *EDOBJECTS*; nothing is read from it");
        return entries;
    }
    in.SkipBlanks();
    teStringDictionary dictionary;
    FillDictionary(dictionary, file);
    while (!in.AtEnd())
    {
        // Takes at least one character, since the loop runs with text left, so each pass moves on
        // and the loop must end.
        const std::string category = in.RestOfLine();
        long count = 0;
        if (!in.Integer(count))
        {
            Warn(name, "the group \"" + category + "\" has no entry count; reading stops");
            break;
        }
        // Also catches the 100001 that Integer gives for an overflow. A negative count passes this
        // check and the next, and reads no entries.
        if (count > tePaletteMaxEntries)
        {
            Warn(name, "the group \"" + category + "\" claims " + std::to_string(count) + " entries (at most " +
                           std::to_string(tePaletteMaxEntries) + "); reading stops");
            break;
        }
        // Every entry takes at least a byte of the file: a count the rest cannot hold is refused
        // before any work is spent on it.
        if (count > 0 && static_cast<unsigned long>(count) > in.Remaining())
        {
            Warn(name, "the group \"" + category + "\" claims " + std::to_string(count) + " entries in the " +
                           std::to_string(in.Remaining()) + " bytes that follow; reading stops");
            break;
        }
        for (long i = 0; i < count; ++i)
        {
            in.SkipBlanks();
            if (in.AtEnd())
            {
                Warn(name, "the group \"" + category + "\" ends after " + std::to_string(i) + " of its " +
                               std::to_string(count) + " entries");
                break;
            }
            // Read before the category is looked up: the entries of an unknown category must be
            // taken too, or the next group would be looked for in the middle of this one.
            tePaletteEntry entry = ReadEntry(in, file);
            int32_t number = 0;
            try
            {
                number = *dictionary.At(category.c_str());
            }
            catch (const char* error)
            {
                Warn(name, std::string(error) + " - the category \"" + category +
                               "\" is not one of this file's; the entry \"" + entry.Name + "\" is skipped");
                continue;
            }
            entries.emplace_back(number, std::move(entry));
        }
        // Without this, blank lines after the last entry would be read as another group, with an
        // empty category and no count.
        in.SkipBlanks();
        // The physics and shatter files are read for one group; text behind it is ignored.
        if (file != tePaletteFile::Static)
            break;
    }
    return entries;
}

void LoadStaticPalette() { Load(L"EditorFiles\\StaticObjects.tup", tePaletteFile::Static); }
void LoadPhysicsPalette() { Load(L"EditorFiles\\PhysicsObjects.tup", tePaletteFile::Physics); }
void LoadShatterPalette() { Load(L"EditorFiles\\ShatteredObjects.tup", tePaletteFile::Shatter); }
bool ArePalettesLoaded() { return g_palettesLoaded; }

void SetEditModeFlag() { g_editMode = true; }
void ClearEditModeFlag() { g_editMode = false; }
bool IsEditModeSet() { return g_editMode; }
void SetLoadingFlag() { g_loadingFile = true; }
void ClearLoadingFlag() { g_loadingFile = false; }
bool IsLoadingFlagSet() { return g_loadingFile; }

void teResetPalettes()
{
    StaticPalette().clear();
    PickablePalette().clear();
    PhysicsPalette().clear();
    ShatterPalette().clear();
    g_editMode = g_loadingFile = g_palettesLoaded = false;
}
