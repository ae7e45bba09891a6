/*
 * Composes the world matrix before the components run, so that they work with this frame's
 * transform, and attaches meshes loaded from description files as model children.
 */
#include "Engine/Scene/MeshObject.h"

#include "Engine/Scene/ModelComponent.h"
#include "Engine/Scene/Registries.h"

void MeshObject::Update(float dt)
{
    UpdateWorldMatrix();
    Entity::Update(dt);
}

void MeshObject::LoadMesh(const wchar_t* descriptionPath)
{
    if (!descriptionPath)
        return;
    Entity* mesh = teCreateEntity("Mesh");
    if (!mesh)
        return;
    if (auto* child = dynamic_cast<teModelChild*>(mesh))
        child->LoadMeshFromDescription(descriptionPath);
    AddModel(mesh);
}
