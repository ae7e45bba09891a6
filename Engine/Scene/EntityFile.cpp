// Entity persistence (Entity::Save / Load, the text-record hooks) and entity description files
// (Entity::LoadDescription, teLoadEntityFile).
#include "Engine/Scene/EntityFile.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Engine/Core/FileIO.h"
#include "Engine/Core/FilePath.h"
#include "Engine/Core/MathHelpers.h"
#include "Engine/Core/Strings.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/ModelComponent.h"
#include "Engine/Scene/ParticleSystemHolder.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"

namespace
{

/// The error a description file gets for a value the body cannot be built from; it is caught
/// like a missing value.
const char* const BadValue = "BAD_ID_PASSED";

/// A regular polygon needs 3 corners for an area and holds at most 16.
constexpr int MinPolygonSides = 3;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

/// The integer that starts at text: leading white space, an optional sign, the decimal digits as
/// far as they go, clamped to the 32-bit range; 0 when there is no number.
int32_t LeadingInteger(const char* text)
{
    while (*text && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    int64_t value = 0;
    while (std::isdigit(static_cast<unsigned char>(*text)))
    {
        value = value * 10 + (*text++ - '0');
        if (value > INT64_C(2147483648))
            value = INT64_C(2147483648);
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    return static_cast<int32_t>(value);
}

/// Positions the reader on the group, searching from the start of the file, so a group that an
/// earlier search ran past or that is missing never leaves the reader stuck at the end. Without
/// the group the reader stands at the start and the values are looked up through the file.
bool FindGroupFromStart(teFileIO& file, const char* group)
{
    file.Close();
    file.Rewind();
    return file.FindGroup(group);
}

/// Deletes a body that never reached its physics world (and the shape it holds).
void DeleteLooseBody(teRigidBody* body)
{
    delete body;
}

} // namespace

unsigned teParseCollisionFlags(const std::string& text)
{
    unsigned mask = 0;
    const char* at = text.c_str();
    while (*at)
    {
        mask |= 1u << (static_cast<uint32_t>(LeadingInteger(at)) & 31u);
        // On to the next blank: it starts the next number.
        do
            ++at;
        while (*at && !IsBlank(*at));
    }
    return mask;
}

// --- Saved entity state -------------------------------------------------------------------------

void Entity::Save(teFileIO& file)
{
    file.BeginGroup("Entity");
    file.AddData("ID", static_cast<unsigned>(m_id));
    file.AddData("UserType", static_cast<unsigned>(m_userType));
    file.AddData("Shown", m_shown);
    file.AddData("Scale", m_scale);
    file.AddData("Rotation", m_rotation);
    file.AddData("Position", m_position);
    file.AddData("ComponentNumber", static_cast<unsigned>(m_components.size()));
    for (const Component* component : m_components)
        file.AddData("Component", *component);
    // Close the group (and the root), then append again in front of the root's end: what
    // follows stands outside any group.
    file.EndWrite();
    file.BeginWrite();
    file.AddData("RGUID", static_cast<unsigned>(m_rguid));
    file.AddData("TypeID", static_cast<unsigned>(m_typeId));
    file.AddData("Picked", m_picked);
    file.AddData("Changed", m_changed);
    file.AddData("References", static_cast<unsigned>(GetRefCount()));
    file.AddData("DistanceToCamera", m_distanceToCamera);
}

namespace
{
/// Reads a saved number or vector; one that is not finite (a number past the float range reads
/// as infinite) leaves the entity's own value, with a console line naming the file and field.
template <class T>
void GetFiniteData(teFileIO& file, const char* id, T& value)
{
    T read = value;
    file.GetData(id, read);
    constexpr int count = static_cast<int>(sizeof(T) / sizeof(float)); // a float or a vector
    if (teIsBounded(reinterpret_cast<const float*>(&read), count, std::numeric_limits<float>::infinity()))
    {
        value = read;
        return;
    }
    WindowManager::ConsolePrint(L"{f=14;}Warning:{end} <{f=10;}%s{end}>: the saved %S is not finite; the entity "
                                L"keeps its own",
                                teStringToWString(file.GetFileName()).c_str(), id);
}
} // namespace

void Entity::Load(teFileIO& file)
{
    file.FindGroup("Entity");
    unsigned id = m_id;
    file.GetData("ID", id);
    unsigned userType = m_userType;
    file.GetData("UserType", userType);
    file.GetData("Shown", m_shown);
    GetFiniteData(file, "Scale", m_scale);
    GetFiniteData(file, "Rotation", m_rotation);
    GetFiniteData(file, "Position", m_position);
    unsigned componentCount = 0;
    file.GetData("ComponentNumber", componentCount);

    // On a file open for reading this writes nothing and only forgets the current group, so the
    // values after the group's end are found.
    file.EndWrite();
    file.BeginWrite();

    unsigned rguid = m_rguid;
    file.GetData("RGUID", rguid);
    unsigned typeId = static_cast<unsigned>(m_typeId);
    file.GetData("TypeID", typeId);
    file.GetData("Picked", m_picked);
    file.GetData("Changed", m_changed);
    // The saved count described holders of the saving program; this entity's holders are the
    // live ones, so the value is read (it must be present) and dropped.
    unsigned savedReferences = 0;
    file.GetData("References", savedReferences);
    GetFiniteData(file, "DistanceToCamera", m_distanceToCamera);

    RestoreId(id);
    m_userType = userType;
    m_rguid = rguid;
    m_typeId = static_cast<int32_t>(typeId);
}

void Entity::WriteText(FILE*) {}

void Entity::ReadText(FILE*) {}

void Entity::AddModel(Entity* child)
{
    teModelComponent* model = static_cast<teModelComponent*>(GetComponent(CT_MODEL));
    if (!model)
    {
        model = static_cast<teModelComponent*>(teCreateComponent(CT_MODEL, this));
        if (!model)
            return;
        if (AddComponent(model) != 0)
        {
            delete model;
            return;
        }
    }
    model->AddChild(child);
}

void Entity::AddParticleSystem(ParticleSystem* system)
{
    if (!system)
        return;
    Component* component = GetComponent(CT_PARTICLESYSTEM);
    if (!component)
    {
        // The component class is the renderer's; without its registration there is none.
        component = teCreateComponent(CT_PARTICLESYSTEM, this);
        if (!component)
            return;
        if (AddComponent(component) != 0)
        {
            delete component;
            return;
        }
    }
    if (auto* holder = dynamic_cast<teParticleSystemHolder*>(component))
        holder->AddSystem(system);
}

// --- Description files --------------------------------------------------------------------------

namespace
{

/// The group "Mesh": a mesh entity loaded from Directory\Filename and attached as a model child.
/// Any failure leaves the entity without a mesh, silently.
void LoadDescriptionMesh(Entity& entity, teFileIO& file)
{
    std::string directory, fileName;
    try
    {
        FindGroupFromStart(file, "Mesh");
        file.GetData("Directory", directory);
        file.GetData("Filename", fileName);
    }
    catch (const char*)
    {
        return;
    }
    const teFilePath path(directory + "\\" + fileName);
    Entity* mesh = teCreateEntity("Mesh");
    if (!mesh)
        return;
    if (teModelChild* loader = dynamic_cast<teModelChild*>(mesh))
        loader->LoadMeshFrom(path.GetDirectory(), path.GetFileName());
    entity.AddModel(mesh);
}

/// Largest magnitude of a scale, angle or body property in a description: far beyond any entity.
constexpr float kMostDescriptionMagnitude = 1.0e6f;
/// Smallest and largest radius of a description's shape, in world units: a shape without area has
/// no mass to move.
constexpr float kLeastShapeRadius = 1.0e-3f;
constexpr float kMostShapeRadius = 1.0e4f;

/// Refuses (throws BadValue after a console line naming the file and field) a number that is not
/// finite or lies outside [low, high].
void CheckNumber(const teFileIO& file, const char* id, float value, float low, float high)
{
    if (std::isfinite(value) && value >= low && value <= high)
        return;
    WindowManager::ConsolePrint(L"{f=12;}Error:{end} <{f=10;}%s{end}>: %S is %g, not a finite number from %g to %g",
                                teStringToWString(file.GetFileName()).c_str(), id, static_cast<double>(value),
                                static_cast<double>(low), static_cast<double>(high));
    throw BadValue;
}

void CheckVector(const teFileIO& file, const char* id, const D3DXVECTOR3& value)
{
    for (float n : {value.x, value.y, value.z})
        CheckNumber(file, id, n, -kMostDescriptionMagnitude, kMostDescriptionMagnitude);
}

/// The shape the "Physics" group describes, or null when its values are missing or unusable.
teShape* ReadDescriptionShape(teFileIO& file)
{
    std::string kind;
    file.GetData("Shape", kind);
    float radius = 0.f;
    if (kind == "Polygon")
    {
        int sides = 0;
        file.GetData("Radius", radius);
        CheckNumber(file, "Radius", radius, kLeastShapeRadius, kMostShapeRadius);
        file.GetData("Sides", sides);
        if (sides < MinPolygonSides || sides > teShapePolygon::MaxVertices)
            return nullptr;
        teShapePolygon* polygon = static_cast<teShapePolygon*>(teCreateShape(TE_SHAPE_POLYGON));
        if (polygon)
            polygon->SetAsRegular(sides, radius);
        return polygon;
    }
    if (kind == "Circle")
    {
        file.GetData("Radius", radius);
        CheckNumber(file, "Radius", radius, kLeastShapeRadius, kMostShapeRadius);
        teShapeSphere* circle = static_cast<teShapeSphere*>(teCreateShape(TE_SHAPE_CIRCLE));
        if (circle)
            circle->radius = circle->baseRadius = radius;
        return circle;
    }
    return nullptr;
}

/// The optional values of the "Physics" group; a missing one keeps the body's default.
template <typename T> void ReadOptional(teFileIO& file, const char* id, T& value)
{
    try
    {
        file.GetData(id, value);
    }
    catch (const char*)
    {
    }
}

} // namespace

void Entity::LoadDescription(teFileIO& file)
{
    FindGroupFromStart(file, "Entity");
    D3DXVECTOR3 scale = m_scale, rotation = m_rotation;
    file.GetData("ScaleVec", scale);
    file.GetData("RotationVec", rotation);
    CheckVector(file, "ScaleVec", scale);
    CheckVector(file, "RotationVec", rotation);
    m_scale = scale;
    m_rotation = rotation;

    LoadDescriptionMesh(*this, file);

    teWorld* world = teWorld::GetActive();
    tePhysicsWorld* physics = world ? world->GetPhysicsWorld() : nullptr;
    if (!physics)
    {
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} <{f=10;}%s{end}> gets no body: the "
                                    L"active world has no physics world",
                                    teStringToWString(file.GetFileName()).c_str());
        return;
    }

    teRigidBody* body = physics->CreateBody();
    try
    {
        FindGroupFromStart(file, "Physics");
        float angle = body->state[TE_STATE_ANGLE];
        ReadOptional(file, "Rotation", angle);
        CheckNumber(file, "Rotation", angle, -kMostDescriptionMagnitude, kMostDescriptionMagnitude);
        body->state[TE_STATE_ANGLE] = angle;

        float density = 0.f;
        file.GetData("Density", density);
        // A negative density is asserted by the body and kept, as it always was; only numbers that
        // are not finite or far beyond any body are refused here.
        CheckNumber(file, "Density", density, -kMostDescriptionMagnitude, kMostDescriptionMagnitude);
        body->SetDensity(density);

        // Read straight into the body: a refused number throws, and the body is deleted with it.
        ReadOptional(file, "Restitution", body->restitution);
        ReadOptional(file, "Friction", body->friction);
        CheckNumber(file, "Restitution", body->restitution, 0.f, kMostDescriptionMagnitude);
        CheckNumber(file, "Friction", body->friction, 0.f, kMostDescriptionMagnitude);
        ReadOptional(file, "CollisionID", body->CollisionID);
        std::string flags;
        ReadOptional(file, "CollisionFlags", flags);
        body->CollisionFlags |= teParseCollisionFlags(flags);
        bool neverSleeps = false;
        ReadOptional(file, "NeverSleeps", neverSleeps);
        if (neverSleeps)
            body->NeverSleeps = true;

        teShape* shape = ReadDescriptionShape(file);
        if (!shape)
            throw BadValue;
        body->SetShape(shape);
    }
    catch (...)
    {
        DeleteLooseBody(body);
        throw;
    }

    physics->AddBody(body);
    tePhysicsComponent* component =
        static_cast<tePhysicsComponent*>(teCreateComponent(CT_PHYSICS, this));
    if (!component)
    {
        physics->DeleteBody(body);
        return;
    }
    component->SetBody(body, physics);
    if (AddComponent(component) != 0)
        delete component;
}

Entity* teLoadEntityFile(const std::string& path)
{
    if (!teIsContentPathConfined(path, "Entity file"))
        return nullptr;
    teFileIO file;
    Entity* entity = nullptr;
    bool failed = false;
    try
    {
        file.Open(path.c_str());
        std::string type;
        file.GetData("Type", type);
        entity = teCreateEntity(type);
        if (entity)
            entity->LoadDescription(file);
        else
            failed = true; // a type the registry does not hold
    }
    catch (...)
    {
        // The entity made so far (if any) goes back, incomplete.
        failed = true;
    }
    if (failed)
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} <{f=10;}%s{end}> is corrupted or invalid.",
                                    teStringToWString(path).c_str());
    file.Close();
    return entity;
}
