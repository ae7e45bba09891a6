// The old editor's particle page: the 41 rows of one emitter's parameters on the panel's slider and
// label rows, the choice of the edited emitter, and the values written back every frame. The rows
// are one table (caption, range, the emitter value and channel); setting up reads each row's value
// from the emitter, applying writes each group of rows through the emitter's own setter.
#include <algorithm>
#include <limits>

#include "Editor/Editor.h"
#include "Engine/Gui/GuiLabel.h"
#include "Engine/Gui/GuiSlider.h"
#include "Engine/Render/ParticleEmitter.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scene/World.h"

namespace
{
/// The emitter value a row shows, by group; the channel picks x, y, z (0..2), the first or second
/// of a pair (0, 1) or a colour's red, green, blue, alpha (0..3).
enum class Value
{
    Direction,
    Angle,
    Acceleration,
    Size,
    Duration,
    Speed,
    EmissionDuration,
    Rate,
    ColorMask,
    ParticlesLeft,
    WorldTransform,
    EmittingLight,
    MaxNumber,
    ColorStartMin,
    ColorStartMax,
    ColorEndMin,
    ColorEndMax,
};
constexpr int kRed = 0, kGreen = 1, kBlue = 2, kAlpha = 3;

struct ParticleRow
{
    const wchar_t* caption;
    float min;
    float max;
    Value value;
    int channel;
};

// The red mask's range reaches 2024 as the other counts do; it is kept so.
const ParticleRow kParticleRows[teEditor::kSliderRows] = {
    {L"Direction X", -1.f, 1.f, Value::Direction, 0},
    {L"Direction Y", -1.f, 1.f, Value::Direction, 1},
    {L"Direction Z", -1.f, 1.f, Value::Direction, 2},
    {L"Angle X", -1.f, 1.f, Value::Angle, 0},
    {L"Angle Y", -1.f, 1.f, Value::Angle, 1},
    {L"Angle Z", -1.f, 1.f, Value::Angle, 2},
    {L"Acceleration X", -100.f, 100.f, Value::Acceleration, 0},
    {L"Acceleration Y", -100.f, 100.f, Value::Acceleration, 1},
    {L"Acceleration Z", -100.f, 100.f, Value::Acceleration, 2},
    {L"Start size", 0.f, 20.f, Value::Size, 0},
    {L"End size", 0.f, 20.f, Value::Size, 1},
    {L"Duration min", 0.f, 10.f, Value::Duration, 0},
    {L"Duration max", 0.f, 10.f, Value::Duration, 1},
    {L"Speed min", 0.f, 100.f, Value::Speed, 0},
    {L"Speed max", 0.f, 100.f, Value::Speed, 1},
    {L"Emitter duration", -0.1f, 10.f, Value::EmissionDuration, 0},
    {L"Rate", 0.f, 2024.f, Value::Rate, 0},
    {L"Alpha color mask", 0.f, 1.f, Value::ColorMask, kAlpha},
    {L"Red color mask", 0.f, 2024.f, Value::ColorMask, kRed},
    {L"Green color mask", 0.f, 1.f, Value::ColorMask, kGreen},
    {L"Blue color mask", 0.f, 1.f, Value::ColorMask, kBlue},
    {L"Particles to emit", 0.f, 2024.f, Value::ParticlesLeft, 0},
    {L"World transform", 0.f, 1.f, Value::WorldTransform, 0},
    {L"Emitting light", 0.f, 1.f, Value::EmittingLight, 0},
    {L"Maximum particles", 0.f, 2024.f, Value::MaxNumber, 0},
    {L"Alpha start min", 0.f, 1.f, Value::ColorStartMin, kAlpha},
    {L"Red start min", 0.f, 1.f, Value::ColorStartMin, kRed},
    {L"Green start min", 0.f, 1.f, Value::ColorStartMin, kGreen},
    {L"Blue start min", 0.f, 1.f, Value::ColorStartMin, kBlue},
    {L"Alpha start max", 0.f, 1.f, Value::ColorStartMax, kAlpha},
    {L"Red start max", 0.f, 1.f, Value::ColorStartMax, kRed},
    {L"Green start max", 0.f, 1.f, Value::ColorStartMax, kGreen},
    {L"Blue start max", 0.f, 1.f, Value::ColorStartMax, kBlue},
    {L"Alpha end min", 0.f, 1.f, Value::ColorEndMin, kAlpha},
    {L"Red end min", 0.f, 1.f, Value::ColorEndMin, kRed},
    {L"Green end min", 0.f, 1.f, Value::ColorEndMin, kGreen},
    {L"Blue end min", 0.f, 1.f, Value::ColorEndMin, kBlue},
    {L"Alpha end max", 0.f, 1.f, Value::ColorEndMax, kAlpha},
    {L"Red end max", 0.f, 1.f, Value::ColorEndMax, kRed},
    {L"Green end max", 0.f, 1.f, Value::ColorEndMax, kGreen},
    {L"Blue end max", 0.f, 1.f, Value::ColorEndMax, kBlue},
};
/// The emission-time row prints this caption when it is set up; every update prints its own.
constexpr int kEmissionRow = 15;
const wchar_t* const kEmissionSetUpCaption = L"emotter duration";
constexpr int kParticlesLeftRow = 21;

float& Channel(D3DXVECTOR3& v, int channel)
{
    return channel == 0 ? v.x : channel == 1 ? v.y : v.z;
}

float& Channel(D3DXCOLOR& c, int channel)
{
    switch (channel)
    {
    case kRed: return c.r;
    case kGreen: return c.g;
    case kBlue: return c.b;
    default: return c.a;
    }
}

/// The emitter's values as the rows see them: read whole, changed row by row, written back whole.
struct PageValues
{
    D3DXVECTOR3 direction, angle, acceleration;
    float size[2], duration[2], speed[2];
    float emission, rate, left, world, light, maxNumber;
    D3DXCOLOR mask;
    D3DXCOLOR colours[4]; ///< start min, start max, end min, end max

    explicit PageValues(ParticleEmitter& e)
        : direction(*e.GetDirection()), angle(*e.GetAngle()), acceleration(*e.GetAcceleration()),
          size{e.GetSizeStart(), e.GetSizeEnd()}, duration{e.GetDurationMin(), e.GetDurationMax()},
          speed{e.GetSpeedMin(), e.GetSpeedMax()}, emission(e.GetEmissionDuration()), rate(e.Rate),
          left(static_cast<float>(e.GetParticlesLeft())), world(e.LocalMode ? 1.f : 0.f),
          light(e.LightMode ? 1.f : 0.f), maxNumber(static_cast<float>(e.MaxNumber)), mask(e.ColorMask),
          colours{*e.GetColorStartMin(), *e.GetColorStartMax(), *e.GetColorEndMin(), *e.GetColorEndMax()}
    {
    }

    float& Field(const ParticleRow& row)
    {
        switch (row.value)
        {
        case Value::Direction: return Channel(direction, row.channel);
        case Value::Angle: return Channel(angle, row.channel);
        case Value::Acceleration: return Channel(acceleration, row.channel);
        case Value::Size: return size[row.channel];
        case Value::Duration: return duration[row.channel];
        case Value::Speed: return speed[row.channel];
        case Value::EmissionDuration: return emission;
        case Value::Rate: return rate;
        case Value::ColorMask: return Channel(mask, row.channel);
        case Value::ParticlesLeft: return left;
        case Value::WorldTransform: return world;
        case Value::EmittingLight: return light;
        case Value::MaxNumber: return maxNumber;
        case Value::ColorStartMin: return Channel(colours[0], row.channel);
        case Value::ColorStartMax: return Channel(colours[1], row.channel);
        case Value::ColorEndMin: return Channel(colours[2], row.channel);
        default: return Channel(colours[3], row.channel);
        }
    }
};
} // namespace

void teEditor::SetParticlePageOn(bool on)
{
    m_particlePageOn = on;
    if (!on)
        HideParticlePage();
}

void teEditor::SetParticleSystem(ParticleSystem* system)
{
    HideParticlePage();
    m_editedEmitter = -1;
    m_emitterSeen = 0;
    m_particleSystemId = system ? static_cast<int>(system->GetId()) : -1;
    m_particleWorld = system ? teWorld::GetActive() : nullptr;
}

ParticleSystem* teEditor::GetParticleSystem() const
{
    teWorld* world = teWorld::GetActive();
    if (m_particleSystemId < 0 || !world || world != m_particleWorld)
        return nullptr;
    return dynamic_cast<ParticleSystem*>(world->FindEntity(m_particleSystemId));
}

ParticleEmitter* teEditor::GetEditedEmitter() const
{
    // A system removed from its world has lost its emitters already: the index then finds none.
    ParticleSystem* system = m_editedEmitter >= 0 ? GetParticleSystem() : nullptr;
    return system ? system->GetEmitter(static_cast<unsigned>(m_editedEmitter)) : nullptr;
}

void teEditor::HideParticlePage()
{
    if (m_particlePageShown)
        for (int row = 0; row < kSliderRows && row < static_cast<int>(m_sliders.size()); ++row)
        {
            m_sliders[row]->Hide();
            m_labels[row]->Hide();
        }
    m_particlePageShown = false;
}

void teEditor::SetUpParticlePanel()
{
    ParticleEmitter* emitter = GetEditedEmitter();
    if (!emitter || static_cast<int>(m_sliders.size()) < kSliderRows)
        return;
    PageValues values(*emitter);
    for (int row = 0; row < kSliderRows; ++row)
    {
        const ParticleRow& r = kParticleRows[row];
        float value = values.Field(r);
        // An emitter that never stops shows the bottom of its row, which it reads as never again.
        if (r.value == Value::EmissionDuration && value >= std::numeric_limits<float>::max())
            value = r.min;
        // The slider keeps its old value for one outside its range, and that value would be
        // written into the emitter: the emitter's value is brought into the range instead.
        value = std::clamp(value, r.min, r.max);
        SetUpRow(row, r.min, r.max, value);
        const wchar_t* caption = row == kEmissionRow ? kEmissionSetUpCaption : r.caption;
        m_labels[row]->SetText(L"%s: %.2f", caption, static_cast<double>(m_sliders[row]->GetCurrent()));
    }
    m_particlesLeftShown = m_sliders[kParticlesLeftRow]->GetCurrent();
    m_particlePageShown = true;
}

void teEditor::UpdateParticlePanel()
{
    ParticleSystem* system = GetParticleSystem();
    if (!system)
    {
        // The system left its world (or the level changed): nothing of it is touched again.
        if (m_particleSystemId >= 0)
            SetParticleSystem(nullptr);
        return;
    }
    if (m_selectedEmitter != m_emitterSeen)
    {
        m_emitterSeen = m_selectedEmitter;
        const int number = m_selectedEmitter;
        ParticleEmitter* chosen = number > 0 ? system->GetEmitter(static_cast<unsigned>(number - 1)) : nullptr;
        HideParticlePage();
        m_editedEmitter = -1;
        if (chosen)
        {
            system->StopEmitting();
            chosen->StartEmitting();
            m_editedEmitter = number - 1;
            SetUpParticlePanel();
        }
        else if (number == 0)
            system->Restart();
    }
    ParticleEmitter* emitter = GetEditedEmitter();
    if (!emitter)
    {
        HideParticlePage();
        m_editedEmitter = -1;
        return;
    }
    if (!m_particlePageShown)
        SetUpParticlePanel();
    emitter->StartEmitting();
    ApplyParticleRows(*emitter);
}

void teEditor::ApplyParticleRows(ParticleEmitter& emitter)
{
    if (static_cast<int>(m_sliders.size()) < kSliderRows)
        return;
    PageValues values(emitter);
    for (int row = 0; row < kSliderRows; ++row)
        values.Field(kParticleRows[row]) = m_sliders[row]->GetCurrent();

    emitter.SetDirectionVector(values.direction);
    emitter.SetAngleVector(values.angle);
    emitter.SetAccelerationVector(values.acceleration);
    emitter.SetSize(values.size[0], values.size[1]);
    emitter.SetDuration(values.duration[0], values.duration[1]);
    emitter.SetSpeed(values.speed[0], values.speed[1]);
    emitter.SetEmissionDuration(values.emission);
    emitter.Rate = values.rate;
    emitter.ColorMask = values.mask;
    // Setting a count makes the emitter limited for good: an endless one stays endless until the
    // row is moved.
    if (emitter.IsLimited() || values.left != m_particlesLeftShown)
        emitter.SetParticlesLeft(static_cast<int>(values.left));
    emitter.LocalMode = values.world != 0.f;
    emitter.LightMode = values.light != 0.f;
    emitter.MaxNumber = static_cast<int32_t>(values.maxNumber);
    emitter.EmitCount = emitter.MaxNumber;
    emitter.SetColors(values.colours[0], values.colours[1], values.colours[2], values.colours[3]);

    for (int row = 0; row < kSliderRows; ++row)
        m_labels[row]->SetText(L"%s: %.2f", kParticleRows[row].caption,
                               static_cast<double>(m_sliders[row]->GetCurrent()));
}
