// The content of the road of a new game: every mesh description names a mesh that loads and has
// its own picture, the pictures decode (the sky as a cube), the level save files hold only
// complete records of known kinds, and each level can be played from the player's start to its
// win box with the player's real speed and jump on the real physics, along the scripted route.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Platform/D3DX9/Image.h"
#include "Platform/D3DX9/XFile.h"
#include "Tests/Support/RoadRoute.h"

namespace
{

std::string Root() { return std::string(TE_SOURCE_DIR) + "/"; }

std::string ReadText(const std::string& relative)
{
    std::ifstream in(Root() + relative, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// The value of <id>...</id> in a tagged text file.
std::string TagValue(const std::string& text, const std::string& id)
{
    const size_t open = text.find("<" + id + ">");
    if (open == std::string::npos)
        return "<missing>";
    const size_t start = open + id.size() + 2;
    return text.substr(start, text.find('<', start) - start);
}

std::string Native(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

TEST(LevelContent, MeshDescriptionsNameMeshesWithTheirOwnPictures)
{
    const char* const descriptions[] = {
        "Resources/Levels/introLevel/floorPiece.xml",       "Resources/Levels/DARKNESS/ruin_01.xml",
        "Resources/Levels/DARKNESS/block.xml",              "Resources/Levels/zizizid/pyramid_1.xml",
        "Resources/Levels/zizizid/pyramid_2.xml",           "Resources/Levels/zizizid/pyramid_3.xml",
        "Resources/Levels/zizizid/pyramid_4.xml",           "Resources/Levels/zizizid/temple_prop.xml",
        "Resources/Levels/zizizid/temple_prop_5.xml",       "Resources/Levels/zizizid/health.xml",
        "Resources/Levels/zizizid/bulletTime.xml",          "Resources/Meshes/evil_soul/evil_soul_01.xml",
        "Resources/Levels/city/light_post.xml",             "Resources/Levels/city/boss_platform_building.xml",
        "Resources/Levels/city/boss_platform_floor.xml",    "Resources/Meshes/Buildings/building_02.xml",
        "Resources/Meshes/Buildings/building_03.xml",       "Resources/Meshes/Buildings/background.xml",
        "Resources/Levels/DARKNESS/ground.xml",             "Resources/Levels/city/street.xml",
        "Resources/Levels/city_2/street.xml",
    };
    for (const char* description : descriptions)
    {
        const std::string text = ReadText(description);
        ASSERT_NE(text.find("<teMesh>"), std::string::npos) << description;
        const std::string mesh = Native(TagValue(text, "directory") + "/" + TagValue(text, "filename"));
        D3DXMeshData data;
        std::string error;
        ASSERT_TRUE(D3DXReadXFile(Root() + mesh, &data, &error)) << description << ": " << error;
        EXPECT_GT(data.FaceCount(), 0u) << mesh;
        ASSERT_FALSE(data.materials.empty()) << mesh;
        for (const D3DXMeshMaterialData& material : data.materials)
        {
            // A picture of its own, so each kind of prop is told apart by its look.
            ASSERT_FALSE(material.textureFilename.empty()) << mesh;
            const std::string picture = Native(TagValue(text, "directory") + "/" + material.textureFilename);
            const std::string bytes = ReadText(picture);
            D3DXImage image;
            EXPECT_TRUE(D3DXDecodeImage(bytes.data(), bytes.size(), &image, &error)) << picture << ": " << error;
        }
    }
    D3DXMeshData orient;
    EXPECT_TRUE(D3DXReadXFile(Root() + "Resources/Meshes/Tools/Orient/orient.x", &orient, nullptr));
}

// The lights shade a surface by its normal, and the device draws a triangle only from the side
// it winds clockwise (Direct3D's default culling): a solid whose normals point inwards is black
// from every side a light can reach, and one wound the other way shows its far inner faces, whose
// normals look away from the camera, so no light reaches them either. In every mesh here each
// face must be drawn from the side its normal points to (double-sided faces have a twin for the
// other side), and in the convex ones every normal must point away from the solid's centre.
TEST(LevelContent, SolidMeshesFaceOutwardAndAreDrawnFromOutside)
{
    const struct
    {
        const char* mesh;
        bool convex;
    } solids[] = {
        {"Resources/Levels/DARKNESS/ground.x", true},       {"Resources/Levels/DARKNESS/block.x", true},
        {"Resources/Levels/city/street.x", true},           {"Resources/Levels/city/boss_platform_floor.x", true},
        {"Resources/Meshes/Buildings/building_02.x", true}, {"Resources/Levels/zizizid/pyramid_1.x", true},
        {"Resources/Levels/zizizid/floor.x", true},         {"Resources/Levels/zizizid/ground.x", true},
        {"Resources/Meshes/Test/crate.x", true},            {"Resources/Levels/zizizid/corridor.x", false},
        {"Resources/Levels/zizizid/floor_2.x", false},      {"Resources/Levels/zizizid/column.x", false},
        {"Resources/Levels/city/light_post.x", false},
    };
    for (const auto& solid : solids)
    {
        SCOPED_TRACE(solid.mesh);
        D3DXMeshData data;
        std::string error;
        ASSERT_TRUE(D3DXReadXFile(Root() + solid.mesh, &data, &error)) << error;
        ASSERT_FALSE(data.vertices.empty());
        float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
        for (const D3DXMeshVertex& v : data.vertices)
        {
            const float p[3] = {v.x, v.y, v.z};
            for (int k = 0; k < 3; ++k)
            {
                low[k] = std::min(low[k], p[k]);
                high[k] = std::max(high[k], p[k]);
            }
        }
        int inward = 0, seenFromOutside = 0;
        for (size_t f = 0; f + 2 < data.indices.size(); f += 3)
        {
            const D3DXMeshVertex& a = data.vertices[data.indices[f]];
            const D3DXMeshVertex& b = data.vertices[data.indices[f + 1]];
            const D3DXMeshVertex& c = data.vertices[data.indices[f + 2]];
            const float centre[3] = {(a.x + b.x + c.x) / 3 - (low[0] + high[0]) / 2,
                                     (a.y + b.y + c.y) / 3 - (low[1] + high[1]) / 2,
                                     (a.z + b.z + c.z) / 3 - (low[2] + high[2]) / 2};
            const float n[3] = {a.nx + b.nx + c.nx, a.ny + b.ny + c.ny, a.nz + b.nz + c.nz};
            inward += n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2] <= 0 ? 1 : 0;
            // Clockwise seen from where the normal points, in the left-handed frame of the scene.
            const float e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
            const float cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                    e1[0] * e2[1] - e1[1] * e2[0]};
            seenFromOutside += cross[0] * n[0] + cross[1] * n[1] + cross[2] * n[2] > 0 ? 1 : 0;
        }
        if (solid.convex)
        {
            EXPECT_EQ(inward, 0) << "faces whose normal points into the solid";
        }
        EXPECT_GE(2 * seenFromOutside, static_cast<int>(data.FaceCount())) << "faces drawn only from inside";
    }
}

TEST(LevelContent, PicturesDecodeAndAreNotFlat)
{
    std::vector<std::string> pictures = {"Resources/Textures/Titles/controls.png",
                                         "Resources/Textures/Titles/TheCity.png",
                                         "Resources/Textures/Titles/Darkness.png",
                                         "Resources/Textures/Titles/Inferno.png",
                                         "Resources/Skyboxes/Nightsky_1/nightsky.dds"};
    for (const char* page : {"president", "director", "producer", "gdes", "leadp", "programmers", "gprogrammer",
                             "pprogrammer", "tprogrammer", "composer", "artists", "lostmem", "credits_01",
                             "credits_02", "credits_03", "credits_04", "credits_05"})
        pictures.push_back(std::string("Resources/Textures/Credits/CreditsGold/") + page + ".png");
    for (const std::string& picture : pictures)
    {
        const std::string bytes = ReadText(picture);
        D3DXImage image;
        std::string error;
        ASSERT_TRUE(D3DXDecodeImage(bytes.data(), bytes.size(), &image, &error)) << picture << ": " << error;
        const std::vector<uint8_t>& px = image.faces[0][0].data;
        bool varied = false;
        for (size_t i = 4; i < px.size() && !varied; i += 4)
            varied = std::memcmp(&px[i], &px[0], 4) != 0;
        EXPECT_TRUE(varied) << picture << " is one flat colour";
        if (picture.find(".dds") != std::string::npos)
        {
            EXPECT_EQ(image.kind, D3DXImageKind::Cube);
        }
    }
    for (const char* track : {"Resources/Sound/Music/Perfect.ogg", "Resources/Sound/Music/CastleLoop.ogg",
                              "Resources/Sound/Music/SomethingDifferent.ogg"})
        EXPECT_EQ(ReadText(track).substr(0, 4), "OggS") << track;
}

// The tutorial's checklist rows and the message triggers' board hold this picture while they have
// nothing to show; anything it covered would stand over the level as a blank card.
TEST(LevelContent, TheBoardsTransparentPictureCoversNothing)
{
    const std::string bytes = ReadText("Resources/Textures/Brannok/alpha.png");
    D3DXImage image;
    std::string error;
    ASSERT_TRUE(D3DXDecodeImage(bytes.data(), bytes.size(), &image, &error)) << error;
    const std::vector<uint8_t>& px = image.faces[0][0].data;
    ASSERT_FALSE(px.empty());
    size_t covered = 0;
    for (size_t i = 3; i < px.size(); i += 4)
        covered += px[i] != 0 ? 1 : 0;
    EXPECT_EQ(covered, 0u);
}

TEST(LevelContent, MapNamesSixDataScriptsThatExist)
{
    const std::string map = ReadText("Resources/Levels/zizizid/zizizid.xml");
    ASSERT_NE(map.find("<World>"), std::string::npos);
    for (const char* id : {"LightsData", "StaticObjects", "DynamicObjects", "TriggerData", "LevelScripts", "PhysicsData"})
    {
        const std::string script = TagValue(map, id);
        EXPECT_FALSE(ReadText("Resources/Levels/zizizid/" + script).empty()) << id << " " << script;
    }
}

// --- Level save files and their routes.

struct Record
{
    float pos[3], scale[3], rot[3];
    int rect[4];
    float extraOne[3], extraTwo[3], val;
    int kind, type;
    unsigned id;
    int rePlace;
};

/// Every line after "LEDSAVE" must be one complete record followed by an empty marker part.
std::vector<Record> ReadLevel(const std::string& relative)
{
    std::istringstream in(ReadText(relative));
    std::string line;
    std::vector<Record> records;
    EXPECT_TRUE(std::getline(in, line) && line == "LEDSAVE") << relative;
    while (std::getline(in, line))
    {
        Record r{};
        int used = 0;
        const int n = std::sscanf(
            line.c_str(),
            "<Pos%f,%f,%f,Scale%f,%f,%f,Rot%f,%f,%f,RECT%d,%d,%d,%d,ExtraOne%f,%f,%f,ExtraTwo%f,%f,%f,Val%f,"
            "TypeToPlace%d,Type%d,ID%u,rePlace%d><Lines0>%n",
            &r.pos[0], &r.pos[1], &r.pos[2], &r.scale[0], &r.scale[1], &r.scale[2], &r.rot[0], &r.rot[1], &r.rot[2],
            &r.rect[3], &r.rect[0], &r.rect[2], &r.rect[1], &r.extraOne[0], &r.extraOne[1], &r.extraOne[2],
            &r.extraTwo[0], &r.extraTwo[1], &r.extraTwo[2], &r.val, &r.kind, &r.type, &r.id, &r.rePlace, &used);
        EXPECT_EQ(n, 24) << relative << ": " << line;
        EXPECT_EQ(size_t(used), line.size()) << relative << ": " << line;
        records.push_back(r);
    }
    return records;
}

/// The outline of a palette entry: the file's points, the last line first.
std::vector<D3DXVECTOR2> ReadOutline(const std::string& relative)
{
    std::istringstream in(ReadText(relative));
    std::vector<D3DXVECTOR2> points;
    float x, y, z;
    while (in >> x >> y >> z)
        points.insert(points.begin(), D3DXVECTOR2(x, y));
    return points;
}

/// The static palette's names in order ("Mesh = " lines of EditorFiles\StaticObjects.tup).
std::vector<std::string> StaticPalette()
{
    std::istringstream in(ReadText("EditorFiles/StaticObjects.tup"));
    std::string line;
    std::vector<std::string> names;
    while (std::getline(in, line))
        if (line.rfind("Mesh = ", 0) == 0)
            names.push_back(Native(line.substr(7)));
    return names;
}

TEST(LevelContent, LevelFilesHoldCompleteRecordsOfKnownKinds)
{
    const size_t palette = StaticPalette().size();
    ASSERT_GT(palette, 0u);
    for (const char* level : {"Resources/Levels/DARKNESS/data/v35", "citylevel4"})
    {
        const std::vector<Record> records = ReadLevel(level);
        int enemies = 0, pickups = 0, steps = 0;
        for (const Record& r : records)
        {
            EXPECT_TRUE(r.kind == 0 || r.kind == 2 || r.kind == 4 || r.kind == 6 || r.kind == 10) << level << " kind " << r.kind;
            if (r.kind == 6)
            {
                EXPECT_LT(size_t(r.type), palette) << level;
                ++steps;
            }
            enemies += r.kind == 10;
            pickups += r.kind == 0;
        }
        // A first level of a platform game: things to jump, to collect and to fight.
        EXPECT_GE(steps, 2) << level;
        EXPECT_GE(pickups, 4) << level;
        EXPECT_GE(enemies, 1) << level;
    }
}

/// The player as a ball on the level's geometry, driven as the gameplay controller drives it:
/// D held moves right (x momentum += mass x acceleration x dt, clamped at the maximum speed),
/// Space at the route's times jumps (vertical velocity + impulse) when the ball touches ground.
struct RouteRun
{
    float gravity, acceleration, maxSpeed, jump, startVx;
    D3DXVECTOR2 winCentre, winHalf;
    std::vector<float> jumps;
};

struct RouteResult
{
    bool won = false;
    float time = 0, x = 0, y = 0;
};

RouteResult PlayRoute(const RouteRun& run, const std::vector<Record>& records,
                      const std::vector<std::pair<std::vector<D3DXVECTOR2>, D3DXVECTOR2>>& extraStatics)
{
    tePhysicsWorld world(5000, 5000, 100);
    world.gravity = D3DXVECTOR2(0, -run.gravity);
    world.drag = 0.00015f;
    world.CreateBoxBody(D3DXVECTOR2(-2500, -20), D3DXVECTOR2(2500, 2), 0.5f, 0.6f, 0.f, 31);
    auto addStatic = [&](const std::vector<D3DXVECTOR2>& outline, D3DXVECTOR2 at, D3DXVECTOR2 scale, float angle,
                         float friction, float restitution) {
        teShapePolygon* polygon = new teShapePolygon();
        for (const D3DXVECTOR2& p : outline)
            polygon->AddVertex(p);
        polygon->SetScale(scale.x, scale.y);
        teRigidBody* body = world.CreateBody();
        body->SetShape(polygon);
        body->SetPosition(at);
        body->state[TE_STATE_ANGLE] = angle;
        body->density = 0;
        body->friction = friction;
        body->restitution = restitution;
        body->CollisionID = 31;
        world.AddBody(body);
    };
    const std::vector<std::string> palette = StaticPalette();
    // Palette objects without an outline are only seen: no body.
    for (const Record& r : records)
        if (r.kind == 6 && size_t(r.type) < palette.size())
            if (const std::vector<D3DXVECTOR2> outline = ReadOutline(palette[size_t(r.type)] + ".csd"); !outline.empty())
                addStatic(outline, D3DXVECTOR2(r.pos[0], r.pos[1]), D3DXVECTOR2(r.scale[0], r.scale[1]), r.rot[2],
                          0.6f, 0.1f);
    for (const auto& extra : extraStatics)
        addStatic(extra.first, extra.second, D3DXVECTOR2(1, 1), 0, 0.8f, 0.2f);

    teRigidBody* ball = world.CreateBody();
    teShapeSphere* circle = new teShapeSphere();
    circle->radius = circle->baseRadius = 1.f;
    ball->SetShape(circle);
    ball->density = 50.f; // as Resources\Entities\player.xml
    ball->friction = 8.f;
    ball->restitution = 0.2f;
    ball->CollisionID = 0;
    ball->CollisionFlags = 1u << 31;
    ball->SetPosition(D3DXVECTOR2(-2490, 10));
    world.AddBody(ball);
    ball->state[TE_STATE_PX] = ball->mass * run.startVx;
    ball->state[TE_STATE_PY] = ball->mass * -10.f;

    const float dt = 1.f / 60.f;
    size_t nextJump = 0;
    bool airborne = true;
    RouteResult result;
    for (float t = 0; t < road::kLevelTimeLimit; t += dt)
    {
        if (ball->contactCount > 0)
            airborne = false;
        // D held.
        ball->state[TE_STATE_PX] += ball->mass * run.acceleration * dt;
        if (ball->state[TE_STATE_PX] * ball->invMass > run.maxSpeed)
            ball->state[TE_STATE_PX] = ball->mass * run.maxSpeed;
        ball->asleep = false;
        if (nextJump < run.jumps.size() && t >= run.jumps[nextJump])
        {
            ++nextJump;
            if (!airborne)
            {
                ball->state[TE_STATE_PY] += ball->mass * run.jump;
                airborne = true;
            }
        }
        world.Update(dt);
        const D3DXVECTOR2 p = ball->GetPosition();
        result = {false, t, p.x, p.y};
        if (std::fabs(p.x - run.winCentre.x) < run.winHalf.x + 1.f && std::fabs(p.y - run.winCentre.y) < run.winHalf.y + 1.f)
        {
            result.won = true;
            return result;
        }
    }
    return result;
}

TEST(LevelContent, DarknessCanBeWonAlongTheScriptedRoute)
{
    // The light sphere: acceleration 25, speed 50, jump 15; the level's gravity 22.5.
    const RouteRun run{22.5f, 25.f, 50.f, 15.f, 0.f, {195, 80}, {100, 20}, road::DarknessJumps()};
    const RouteResult result = PlayRoute(run, ReadLevel("Resources/Levels/DARKNESS/data/v35"), {});
    EXPECT_TRUE(result.won) << "stopped at (" << result.x << ", " << result.y << ") after " << result.time << " s";
}

TEST(LevelContent, CityFinaleCanBeWonAlongTheScriptedRoute)
{
    // The finale sets acceleration 15 and speed 40, pushes the player to 40 and has gravity 20;
    // the boss platform stands at x 200 with its outline.
    const RouteRun run{20.f, 15.f, 40.f, 15.f, 40.f, {200, 415}, {20, 20}, road::CityJumps()};
    const std::vector<D3DXVECTOR2> platform = ReadOutline("Resources/Levels/city/boss_platform.csd");
    ASSERT_GE(platform.size(), 3u);
    ASSERT_LE(platform.size(), 16u);
    const RouteResult result = PlayRoute(run, ReadLevel("citylevel4"), {{platform, D3DXVECTOR2(200, 0)}});
    EXPECT_TRUE(result.won) << "stopped at (" << result.x << ", " << result.y << ") after " << result.time << " s";
}

} // namespace
