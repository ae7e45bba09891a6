#include "Editor/SubEditors.h"

#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/ProcessServices.h"
#include "Engine/Render/PSystemComponent.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scene/Entity.h"

namespace
{
constexpr int kComponentParticleSystem = 3;
}

teComponentEditor& teComponentEditor::Get()
{
    static teComponentEditor editor;
    return editor;
}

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
        FillDictionaries();
        auto panel = std::make_unique<teEditorPanel>();
        const teButtonFileResult result =
            teReadButtonFile(L"EditorFiles\\ComponentButtons.tup", *panel, teButtonKeys(), m_types,
                             teButtonPlacement::Grid, teEditorScreenWidth());
        if (result != teButtonFileResult::Missing)
            m_panel = std::move(panel);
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

bool teParticleEditor::TakeEmitterOf(Entity* object)
{
    auto* component = object ? dynamic_cast<tePSystemComponent*>(object->GetComponent(kComponentParticleSystem)) : nullptr;
    ParticleSystem* system = component && component->GetSystemCount() > 0 ? component->GetSystem(0) : nullptr;
    ParticleEmitter* emitter = system && system->GetEmitterCount() > 0 ? system->GetEmitter(0) : nullptr;
    if (!emitter)
        return false;
    m_emitter = emitter;
    return true;
}

void teParticleEditor::Open()
{
    m_active = true;
}

void teParticleEditor::Close()
{
    m_active = false;
    m_emitter = nullptr;
}

void teParticleEditor::Shutdown()
{
    Close();
}

teObjectEditor& teObjectEditor::Get()
{
    static teObjectEditor editor;
    return editor;
}
