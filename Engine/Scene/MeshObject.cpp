#include "Engine/Scene/MeshObject.h"

void MeshObject::Update(float dt)
{
    UpdateWorldMatrix();
    Entity::Update(dt);
}
