// The level editor's content: every marker mesh the factory and the path markers name, and every
// palette entry of the shipped palette files, has its mesh description, its .x (which decodes to
// faces), its texture and - for props - its outline; the shatter pane's piece list names pieces
// that exist.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Editor/PaletteObjects.h"
#include "Editor/Palettes.h"
#include "Platform/D3DX9/XFile.h"

namespace
{
// Content names use backslashes, so they are turned round before being joined to the source root:
// "Resources\Meshes\transparent.xml" becomes TE_SOURCE_DIR/Resources/Meshes/transparent.xml. The
// result does not depend on the working directory.
std::string Source(std::string relative)
{
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    return std::string(TE_SOURCE_DIR) + "/" + relative;
}

// A file that cannot be opened gives an empty string rather than an error, so callers have to test
// what they get.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The text between <tag> and </tag>.
std::string Tag(const std::string& xml, const std::string& tag)
{
    const size_t begin = xml.find("<" + tag + ">");
    const size_t end = xml.find("</" + tag + ">");
    // An absent tag and an empty element both give "", so callers cannot tell them apart.
    if (begin == std::string::npos || end == std::string::npos)
        return "";
    // The 2 counts the opening tag's angle brackets. In "<a>xy</a>" begin is 0 and end is 5, so
    // this takes 5 - 0 - 1 - 2 = 2 characters from position 3: "xy".
    return xml.substr(begin + tag.size() + 2, end - begin - tag.size() - 2);
}

// Follows one description to its .x file, then through the material file to the texture. A failed
// ASSERT returns from this helper only, so a caller's loop still goes on to its next mesh.
void ExpectMesh(const std::string& description)
{
    SCOPED_TRACE(description);
    const std::string xml = Slurp(Source(description));
    ASSERT_FALSE(xml.empty()) << "missing";
    std::string directory = Tag(xml, "directory");
    // File names are appended straight to the directory below, so it must end in a separator.
    if (!directory.empty() && directory.back() != '\\' && directory.back() != '/')
        directory += '\\';
    const std::string x = Source(directory + Tag(xml, "filename"));
    D3DXMeshData mesh;
    std::string error;
    ASSERT_TRUE(D3DXReadXFile(x, &mesh, &error)) << x << ": " << error;
    EXPECT_GT(mesh.FaceCount(), 0u);
    if (Tag(xml, "material").empty())
        return; // the .x names its own texture
    const std::string ini = Slurp(Source(directory + Tag(xml, "material")));
    const size_t diffuse = ini.find("Diffuse=");
    ASSERT_NE(diffuse, std::string::npos);
    // 8 is the length of "Diffuse=". The value ends at the first carriage return or line feed, so
    // files with either kind of line end work, and a last line without one is taken whole.
    std::string texture = ini.substr(diffuse + 8);
    texture = texture.substr(0, texture.find_first_of("\r\n"));
    EXPECT_TRUE(std::filesystem::exists(Source(directory + texture))) << texture;
}
} // namespace

TEST(EditorContent, MarkerMeshesExistAndDecode)
{
    for (const char* mesh :
         {"Resources\\Meshes\\Editor\\light.xml", "Resources\\Meshes\\Editor\\black_hole.xml",
          "Resources\\Meshes\\Editor\\Point.xml", "Resources\\Meshes\\Editor\\Line.xml",
          "Resources\\Meshes\\transparent.xml", "Resources\\Meshes\\Editor_Trigger_Types\\checkpoint.xml",
          "Resources\\Meshes\\Editor_Trigger_Types\\bounce_pad.xml",
          "Resources\\Meshes\\Editor_Trigger_Types\\gravity_trigger.xml",
          "Resources\\Meshes\\Editor_Trigger_Types\\slow_mo_trigger.xml",
          "Resources\\Meshes\\Editor_Trigger_Types\\death_trigger.xml",
          "Resources\\Meshes\\Editor_Trigger_Types\\magnet_trigger.xml"})
        ExpectMesh(mesh);
}

TEST(EditorContent, EveryPaletteEntryHasItsFiles)
{
    const struct
    {
        const char* file;
        tePaletteFile kind;
    } files[] = {{"EditorFiles/StaticObjects.tup", tePaletteFile::Static},
                 {"EditorFiles/PhysicsObjects.tup", tePaletteFile::Physics},
                 {"EditorFiles/ShatteredObjects.tup", tePaletteFile::Shatter}};
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.file);
        const auto entries = teParsePaletteText(Slurp(Source(file.file)), file.kind, L"palette");
        ASSERT_FALSE(entries.empty()) << "every palette file offers at least one prop";
        for (const auto& entry : entries)
        {
            // Static and physics entries name a prop without its extension, so the description and
            // the outline are both built from that name. A shatter entry names a list of pieces
            // instead.
            if (file.kind != tePaletteFile::Shatter)
            {
                ExpectMesh(entry.second.Name + ".xml");
                EXPECT_TRUE(std::filesystem::exists(Source(entry.second.Name + ".csd"))) << entry.second.Name;
                continue;
            }
            // The shatter list is read by its name as the palette gives it, relative to the
            // working directory, so the source root is made current for the call.
            const std::filesystem::path previous = std::filesystem::current_path();
            std::filesystem::current_path(TE_SOURCE_DIR);
            std::vector<std::pair<std::string, std::string>> pieces;
            const bool read = teReadShatterList(std::wstring(entry.second.Name.begin(), entry.second.Name.end()), pieces);
            // Restored before the assertions: a failing ASSERT returns from the test and would
            // leave later tests in the wrong directory.
            std::filesystem::current_path(previous);
            ASSERT_TRUE(read) << entry.second.Name;
            ASSERT_FALSE(pieces.empty());
            // Each piece pairs a mesh description, followed down to its texture, with a second
            // file that only has to exist.
            for (const auto& piece : pieces)
            {
                ExpectMesh(piece.first);
                EXPECT_TRUE(std::filesystem::exists(Source(piece.second))) << piece.second;
            }
        }
    }
}
