/*
 * Runs two editor panels and a mode flag, each kept in one static object reached through Get. The
 * component panel is read from its file once and afterwards only shown and hidden, while the
 * particle panel is built anew on each opening. Particle values go from the emitter into m_values
 * when the panel is built, are edited there through the sliders, and are copied back by Update. An
 * emitter must therefore be bound with TakeEmitterOf or SetEmitter before Open is called.
 */
#include "Editor/SubEditors.h"

#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/ProcessServices.h"
#include "Engine/Render/PSystemComponent.h"
#include "Engine/Render/ParticleEmitter.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/World.h"

namespace
{
// Equals the position of CT_PARTICLESYSTEM in the name table of FillDictionaries; the two must
// stay in step.
constexpr int kComponentParticleSystem = 3;
}

teComponentEditor& teComponentEditor::Get()
{
    static teComponentEditor editor;
    return editor;
}

// A name's position in the table is its number: CT_RENDER is 0, CT_AI is 4 and CT_BLINKY is 17.
// Inserting a name in the middle would renumber the ones after it, so new names belong at the end.
void teComponentEditor::FillDictionaries()
{
    static const char* const kNames[] = {"CT_RENDER",   "CT_AUDIO",         "CT_PHYSICS",       "CT_PARTICLESYSTEM",
                                         "CT_AI",       "CT_MODEL",         "CT_LIFE",          "CT_SPRITE",
                                         "CT_SCRIPT",   "CT_ACTION",        "CT_LIGHT",         "CT_ROTATINGLIGHT",
                                         "CT_CAMERA",   "CT_KOLMCAMERA",    "CT_MESHTRIGGERTYPES", "CT_SNOW",
                                         "CT_BEZIER",   "CT_BLINKY"};
    m_types.clear();
    for (int i = 0; i < static_cast<int>(sizeof kNames / sizeof kNames[0]); ++i)
        m_types[kNames[i]] = i;
}

void teComponentEditor::Open()
{
    m_open = true;
    if (!m_loaded)
    {
        // The button reader is handed m_types, so the table has to be filled before the file is
        // read.
        FillDictionaries();
        auto panel = std::make_unique<teEditorPanel>();
        const teButtonFileResult result =
            teReadButtonFile(L"EditorFiles\\ComponentButtons.tup", *panel, teButtonKeys(), m_types,
                             teButtonPlacement::Grid, teEditorScreenWidth());
        // A missing file leaves m_panel null, which the other methods test for before they use it.
        if (result != teButtonFileResult::Missing)
            m_panel = std::move(panel);
        // Set whatever the outcome, so a missing file is not looked for again until Shutdown
        // clears the flag.
        m_loaded = true;
        if (result == teButtonFileResult::WrongHeader)
        {
            Close();
            return;
        }
    }
    if (m_panel)
        m_panel->ShowAll();
}

void teComponentEditor::Close()
{
    m_open = false;
    if (m_panel)
        m_panel->HideAll();
}

int teComponentEditor::HandleInput()
{
    InputManager* input = teGetInputManager();
    if (!input)
        return 0;
    // A click on a panel button returns at once, so the middle button counts only when no button
    // was hit.
    if (input->IsMouseButtonPressed(TEM_LEFT) && m_panel && m_panel->IsMouseOverButton())
        return m_panel->GetClickedRole();
    return input->IsMouseButtonDown(TEM_MIDDLE) ? 1 : 0;
}

void teComponentEditor::Update(float dt)
{
    if (m_open && m_panel)
        m_panel->Update(dt);
}

void teComponentEditor::DrawPanel()
{
    if (m_open && m_panel)
        m_panel->Render();
}

// Clearing m_loaded makes the next Open read the button file again.
void teComponentEditor::Shutdown()
{
    m_panel.reset();
    m_open = false;
    m_loaded = false;
}

teParticleEditor& teParticleEditor::Get()
{
    static teParticleEditor editor;
    return editor;
}

// Walks from the object to its component, system 0 and emitter 0, each step giving null when the
// one before it failed. The members change only once an emitter is found, so a false return leaves
// the earlier binding as it was.
bool teParticleEditor::TakeEmitterOf(Entity* object)
{
    auto* component = object ? dynamic_cast<tePSystemComponent*>(object->GetComponent(kComponentParticleSystem)) : nullptr;
    ParticleSystem* system = component && component->GetSystemCount() > 0 ? component->GetSystem(0) : nullptr;
    ParticleEmitter* emitter = system && system->GetEmitterCount() > 0 ? system->GetEmitter(0) : nullptr;
    if (!emitter)
        return false;
    m_emitter = emitter;
    // Id, pointer and world are kept together because Update compares all three to tell whether
    // the borrowed emitter still has its object.
    m_objectId = object->GetId();
    m_object = object;
    m_world = teWorld::GetActive();
    return true;
}

namespace
{
struct SliderRow
{
    const wchar_t* caption;
    float min;
    float max;
};
// A row's index is also the index of its value in m_values, so the order must match ReadEmitter
// and WriteEmitter. Rows 0 to 8 are three vectors, 9 to 17 single numbers and 18 to 33 four
// colours; row 22, "Start alpha max", is where the second colour begins.
const SliderRow kRows[teParticleEditor::kSliderCount] = {
    {L"DirectionX %f", -1, 1},        {L"DirectionY %f", -1, 1},        {L"DirectionZ %f", -1, 1},
    {L"AngleX %f", -1, 10},           {L"AngleY %f", -1, 10},           {L"AngleZ %f", -1, 10},
    {L"AccelerationX %f", -10, 10},   {L"AccelerationY %f", -10, 10},   {L"AccelerationZ %f", -10, 10},
    {L"Start size %f", 0, 10},        {L"End size %f", 0, 10},          {L"Duration min %f", 0, 10},
    {L"Duration max %f", 0, 10},      {L"Speed min %f", 0, 50},         {L"Speed max %f", 0, 50},
    {L"Rate %f", 0, 1000},            {L"Particles to emit %f", 0, 1000}, {L"Maximum particles %f", 0, 1000},
    {L"Start alpha min %f", 0, 1},    {L"Start red min %f", 0, 1},      {L"Start green min %f", 0, 1},
    {L"Start blue min %f", 0, 1},     {L"Start alpha max %f", 0, 1},    {L"Start red max %f", 0, 1},
    {L"Start green max %f", 0, 1},    {L"Start blue max %f", 0, 1},     {L"End alpha min %f", 0, 1},
    {L"End red min %f", 0, 1},        {L"End green min %f", 0, 1},      {L"End blue min %f", 0, 1},
    {L"End alpha max %f", 0, 1},      {L"End red max %f", 0, 1},        {L"End green max %f", 0, 1},
    {L"End blue max %f", 0, 1},
};

// Alpha goes first to match the slider rows; TakeColour reads the four values back in the same
// order.
void PutColour(float* v, const D3DXCOLOR& c)
{
    v[0] = c.a;
    v[1] = c.r;
    v[2] = c.g;
    v[3] = c.b;
}

D3DXCOLOR TakeColour(const float* v)
{
    D3DXCOLOR c;
    c.a = v[0];
    c.r = v[1];
    c.g = v[2];
    c.b = v[3];
    return c;
}
} // namespace

void teParticleEditor::ReadEmitter()
{
    ParticleEmitter& e = *m_emitter;
    float* v = m_values;
    const D3DXVECTOR3 vectors[] = {*e.GetDirection(), *e.GetAngle(), *e.GetAcceleration()};
    // Vector i fills v[3i] to v[3i + 2], so the acceleration, i = 2, lands in v[6] to v[8].
    for (int i = 0; i < 3; ++i)
    {
        v[3 * i] = vectors[i].x;
        v[3 * i + 1] = vectors[i].y;
        v[3 * i + 2] = vectors[i].z;
    }
    v[9] = e.GetSizeStart();
    v[10] = e.GetSizeEnd();
    v[11] = e.GetDurationMin();
    v[12] = e.GetDurationMax();
    v[13] = e.GetSpeedMin();
    v[14] = e.GetSpeedMax();
    v[15] = e.Rate;
    v[16] = static_cast<float>(e.GetParticlesLeft());
    v[17] = static_cast<float>(e.MaxNumber);
    PutColour(v + 18, *e.GetColorStartMin());
    PutColour(v + 22, *e.GetColorStartMax());
    PutColour(v + 26, *e.GetColorEndMin());
    PutColour(v + 30, *e.GetColorEndMax());
    m_worldTransform = e.LocalMode;
}

// Uses the same indices as ReadEmitter, so a change in one needs the same change in the other and
// in kRows. The caller must have checked that m_emitter is not null.
void teParticleEditor::WriteEmitter()
{
    ParticleEmitter& e = *m_emitter;
    const float* v = m_values;
    e.SetDirection(v[0], v[1], v[2]);
    e.SetAngle(v[3], v[4], v[5]);
    e.SetAcceleration(v[6], v[7], v[8]);
    e.SetSize(v[9], v[10]);
    e.SetDuration(v[11], v[12]);
    e.SetSpeed(v[13], v[14]);
    e.Rate = v[15];
    // The counts are whole numbers; the particles left change only when the slider moved them.
    const int left = static_cast<int>(v[16]);
    if (left != e.GetParticlesLeft())
        e.SetParticlesLeft(left);
    // The cast drops the fraction: a slider at 12.7 gives a maximum of 12.
    e.MaxNumber = static_cast<int32_t>(v[17]);
    e.SetColors(TakeColour(v + 18), TakeColour(v + 22), TakeColour(v + 26), TakeColour(v + 30));
    e.LocalMode = m_worldTransform;
}

void teParticleEditor::Open()
{
    // Set before BuildPanel, because BuildPanel closes the editor again when no emitter is bound.
    m_active = true;
    BuildPanel();
}

void teParticleEditor::BuildPanel()
{
    if (!m_emitter)
    {
        Close();
        return;
    }
    // Read before the sliders are made, so that they start from the emitter's present values and
    // the first Update does not overwrite it with old ones.
    ReadEmitter();
    m_panel = std::make_unique<teEditorPanel>();
    for (int i = 0; i < kSliderCount; ++i)
        m_panel->AddSlider(teEditorPanel::ColumnRow(i), kRows[i].caption, kRows[i].min, kRows[i].max, &m_values[i]);
    // The check box takes the row after the last slider, index 34, cut down to 20 by 20.
    tePanelRect box = teEditorPanel::ColumnRow(kSliderCount);
    box.width = 20;
    box.height = 20;
    m_panel->AddCheckBox(box, L"Use world transform ", &m_worldTransform);
}

void teParticleEditor::Close()
{
    m_active = false;
    // Only the borrowed pointer is dropped, so the next opening needs a new binding first.
    m_emitter = nullptr;
    m_panel.reset();
}

void teParticleEditor::Update(float dt)
{
    if (!m_active || !m_panel || !m_emitter)
        return;
    // An id of -1 marks an emitter set without an object, for which there is nothing to look up.
    if (m_objectId >= 0)
    {
        teWorld* world = teWorld::GetActive();
        // Comparing the pointer as well as the id catches an id that now leads to a different
        // entity.
        if (world != m_world || !world || world->FindEntity(m_objectId) != m_object)
        {
            Close();
            return;
        }
    }
    m_panel->Update(dt);
    m_panel->Refresh();
    // Written last, so changes the widgets made in this call reach the emitter in the same call.
    WriteEmitter();
}

void teParticleEditor::DrawPanel()
{
    if (m_active && m_panel)
        m_panel->Render();
}

void teParticleEditor::Shutdown()
{
    m_panel.reset();
    m_emitter = nullptr;
    m_active = false;
}

teObjectEditor& teObjectEditor::Get()
{
    static teObjectEditor editor;
    return editor;
}
