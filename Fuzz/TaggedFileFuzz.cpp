// libFuzzer target for the tagged text file reader: the input is taken as a file's content and
// read the ways the loaders read (group searches, every value kind, the entity loader's
// EndWrite/BeginWrite step), appended to, and fed to the value encoders and the polyline text
// reader. Any crash, sanitizer report or exception other than the format's own texts is a find.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Core/FileIO.h"
#include "Engine/Scene/UseLine.h"

namespace
{

// Tried in this order, one FindGroup for each name, with a Rewind after each turn so that a search
// does not start where the last one stopped.
const char* const kGroups[] = {"A", "Entity", "Mesh", "Physics", "World", "B"};
const char* const kIds[] = {"X", "Y", "Name", "Position", "Scale", "Rect", "Bounds", "Key", "Flag", "Id"};

// Keeps the points in a plain vector, so DecodeStreams can count what ReadText delivered.
class Path : public teUseLine
{
public:
    std::vector<D3DXVECTOR3>& GetPoints() override { return m_points; }
    void AddPoint(const D3DXVECTOR3& point) override { m_points.push_back(point); }
};

std::string g_folder;

// Runs at exit, before g_folder is destroyed, because Folder registers it after that string was
// constructed. The error_code overload keeps a failed removal from throwing during shutdown.
void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
}

// The empty g_folder marks the first call, so the setup below happens once per process. The
// process id in the name keeps fuzzers running side by side from overwriting each other's input.
const std::string& Folder()
{
    if (g_folder.empty())
    {
        g_folder = (std::filesystem::temp_directory_path() /
                    ("te_fuzz_tagged_file_" + std::to_string(getpid())))
                       .string();
        std::filesystem::create_directories(g_folder);
        std::atexit(RemoveFolder);
        teConsoleMirrorToStdout(false);
    }
    return g_folder;
}

// Binary mode keeps the bytes exactly as given, which the comparison in ReadLikeTheLoaders depends
// on. The stream closes on return, so the content is on file before a reader opens it.
void WriteFile(const std::string& name, const uint8_t* data, size_t size)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Compares the characters, not the pointers: equal literals thrown from another source file may
// have another address.
bool IsFormatThrow(const char* text)
{
    for (const char* known : {"NO_FILE_NAME", "FILE_NOT_FOUND", "BAD_FILE", "BLANK_ID_PASSED", "BAD_ID_PASSED"})
        if (std::strcmp(text, known) == 0)
            return true;
    return false;
}

// A known format text ends just this one action; an unknown one aborts. Exceptions of other types
// are not caught here and so end the process.
template <typename Action>
void Guarded(Action action)
{
    try
    {
        action();
    }
    catch (const char* text)
    {
        if (!IsFormatThrow(text))
            std::abort();
    }
}

// Each read has its own Guarded, so a throw from one kind does not skip the kinds after it. The
// string is the one result checked: it must stay within teFileIOMaxString and hold no '<', whether
// or not the read threw.
void ReadEveryKind(teFileIO& file, const char* id)
{
    unsigned int u = 0;
    unsigned long ul = 0;
    int i = 0;
    bool b = false;
    float f = 0;
    std::string s;
    unsigned char c = 0;
    D3DXVECTOR2 v2;
    D3DXVECTOR3 v3;
    RECT r{};
    D3DXVECTOR2 corners[4];
    Guarded([&] { file.GetData(id, u); });
    Guarded([&] { file.GetData(id, ul); });
    Guarded([&] { file.GetData(id, i); });
    Guarded([&] { file.GetData(id, b); });
    Guarded([&] { file.GetData(id, f); });
    Guarded([&] { file.GetData(id, s); });
    if (s.size() > teFileIOMaxString || s.find('<') != std::string::npos)
        std::abort();
    Guarded([&] { file.GetData(id, c); });
    Guarded([&] { file.GetData(id, v2); });
    Guarded([&] { file.GetData(id, v3); });
    Guarded([&] { file.GetData(id, r); });
    Guarded([&] { file.GetData(id, corners); });
}

void ReadLikeTheLoaders(const std::string& name, const uint8_t* data, size_t size)
{
    teFileIO file;
    Guarded([&] { file.Open(name.c_str()); });
    const size_t idCount = sizeof kIds / sizeof kIds[0];
    // Four IDs are used per group, 24 in all, so the ten names come round at least twice and the
    // size shifts which group meets which. With size 7 the first group reads IDs 7, 8 and 9, then
    // 0 after the write step.
    size_t pick = size;
    for (const char* group : kGroups)
    {
        Guarded([&] { file.FindGroup(group); });
        // A few IDs per group keep a run quick; which ones varies with the input.
        for (int n = 0; n < 3; ++n)
            ReadEveryKind(file, kIds[pick++ % idCount]);
        // The entity loader's step: end a write that is not there, then read on at root level.
        file.EndWrite();
        file.BeginWrite();
        ReadEveryKind(file, kIds[pick++ % idCount]);
        file.Rewind();
    }
    file.Close();
    Guarded([&] { file.Open(name.c_str()); });
    Guarded([&] { file.FindGroup(kGroups[0]); });
    // Unlike the loop above, this searches for a second group with no Rewind after the first.
    Guarded([&] { file.FindGroup(kGroups[1]); });
    ReadEveryKind(file, kIds[0]);

    // A read never changes the file.
    std::ifstream in(name, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Sizes are compared first, so memcmp stays inside both buffers.
    if (after.size() != size || std::memcmp(after.data(), data, size) != 0)
        std::abort();
}

// Changes the file, so it must run after ReadLikeTheLoaders has compared it with the input. The
// inner scope destroys the writer before the file is read back.
void Append(const std::string& name)
{
    {
        teFileIO file;
        Guarded([&] {
            file.SetFileName(name.c_str());
            file.BeginWrite();
            file.BeginGroup("Appended");
            file.AddData("Value", 42);
            file.EndWrite();
        });
    }
    std::ifstream in(name, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // No call closes the group, so EndWrite has to write both its closing tag and the root's.
    const std::string tail = "\t<Appended>\r\n\t\t<Value>42</Value>\r\n\t</Appended>\r\n</VivoVuruzoSave>\r\n";
    if (after.size() < tail.size() || after.compare(after.size() - tail.size(), tail.size(), tail) != 0)
        std::abort();
    if (after.compare(0, 16, "<VivoVuruzoSave>") != 0 && after.find("<VivoVuruzoSave>") == std::string::npos)
        std::abort();
}

// The four stream readers share one stream, so each starts where the one before it stopped, not at
// the start of the input.
void DecodeStreams(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    D3DXVECTOR2 v2;
    D3DXVECTOR3 v3;
    RECT r{};
    float f = 0;
    teReadVector2(in, v2);
    teReadVector3(in, v3);
    teReadRect(in, r);
    teReadFloat(in, f);

    // fmemopen takes a writable buffer, hence the copy; it may refuse an empty one, and then the
    // polyline read is skipped.
    std::string copy = text;
    FILE* file = fmemopen(copy.data(), copy.size(), "r");
    if (file)
    {
        Path path;
        path.ReadText(file);
        if (path.GetPoints().size() > static_cast<size_t>(teUseLineMaxPoints))
            std::abort();
        std::fclose(file);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string name = Folder() + "/input.xml";
    WriteFile(name, data, size);
    teConsoleCapture(true);
    ReadLikeTheLoaders(name, data, size);
    Append(name);
    DecodeStreams(data, size);
    teConsoleTakeCaptured();
    teConsoleCapture(false);
    return 0;
}
