#include "Vexil/BlueSphere/BlueSphereSection.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Engine/Core/AssertDialog.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/World.h"
#include "Platform/Win32/Path.h"
#include "Vexil/BlueSphere/BlueSphereLevel.h"
#include "Vexil/BlueSphere/Sphere.h"
#include "Vexil/Entities/ObjectKit.h"

const wchar_t* const vxSphereSectionFile = L"Resources\\Levels\\Special\\levels_data.txt";

namespace
{

constexpr int GridSize = 16;
constexpr float CellSize = 5.f;
/// One read takes at most this many characters (the rest of a longer line is the next read).
constexpr int LineChunk = 254;

/// Where each quadrant's background stands (x, z).
const float BackgroundOffset[4][2] = {{37.5f, -37.5f}, {37.5f, 42.5f}, {-42.5f, -37.5f}, {-42.5f, 42.5f}};

/// The next line (at most LineChunk characters) with its line end as "\n" (a CR before it
/// dropped); false at the end of the file.
bool ReadLine(FILE* file, std::string& line)
{
    char buffer[LineChunk + 1];
    if (!std::fgets(buffer, sizeof buffer, file))
        return false;
    line.assign(buffer);
    const size_t size = line.size();
    if (size >= 2 && line[size - 2] == '\r' && line[size - 1] == '\n')
        line.erase(size - 2, 1);
    return true;
}

/// "<key>=<integer>" (decimal, or octal and hex as %i reads them) read into value; false (value
/// kept) when the line is not of that form, and with a console line when the count is not one a
/// section can hold (0 to its 256 cells).
bool ReadCount(const std::string& line, char key, int& value)
{
    if (line.size() < 3 || line[0] != key || line[1] != '=')
        return false;
    const char* digits = line.c_str() + 2;
    char* end = nullptr;
    errno = 0;
    const long long read = std::strtoll(digits, &end, 0);
    if (end == digits)
        return false;
    if (errno == ERANGE || read < 0 || read > GridSize * GridSize)
    {
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} <{f=10;}%s{end}>: %c=%S is not a count from 0 to %d; "
                                    L"the count keeps its default",
                                    vxSphereSectionFile, key, std::string(digits, static_cast<const char*>(end)).c_str(), GridSize * GridSize);
        return false;
    }
    value = static_cast<int>(read);
    return true;
}

} // namespace

vxSphereSectionData vxReadSphereSection(FILE* file, int sectionNumber)
{
    vxSphereSectionData data;
    if (!file)
        return data;
    const std::string header = "Section " + std::to_string(sectionNumber) + "\n";
    std::string line;
    while (ReadLine(file, line))
    {
        if (line == header)
        {
            data.found = true;
            break;
        }
    }
    if (!data.found)
        return data;
    if (ReadLine(file, line))
        data.hasBlue = ReadCount(line, 'B', data.blueCount);
    if (ReadLine(file, line))
        data.hasRings = ReadCount(line, 'O', data.ringCount);
    for (int row = 0; row < GridSize; ++row)
    {
        // A file that ends inside the grid leaves the rows that are missing empty.
        if (!ReadLine(file, line))
            break;
        if (line.empty() || line[0] == '\n')
            continue;
        for (int column = 0; column < GridSize; ++column)
        {
            const size_t at = static_cast<size_t>(2 * column);
            // Cells past the end of a short row stay empty.
            if (at >= line.size() || line[at] == '\n')
                break;
            data.grid[row][column] = line[at];
        }
    }
    return data;
}

void vxSphereCellPosition(int quadrant, int column, int row, float& x, float& y)
{
    const bool left = quadrant == 2 || quadrant == 3;
    const bool below = quadrant == 1 || quadrant == 3;
    x = left ? -CellSize * static_cast<float>(column + 1) : CellSize * static_cast<float>(column);
    y = below ? -CellSize * static_cast<float>(16 - row) : CellSize * static_cast<float>(15 - row);
}

BlueSphereSection::BlueSphereSection()
{
    m_background = vxLoadMesh(L"Resources\\Levels\\Special\\quadrant_back.xml");
    if (!m_background)
        return;
    m_background->SetScaleY(-1.f, false);
    if (teWorld* world = teWorld::GetActive())
        world->AddEntity(m_background, ET_GENERAL);
}

void BlueSphereSection::Load(int sectionNumber, int quadrant)
{
    m_quadrant = quadrant & 3;
    // Placed at the quadrant's offset from where it was made, however often the quadrant loads.
    if (m_background)
    {
        m_background->SetPositionX(BackgroundOffset[m_quadrant][0], true);
        m_background->SetPositionZ(BackgroundOffset[m_quadrant][1], true);
    }

    FILE* file = _wfopen(vxSphereSectionFile, L"rb");
    teAssertSite(__FILE__, __LINE__, "BlueSphereSection::Load", file != nullptr, "file",
                 "Blue sphere sections could not be loaded");
    if (!file)
        return;

    std::memset(m_grid, 0, sizeof m_grid);
    m_sectionNumber = sectionNumber;
    const vxSphereSectionData data = vxReadSphereSection(file, sectionNumber);
    std::fclose(file);
    if (!data.found)
        return;
    if (data.hasBlue)
        m_blueCount = data.blueCount;
    m_blueLeft = m_blueCount;
    if (data.hasRings)
        m_ringCount = data.ringCount;
    m_ringsLeft = m_ringCount;
    std::memcpy(m_grid, data.grid, sizeof m_grid);
    for (int row = 0; row < GridSize; ++row)
        for (int column = 0; column < GridSize; ++column)
            PlaceCell(m_grid[row][column], column, row);
}

void BlueSphereSection::PlaceCell(char cell, int column, int row)
{
    float x = 0.f;
    float y = 0.f;
    vxSphereCellPosition(m_quadrant, column, row, x, y);
    switch (cell)
    {
    case '*':
        AddBumperSphere(x, y);
        break;
    case '@':
        AddYellowSphere(x, y);
        break;
    case 'B':
        AddBlueSphere(x, y);
        break;
    case 'O':
        AddRingSphere(x, y);
        break;
    case 'X':
        AddRedSphere(x, y);
        break;
    default:
        break;
    }
}

void BlueSphereSection::Clear()
{
    teWorld* world = teWorld::GetActive();
    for (Entity* sphere : m_spheres)
    {
        // The body goes now: a sphere on its way out must not be touched in the meantime.
        sphere->DeleteComponentsOfType(CT_PHYSICS);
        if (world)
            world->RemoveEntity(static_cast<int>(sphere->GetId()));
    }
    m_spheres.clear();
}

void BlueSphereSection::Rebuild()
{
    if (m_sectionNumber < 0)
        return;
    Clear();
    for (int row = 0; row < GridSize; ++row)
        for (int column = 0; column < GridSize; ++column)
            PlaceCell(m_grid[row][column], column, row);
    m_blueLeft = m_blueCount;
    m_ringsLeft = m_ringCount;
}

void BlueSphereSection::RemoveSphere(int entityId)
{
    for (auto it = m_spheres.begin(); it != m_spheres.end(); ++it)
    {
        if (static_cast<int>((*it)->GetId()) == entityId)
        {
            m_spheres.erase(it);
            return;
        }
    }
}

Sphere* BlueSphereSection::Add(Sphere* sphere, float x, float y)
{
    sphere->Place(x, y);
    sphere->Load(this);
    sphere->Place(x, y);
    if (teWorld* world = teWorld::GetActive())
        world->AddEntity(sphere, ET_GENERAL);
    m_spheres.push_back(sphere);
    return sphere;
}

Sphere* BlueSphereSection::AddBlueSphere(float x, float y) { return Add(new BlueSphere(), x, y); }
Sphere* BlueSphereSection::AddRedSphere(float x, float y) { return Add(new RedSphere(), x, y); }
Sphere* BlueSphereSection::AddYellowSphere(float x, float y) { return Add(new YellowSphere(), x, y); }
Sphere* BlueSphereSection::AddBumperSphere(float x, float y) { return Add(new BumperSphere(), x, y); }
Sphere* BlueSphereSection::AddRingSphere(float x, float y) { return Add(new RingSphere(), x, y); }

bool BlueSphereSection::IsBallAirborne() const
{
    return m_level && m_level->IsBallAirborne();
}

void BlueSphereSection::SpringBall(float speed)
{
    if (m_level)
        m_level->SpringBall(speed);
}

void BlueSphereSection::ReverseBall()
{
    if (m_level)
        m_level->ReverseBall();
}
