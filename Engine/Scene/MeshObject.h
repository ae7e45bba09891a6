// MeshObject: the smallest concrete entity, whose look is a mesh held by its model component.
// The old level editor's object creators build their static and physics objects from it, and
// several gameplay classes share its update: compose the world matrix, then run the components.
#pragma once

#include "Engine/Scene/Entity.h"

class MeshObject : public Entity
{
public:
    MeshObject() = default;
    ~MeshObject() override = default;

    /// UpdateWorldMatrix, then Entity::Update (dt in seconds).
    void Update(float dt) override;
    /// A "Mesh" entity from the entity registry loads the mesh of the description file (an
    /// engine path) and becomes this object's model child. Nothing when no such class is
    /// registered or the path is null.
    virtual void LoadMesh(const wchar_t* descriptionPath);
};
