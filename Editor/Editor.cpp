#include "Editor/Editor.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "Editor/OldFactory.h"
#include "Editor/Palettes.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Scene/World.h"
#include "Platform/Win32/Path.h"

namespace
{
/// More records than this in one file is taken for a damaged count.
constexpr int kMostRecords = 100000;
}

teEditor& teEditor::Get()
{
    static teEditor editor;
    return editor;
}

void teEditor::UpdatePanel(float)
{
}

void teEditor::DrawPanel()
{
}

void teEditor::Shutdown(bool)
{
    m_panelVisible = false;
}

bool teEditor::SaveLevel(const std::wstring& path)
{
    m_currentPath = path;
    const std::string resolved = WinResolveConfinedPath(path);
    if (resolved.empty())
    {
        WindowManager::ConsolePrint(L"{f=12;}Error:{end} editor file <{f=10;}%s{end}> is outside the game folder",
                                    path.c_str());
        return false;
    }
    // Written beside the file first, so a failed save leaves the old file whole.
    const std::string temporary = resolved + ".saving";
    FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file)
    {
        WindowManager::ConsolePrint(L"{f=12;}Error:{end} editor file <{f=10;}%s{end}> cannot be written",
                                    path.c_str());
        return false;
    }
    bool written = std::fprintf(file, "LEDSAVE\n%d\n", static_cast<int>(m_placed.size())) > 0;
    for (const teEditorRecord& r : m_placed)
        written = written && std::fprintf(file, "<%f,%f,%f,%d,%f,%f,%f,%f,%f,%f,%f,%d>\n", r.x, r.y, r.z, r.kind,
                                          r.p1, r.p2, r.p3, r.p4, r.p5, r.p6, r.p7, r.subKind) > 0;
    written = (std::fclose(file) == 0) && written;
    std::error_code error;
    if (written)
        std::filesystem::rename(temporary, resolved, error);
    if (!written || error)
    {
        std::filesystem::remove(temporary, error);
        WindowManager::ConsolePrint(L"{f=12;}Error:{end} editor file <{f=10;}%s{end}> could not be written whole",
                                    path.c_str());
        return false;
    }
    return true;
}

bool teEditor::LoadLevel(const std::wstring& path)
{
    if (!ArePalettesLoaded())
    {
        LoadStaticPalette();
        LoadPhysicsPalette();
        LoadShatterPalette();
    }
    m_currentPath = path;
    // The file is opened before anything is removed: a file that cannot be read changes nothing.
    const std::string resolved = WinResolveConfinedPath(path);
    FILE* file = resolved.empty() ? nullptr : std::fopen(resolved.c_str(), "r");
    if (!file)
    {
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} editor file <{f=10;}%s{end}> cannot be read", path.c_str());
        return false;
    }
    RemovePlacedEntities();
    ClearRecords();
    SetLoadingFlag();
    int count = 0;
    if (std::fscanf(file, "LEDSAVE %d ", &count) == 1)
    {
        if (count > kMostRecords)
            count = kMostRecords;
        for (int i = 0; i < count; ++i)
        {
            float v[10] = {};
            int kind = 0;
            int subKind = 0;
            if (std::fscanf(file, " <%f,%f,%f,%d,%f,%f,%f,%f,%f,%f,%f,%d>", &v[0], &v[1], &v[2], &kind, &v[3], &v[4],
                            &v[5], &v[6], &v[7], &v[8], &v[9], &subKind) != 12)
            {
                // A short file or a damaged line ends the reading; nothing is placed twice.
                WindowManager::ConsolePrint(L"{f=14;}Warning:{end} editor file <{f=10;}%s{end}>: record %d of %d "
                                            L"cannot be read; the rest is left out",
                                            path.c_str(), i + 1, count);
                break;
            }
            m_selectedEmitter = static_cast<int>(std::trunc(v[6]));
            PlaceRecord(v[0], v[1], v[2], kind, v[3], v[4], v[5], v[6], v[7], v[8], v[9], subKind);
        }
    }
    std::fclose(file);
    ClearLoadingFlag();
    return true;
}

void teEditor::ClearRecords()
{
    m_history.clear();
    m_placed.clear();
}

void teEditor::RemovePlacedEntities()
{
    teWorld* world = teWorld::GetActive();
    if (!world)
        return;
    for (const teEditorRecord& record : m_placed)
        if (record.entityId >= 0)
            world->RemoveEntity(record.entityId);
}

void teEditor::PlaceRecord(float x, float y, float z, int kind, float p1, float p2, float p3, float p4, float p5,
                           float p6, float p7, int subKind)
{
    teEditorRecord record;
    record.entityId = CreateObjectOfKind(kind, &x, &y, &z, &p1, &p2, &p3, &p4, &p5, &p6, &p7, &subKind);
    record.x = x;
    record.y = y;
    record.z = z;
    record.kind = kind;
    record.p1 = p1;
    record.p2 = p2;
    record.p3 = p3;
    record.p4 = p4;
    record.p5 = p5;
    record.p6 = p6;
    record.p7 = p7;
    record.subKind = subKind;
    m_history.push_back(record);
    m_placed.push_back(record);
}
