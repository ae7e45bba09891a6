/*
 * Builds, restores, saves and loads the objects placed in a level, with every new object going
 * through a single placement template. PlaceTemplate lets the factory build from the template and
 * appends the result to the live list; a load, and a respawn that builds anew, fill the template
 * first and then take the same route. Records hold entity ids only, so the active world is asked
 * again whenever an object is needed, and null means it is gone. A load feeds the file to
 * LoadSink, where a record has to be placed before its text and markers can be attached.
 */
#include "Editor/LevelRecords.h"

#include <cstdio>

#include "Editor/Editor.h"
#include "Editor/LevelSaveFile.h"
#include "Editor/Palettes.h"
#include "Editor/RecordFactory.h"
#include "Engine/Core/CommandInterpreter.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Core/WindowsConsole.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Scene/BezierComponent.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/World.h"
#include "Platform/Win32/Path.h"
#include "Vexil/States/RoadLinks.h"

namespace
{
// Null for a negative id, without an active world, or when the world no longer knows the id;
// callers have to handle all three alike.
Entity* FindInWorld(int id)
{
    teWorld* world = teWorld::GetActive();
    return world && id >= 0 ? world->FindEntity(id) : nullptr;
}

void ShowConsoleWith(const wchar_t* message)
{
    if (WindowManager* windows = teGetWindowManager())
        if (teWindowsConsole* console = windows->GetConsole())
            if (!console->IsShown())
                console->Show();
    // The message goes in as an argument, not as the format, so a percent sign in it would be
    // printed as it stands.
    WindowManager::ConsolePrint(L"%s\n", message);
}

teBezierComponent* PathOf(Entity* entity)
{
    return entity ? dynamic_cast<teBezierComponent*>(entity->GetComponent(CT_BEZIER)) : nullptr;
}
} // namespace

/// Builds each record of a file through the template and hands the last live record's object its
/// text and markers.
class teLevelRecordList::LoadSink : public teLevelFileSink
{
public:
    LoadSink(teLevelRecordList& list, bool rebuild) : m_list(list), m_rebuild(rebuild) {}

    // PlaceTemplate returns nothing, so success is read from the live list having grown by the new
    // record.
    bool PlaceRecord(const teLevelRecord& values) override
    {
        teLevelRecord* templ = m_list.GetTemplate();
        values.CopyValuesTo(*templ);
        const size_t before = m_list.m_records.size();
        m_list.PlaceTemplate(templ->Pos);
        return m_list.m_records.size() > before;
    }
    void ReadObjectText(FILE* stream) override
    {
        // Takes the last live record, so this relies on a PlaceRecord that returned true just
        // before; back() on an empty list is undefined.
        Entity* entity = FindInWorld(m_list.m_records.back().EntityId);
        if (!entity)
            return;
        entity->ReadText(stream);
        if (teBezierComponent* path = PathOf(entity))
            path->ReadText(stream, static_cast<int>(entity->GetId()), true);
    }
    void SetMarkers(const std::vector<D3DXVECTOR3>& points) override
    {
        if (m_rebuild || points.empty())
            return;
        teLevelRecord& record = m_list.m_records.back();
        if (!record.Markers)
            record.Markers.reset(new teEditorDraw);
        // Each point after the first is joined to the one before it: three points give three
        // markers and two lines, drawn at i = 1 and i = 2.
        for (size_t i = 0; i < points.size(); ++i)
        {
            record.Markers->AddPoint(points[i]);
            if (i > 0)
                record.Markers->AddLine(record.Markers->PreviousPoint(), points[i]);
        }
    }

private:
    teLevelRecordList& m_list;
    bool m_rebuild;
};

teLevelRecordList::teLevelRecordList() = default;
teLevelRecordList::~teLevelRecordList() = default;

teLevelRecord& teLevelRecordList::MakeTemplate()
{
    m_template.reset(new teLevelRecord);
    return *m_template;
}

// The pointer leads into the vector, so any placement, clear or respawn can leave it dangling; use
// it at once and keep the id instead.
teLevelRecord* teLevelRecordList::FindByEntity(int entityId)
{
    for (teLevelRecord& record : m_records)
        if (record.EntityId == entityId)
            return &record;
    return nullptr;
}

void teLevelRecordList::PlaceTemplate(const D3DXVECTOR3& position)
{
    if (!m_template)
        MakeTemplate();
    teLevelRecord& templ = *m_template;
    // The argument is read only here, so a caller may pass the template's own Pos, as LoadSink
    // does.
    templ.Pos = position;
    // Cleared so that a value other than -1 after the factory call can only mean that an object
    // was made now.
    templ.EntityId = -1;
    templ.rePlace = false;
    CreateObjectFromRecord(templ);
    if (templ.EntityId != -1)
    {
        // Raised before the copy, so record and template share the number: a template at 4 places
        // a record with ID 5 and stays at 5.
        templ.ID = templ.ID + 1;
        teLevelRecord placed = templ.CopyValues();
        // CopyValues leaves markers out, so they are moved over separately; the template ends up
        // with none and the next placement starts without them.
        placed.Markers = std::move(templ.Markers);
        m_records.push_back(std::move(placed));
    }
    // Runs even when nothing was built, so a failed placement does not pass its rotation or scale
    // on to the next one.
    templ.Rot = D3DXVECTOR3(0.f, 0.f, 0.f);
    templ.Scale = D3DXVECTOR3(1.f, 1.f, 1.f);
    templ.ExtraOne = D3DXVECTOR3(0.f, 0.f, 0.f);
    templ.ExtraTwo = D3DXVECTOR3(0.f, 0.f, 0.f);
}

void teLevelRecordList::ClearAll()
{
    teWorld* world = teWorld::GetActive();
    for (teLevelRecord& record : m_records)
    {
        if (world && record.EntityId >= 0)
            world->RemoveEntity(record.EntityId);
        record.Markers.reset();
    }
    m_records.clear();
    m_selection = -1;
}

// The entity must not be null. The path is stopped and rewound first, so the recorded placement is
// written last and stands.
void teLevelRecordList::PutBack(teLevelRecord& record, Entity* entity)
{
    if (teBezierComponent* path = PathOf(entity))
    {
        path->Stop();
        path->Rewind();
    }
    auto* physics = dynamic_cast<tePhysicsComponent*>(entity->GetComponent(CT_PHYSICS));
    if (teRigidBody* body = physics ? physics->GetBody() : nullptr)
    {
        // With a body the placement goes through the physics state: the plane position from x and
        // y, the angle from Rot.z alone. Rot.x and Rot.y are not applied in this branch.
        body->position = record.Pos;
        body->SetPosition(D3DXVECTOR2(record.Pos.x, record.Pos.y));
        body->state[TE_STATE_ANGLE] = record.Rot.z;
        body->UpdateTransform();
    }
    else
    {
        entity->SetPosition(record.Pos);
        entity->SetRotation(record.Rot);
    }
}

void teLevelRecordList::RespawnAll()
{
    std::vector<teLevelRecord> working;
    // PlaceTemplate appends to m_records, so the old records are moved out first; looping over the
    // list while it grows would invalidate the loop. Both branches append in turn, which keeps the
    // order.
    working.swap(m_records);
    teWorld* world = teWorld::GetActive();
    for (teLevelRecord& record : working)
    {
        Entity* entity = FindInWorld(record.EntityId);
        if (record.rePlace)
        {
            // The world needs no check of its own here: an entity was found, so there is an active
            // world.
            if (entity)
                world->RemoveEntity(record.EntityId);
            if (!m_template)
                MakeTemplate();
            record.CopyValuesTo(*m_template);
            // The markers travel through the template, from which PlaceTemplate moves them into
            // the new record.
            m_template->Markers = std::move(record.Markers);
            PlaceTemplate(record.Pos);
            // Reset would also set the running number back to 0, so it is carried across. Markers
            // left over from a failed build are deleted by the Reset.
            const uint32_t id = m_template->ID;
            m_template->Reset();
            m_template->ID = id;
            continue;
        }
        if (entity)
            PutBack(record, entity);
        m_records.push_back(std::move(record));
    }
    // Rebuilt objects have new ids, so the old selection could point at an object that was
    // removed.
    m_selection = -1;
}

bool teLevelRecordList::WriteRecords(FILE* file, int& skipped)
{
    skipped = 0;
    // An empty list writes not even the LEDSAVE line, and the resulting empty file counts as a
    // successful save.
    if (m_records.empty())
        return true;
    bool written = std::fputs("LEDSAVE\n", file) >= 0;
    for (teLevelRecord& record : m_records)
    {
        Entity* entity = FindInWorld(record.EntityId);
        if (!entity)
        {
            ++skipped;
            continue;
        }
        // The write stands left of the && so that it still runs after an earlier failure, while
        // the failure itself sticks in the result.
        written = std::fputs(teFormatRecordPart(record).c_str(), file) >= 0 && written;
        // These text writers report nothing back here; a stream error they cause is picked up by
        // the ferror check in QuickSave.
        entity->WriteText(file);
        if (teBezierComponent* path = PathOf(entity))
            static_cast<Component*>(path)->WriteText(file);
        static const std::vector<D3DXVECTOR3> none;
        const std::string markers = teFormatMarkerPart(record.Markers ? record.Markers->GetPoints() : none);
        written = std::fputs(markers.c_str(), file) >= 0 && written;
        written = std::fputc('\n', file) != EOF && written;
    }
    return written;
}

bool teLevelRecordList::QuickSave(const std::wstring& path)
{
    // Set before any check, so the current path changes even when the save then fails.
    m_currentPath = path;
    if (path.empty())
    {
        ShowConsoleWith(L"Can't quick save now!!!");
        return false;
    }
    const std::string target = WinResolveConfinedPath(path);
    if (target.empty())
    {
        WindowManager::ConsolePrint(L"{f=12;}Error:{end} level file <{f=10;}%s{end}> is outside the game folder; "
                                    L"nothing was saved.\n",
                                    path.c_str());
        return false;
    }
    // Written beside the target first: the old file stays whole until the new one is complete.
    const std::string temporary = target + ".saving";
    FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file)
    {
        WindowManager::ConsolePrint(L"{f=12;}Error:{end} level file <{f=10;}%s{end}> cannot be written; the old "
                                    L"file is kept.\n",
                                    path.c_str());
        return false;
    }
    int skipped = 0;
    bool written = WriteRecords(file, skipped);
    written = std::fflush(file) == 0 && !std::ferror(file) && written;
    // fclose comes first in the expression so the stream is closed even after a failed write; its
    // own result counts too, since buffered data may fail only now.
    written = std::fclose(file) == 0 && written;
    // The rename is tried only after a complete write; when either fails, the temporary file is
    // removed.
    if (!written || std::rename(temporary.c_str(), target.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        WindowManager::ConsolePrint(L"{f=12;}Error:{end} level file <{f=10;}%s{end}> could not be written whole; "
                                    L"the old file is kept.\n",
                                    path.c_str());
        return false;
    }
    if (skipped > 0)
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} %d placed object(s) no longer in the level were left "
                                    L"out of <{f=10;}%s{end}> (respawn before saving to keep them).\n",
                                    skipped, path.c_str());
    return true;
}

bool teLevelRecordList::QuickLoad(const std::wstring& path, bool rebuild)
{
    m_currentPath = path;
    if (path.empty())
    {
        ShowConsoleWith(L"Can't quick load now!!!");
        return false;
    }
    // Done before the file is opened, so the template and palettes are renewed even if the load
    // then fails.
    if (rebuild)
    {
        MakeTemplate();
        LoadStaticPalette();
        LoadPhysicsPalette();
        LoadShatterPalette();
    }
    const std::string resolved = WinResolveConfinedPath(path);
    FILE* file = resolved.empty() ? nullptr : WinFopen(resolved.c_str(), "r");
    if (!file)
    {
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} level file <{f=10;}%s{end}> cannot be read; nothing "
                                    L"was loaded.\n",
                                    path.c_str());
        return false;
    }
    // Only after the file has opened, so an unreadable file leaves the live list as it was.
    ClearAll();
    // A load outside editor mode (the console's LoadLevel) has no template yet.
    if (!m_template)
        MakeTemplate();
    LoadSink sink(*this, rebuild);
    teReadLevelSaveFile(file, sink, path);
    std::fclose(file);
    return true;
}

// The lambdas capture nothing and fetch the editor at each call. Levels pass their own rebuild
// flag, while the console load always passes false and so gets path markers and keeps the loaded
// palettes.
void teConnectLevelSaveFiles()
{
    vxRoadLinks& links = vxGetRoadLinks();
    links.quickLoad = [](const std::wstring& path, bool rebuild) { teLevelEditor::Get().QuickLoad(path, rebuild); };
    links.createBounceBackWalls = [](float leftX, float rightX) { CreateBounceBackWalls(leftX, rightX); };
    teConsoleCommandHooks& console = teGetConsoleCommandHooks();
    console.levelEditorLoad = [](const std::wstring& path) { return teLevelEditor::Get().QuickLoad(path, false); };
    console.levelEditorSave = [](const std::wstring& path) { return teLevelEditor::Get().QuickSave(path); };
}
