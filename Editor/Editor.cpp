#include "Editor/Editor.h"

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

teLevelEditor& teLevelEditor::Get()
{
    static teLevelEditor editor;
    return editor;
}

void teLevelEditor::Update(float)
{
}

void teLevelEditor::Shutdown()
{
    m_active = false;
    // The records name objects of worlds that are going: forget them and their markers now.
    m_records.ClearAll();
    m_records.DropTemplate();
}

teParticleEditor& teParticleEditor::Get()
{
    static teParticleEditor editor;
    return editor;
}

void teParticleEditor::Shutdown()
{
}

teComponentEditor& teComponentEditor::Get()
{
    static teComponentEditor editor;
    return editor;
}

void teComponentEditor::Shutdown()
{
}
