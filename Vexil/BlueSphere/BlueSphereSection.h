// One quadrant of the sphere-grid bonus level: 16 x 16 cells of 5 units, filled from a numbered
// section of "Resources\Levels\Special\levels_data.txt".
//
// The section file is plain text read line by line (CR LF or LF). A section starts at the line
// "Section <n>" (the whole line: "Section 3" is not "Section 30" nor "Section 3 "), followed by
// "B=<blue count>", "O=<ring count>" and 16 grid rows, top row first. In a row the cell of column
// j is the character at position 2 j ("*" bumper, "@" yellow, "B" blue, "O" ring, "X" red;
// anything else is empty); the characters between are ignored. Short rows, missing rows (the file
// ends inside the grid) and empty lines leave their cells empty. The file is reopened and scanned
// from the top for every load.
//
// The section owns the list of its sphere entities; the world owns the entities themselves.
// Clear takes the spheres' bodies out of the physics world at once (the entities follow at the
// world's next update), so a sphere that is going cannot be touched any more.
#pragma once

#include <cstdio>
#include <vector>

class BlueSphereLevel;
class Entity;
class Sphere;
class teMesh;

/// The section file.
extern const wchar_t* const vxSphereSectionFile;

/// What the file says about one section.
struct vxSphereSectionData
{
    bool found = false;  ///< the header was there
    bool hasBlue = false; ///< a "B=" line was read
    bool hasRings = false;
    int blueCount = 0;
    int ringCount = 0;
    char grid[16][16] = {}; ///< cell characters, rows top first; 0 where nothing was read
};

/// Scans the open file from where it stands for the section's header and reads it. Lines are
/// read at most 254 characters at a time (a longer line goes on as the next one); a trailing
/// CR before the line end is dropped.
vxSphereSectionData vxReadSphereSection(FILE* file, int sectionNumber);

/// The cell's position in the physics plane for the quadrant (0 to 3), column j and row i.
void vxSphereCellPosition(int quadrant, int column, int row, float& x, float& y);

class BlueSphereSection
{
public:
    /// No level, section -1, counts 0; the quadrant's background (y scale flipped) is made and
    /// added to the active world.
    BlueSphereSection();

    /// Places the background at the quadrant's offset and fills the quadrant from the file's
    /// section n (see the banner). A file that cannot be opened is reported through the
    /// assertion box and leaves the quadrant empty; a missing section leaves it empty with the
    /// counts as they were.
    void Load(int sectionNumber, int quadrant);
    /// The sphere of the cell character at the cell, or nothing.
    void PlaceCell(char cell, int column, int row);
    /// Removes every sphere of the list from the world (their bodies at once) and empties it.
    void Clear();
    /// Clear, then the spheres and counts of the loaded section again.
    void Rebuild();
    /// Takes the first sphere with the id out of the list (order kept); the world keeps it.
    void RemoveSphere(int entityId);

    Sphere* AddBlueSphere(float x, float y);
    Sphere* AddRedSphere(float x, float y);
    Sphere* AddYellowSphere(float x, float y);
    Sphere* AddBumperSphere(float x, float y);
    Sphere* AddRingSphere(float x, float y);

    /// A blue sphere of this quadrant was collected.
    void CountBlueCollected() { --m_blueLeft; }
    /// True when the level's ball is in the air (it passes over the items then).
    bool IsBallAirborne() const;
    /// A spring throws the level's ball up at the speed.
    void SpringBall(float speed);
    /// A bumper flips the level's ball's direction of travel.
    void ReverseBall();

    void SetLevel(BlueSphereLevel* level) { m_level = level; }
    BlueSphereLevel* GetLevel() const { return m_level; }
    teMesh* GetBackground() const { return m_background; }
    int GetSectionNumber() const { return m_sectionNumber; }
    int GetBlueCount() const { return m_blueCount; }
    int GetRingCount() const { return m_ringCount; }
    int GetBlueLeft() const { return m_blueLeft; }
    int GetRingsLeft() const { return m_ringsLeft; }
    int GetQuadrant() const { return m_quadrant; }
    const std::vector<Entity*>& GetSpheres() const { return m_spheres; }
    char GetCell(int column, int row) const { return m_grid[row][column]; }

private:
    Sphere* Add(Sphere* sphere, float x, float y);

    BlueSphereLevel* m_level = nullptr;
    teMesh* m_background = nullptr; ///< owned by the world
    int m_sectionNumber = -1;
    int m_blueCount = 0;
    int m_ringCount = 0;
    int m_blueLeft = 0;
    int m_ringsLeft = 0;
    int m_quadrant = 0;
    std::vector<Entity*> m_spheres; ///< borrowed from the world, in creation order
    char m_grid[16][16] = {};
};
