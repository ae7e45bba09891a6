// teVectorArrow: a jagged, glowing ribbon that grows from a start point to an end point over a
// given time (a bolt between two points), drawn with "VectorArrow.fx".
//
// The path is a half circle of height 35 over the x extent, its inner points jittered at random
// (the engine's second generator). Each point gives three vertices across the ribbon (the outer
// lanes white, the middle one black); each vertex's normal slot carries the previous point's
// lane and its texture coordinates the moments this point and the previous one are reached, so
// the effect shows the ribbon up to the current time. Every arrow has its own vertex and index
// data in the resource manager, "vectorArrow_%i" and "vectorArrowIB_%i" (a class-wide counter);
// the data are unloaded (the entries stay) when the arrow is destroyed.
#pragma once

#include <vector>

#include "Engine/Render/Primitives.h"
#include "Engine/Scene/Entity.h"

class RenderComponent;
class Resource;
class teEffect;
class teTextureBase;

class teVectorArrow : public Entity
{
public:
    /// segments below 1 are taken as 1 (a path needs at least one step).
    teVectorArrow(float width, const D3DXVECTOR3& start, const D3DXVECTOR3& end, float duration, int segments);
    /// Releases the effect and the noise texture; unloads the arrow's own buffers.
    ~teVectorArrow() override;

    /// Components, world matrix, growth (never past the duration) and the triangles drawn.
    void Update(float dt) override;
    void Render() override;

    float color[4] = {0.7294118f, 0.f, 1.f, 1.f};

    int GetSegments() const { return m_segments; }
    float GetTime() const { return m_time; }
    unsigned GetPrimitiveCount() const { return m_primitiveCount; }
    unsigned GetMaxPrimitives() const { return m_maxPrimitives; }
    const std::vector<D3DXVECTOR3>& GetPoints() const { return m_points; }
    const std::vector<teWorldVertex>& GetVertices() const { return m_vertices; }
    const std::vector<WORD>& GetIndices() const { return m_indices; }
    Resource* GetVertexData() const { return m_vertexData; }
    Resource* GetIndexData() const { return m_indexData; }
    teEffect* GetEffect() const { return m_effect; }
    int GetJitterX() const { return m_jitterX; }
    int GetJitterY() const { return m_jitterY; }
    int GetJitterZ() const { return m_jitterZ; }

    /// The number the next arrow's buffers are named with.
    static int GetArrowCounter() { return ArrowCounter; }

private:
    void BuildPath();
    void BuildBuffers();

    int m_segments = 1;
    float m_duration = 0.f;
    float m_time = 0.f;
    D3DXVECTOR3 m_start, m_end;
    float m_width = 0.f;
    unsigned m_primitiveCount = 4;
    unsigned m_maxPrimitives = 4;
    int m_jitterZ = 12, m_jitterY = 5, m_jitterX = 12;
    teTextureBase* m_noiseTexture = nullptr; ///< referenced
    teEffect* m_effect = nullptr;            ///< referenced
    std::vector<D3DXVECTOR3> m_points;
    std::vector<teWorldVertex> m_vertices;
    std::vector<WORD> m_indices;
    Resource* m_vertexData = nullptr; ///< the manager's; unloaded with force on destruction
    Resource* m_indexData = nullptr;
    RenderComponent* m_renderComponent = nullptr; ///< owned by the component list

    static int ArrowCounter;
};
