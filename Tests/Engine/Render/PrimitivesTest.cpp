// Procedural-geometry entities on the real device with a renderer and a resource manager: the
// shared data under their generated names (built once, then shared), the vertex data as built and
// as moved, a screen quad's pixels, the billboards' shared camera rotation, and the bounding
// volumes' records, colours and buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Billboard.h"
#include "Engine/Render/BoundingVolumes.h"
#include "Engine/Render/PrimitiveSupport.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/RenderComponent.h"
#include "Engine/Render/RenderDevice.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/RendererLinks.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/Texture.h"
#include "Platform/D3DX9/D3DX9.h"
#include "Tests/Support/TempDir.h"
#include "Tests/Support/RenderFixture.h"
#include "Tests/Support/TestDevice.h"

namespace
{
constexpr unsigned kSize = 64;

// The renderer, the resource manager and the device come from the base fixture. The two helpers
// copy shared buffers out, so that tests can compare what is really stored in them.
class PrimitivesTest : public RenderFixture
{
protected:
    PrimitivesTest() : RenderFixture(kSize, kSize, {"Textures/unknown.png", "Shaders/VertexShaders/boundingSphere.tevs"}) {}

    /// A copy of a shared vertex buffer's contents as Vertex records.
    template <class Vertex>
    std::vector<Vertex> Vertices(IDirect3DVertexBuffer9* buffer)
    {
        std::vector<Vertex> out;
        D3DVERTEXBUFFER_DESC desc;
        void* bytes = nullptr;
        // A missing buffer or a failed lock gives an empty vector, which the size checks in the
        // tests then report.
        if (!buffer || FAILED(buffer->GetDesc(&desc)) || FAILED(buffer->Lock(0, 0, &bytes, D3DLOCK_READONLY)))
            return out;
        // The count follows from the buffer's size in bytes: 144 bytes of 36-byte vertices give 4
        // records.
        out.resize(desc.Size / sizeof(Vertex));
        std::memcpy(out.data(), bytes, out.size() * sizeof(Vertex));
        buffer->Unlock();
        return out;
    }
    std::vector<WORD> Indices(Resource* resource)
    {
        std::vector<WORD> out;
        IDirect3DIndexBuffer9* buffer = teSharedIndexBuffer(resource);
        void* bytes = nullptr;
        if (!buffer || FAILED(buffer->Lock(0, 0, &bytes, D3DLOCK_READONLY)))
            return out;
        // Indices are 16-bit, so the count is half the resource's size in bytes.
        out.resize(resource->GetSize() / 2);
        std::memcpy(out.data(), bytes, out.size() * 2);
        buffer->Unlock();
        return out;
    }

};

// --- Render component ---------------------------------------------------------------------------

TEST_F(PrimitivesTest, RenderComponentsBuildDeclarationsAndHoldTheirResources)
{
    auto* component = new RenderComponent();
    // A new component already has a declaration. Its stride of 36 is a position of 12 bytes, a
    // normal of 12, a colour of 4 and texture coordinates of 8.
    EXPECT_EQ(component->GetDeclarationKey(), 0xF);
    EXPECT_EQ(component->GetStride(), 36u);
    ASSERT_NE(component->GetDeclaration(), nullptr);
    component->AddVertexElement(TVE_POSITIONT);
    component->AddVertexElement(42); // unknown: adds nothing
    component->AddVertexElement(TVE_COLOR);
    component->AddVertexElement(TVE_TEXCOORD);
    // The added elements replace the default layout instead of extending it: 16 bytes for the
    // transformed position, 4 for the colour and 8 for the texture coordinates make 28.
    component->BuildVertexDeclaration(Device());
    EXPECT_EQ(component->GetDeclarationKey(), 0x10C);
    EXPECT_EQ(component->GetStride(), 28u);

    const WORD indices[3] = {0, 1, 2};
    Resource* first = teAddSharedIndexBuffer(L"first", indices, sizeof indices);
    Resource* second = teAddSharedIndexBuffer(L"second", indices, sizeof indices);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Holding the buffer counts as one use. The refused second buffer must gain none, or its count
    // would never return to zero.
    component->SetIndexBuffer(first);
    component->SetIndexBuffer(second); // never replaces the first
    EXPECT_EQ(component->GetIndexBufferResource(), first);
    EXPECT_EQ(first->GetReferenceCount(), 1u);
    EXPECT_EQ(second->GetReferenceCount(), 0u);
    // Deleted by hand so the count can be read afterwards; the resource itself belongs to the
    // manager and outlives the component.
    delete component;
    EXPECT_EQ(first->GetReferenceCount(), 0u) << "the component gives its uses back";
}

// --- Quad and screen quads ----------------------------------------------------------------------

TEST_F(PrimitivesTest, QuadsShareTheBaseQuad)
{
    Quad a;
    // Counted after the first quad, which may have had to build the shared data, and before the
    // second, which must find it there.
    const int resources = manager->GetResourceCount();
    Quad b;
    EXPECT_EQ(manager->GetResourceCount(), resources) << "the second quad builds nothing";
    Resource* data = manager->Find(RPT_VERTEXLISTS, L"baseQuad");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetSize(), 144u);
    // One use for each of the two quads still alive.
    EXPECT_EQ(data->GetReferenceCount(), 2u);
    const auto vertices = Vertices<teWorldVertex>(teSharedVertexBuffer(data));
    ASSERT_EQ(vertices.size(), 4u);
    // The columns are x, y, u and v, and the order is top left, bottom left, top right, bottom
    // right. The v coordinate grows downwards while y grows upwards.
    const float expected[4][4] = {{-0.5f, 0.5f, 0, 0}, {-0.5f, -0.5f, 0, 1}, {0.5f, 0.5f, 1, 0}, {0.5f, -0.5f, 1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(vertices[i].x, expected[i][0]);
        EXPECT_EQ(vertices[i].y, expected[i][1]);
        EXPECT_EQ(vertices[i].u, expected[i][2]);
        EXPECT_EQ(vertices[i].v, expected[i][3]);
        EXPECT_EQ(vertices[i].nz, 1.f);
        EXPECT_EQ(vertices[i].color, 0xFFFFFFFFu);
    }
}

TEST_F(PrimitivesTest, ScreenQuadsOfOneRectangleAndIndexShareTheirVertices)
{
    // The name joins the four rectangle values, six decimals each and no separator, and then the
    // index. Index 0 adds nothing, so the name simply ends after the height.
    EXPECT_EQ(teSSQuadName(0, 0, 1280, 720, 0), L"baseSSQUAD0.0000000.0000001280.000000720.000000");
    EXPECT_EQ(teSSQuadName(0, 0, 1280, 720, 3), L"baseSSQUAD0.0000000.0000001280.000000720.0000003");

    teSSQuad first(0, 0, 1280, 720, 0);
    teSSQuad other(0, 0, 1280, 720, 1);
    ASSERT_NE(first.GetVertexBuffer(), nullptr);
    // Corners are shifted by half a pixel, so 0 becomes -0.5 and 1280 becomes 1279.5. Direct3D 9
    // puts pixel centres on whole coordinates, and the shift makes the edges fall between pixels.
    EXPECT_EQ(first.GetVertices()[0].x, -0.5f);
    EXPECT_EQ(first.GetVertices()[3].x, 1279.5f);
    EXPECT_EQ(first.GetVertices()[3].y, 719.5f);
    EXPECT_EQ(first.GetVertices()[1].v, 1.f);
    EXPECT_FALSE(first.IsDirty()) << "the vertices stand as built";
    {
        // The inner scope destroys the second quad before the checks, which shows that its change
        // stays in the shared buffer. Update writes the move there: -0.5 + 10 = 9.5.
        teSSQuad second(0, 0, 1280, 720, 0);
        EXPECT_EQ(second.GetVertexBuffer(), first.GetVertexBuffer());
        second.SetPositionX(10.f, true);
        second.Update(0.f);
    }
    // Moving the second moved the shared buffer under the first; the index-1 quad kept its own.
    EXPECT_EQ(Vertices<teScreenVertex>(first.GetVertexBuffer())[0].x, 9.5f);
    EXPECT_EQ(Vertices<teScreenVertex>(other.GetVertexBuffer())[0].x, -0.5f);
    // A quad made now reads the moved vertices back as its own.
    teSSQuad late(0, 0, 1280, 720, 0);
    EXPECT_EQ(late.GetVertices()[0].x, 9.5f);
    EXPECT_EQ(late.GetVertices()[0].rhw, 1.f);
}

TEST_F(PrimitivesTest, AScreenQuadCoversExactlyItsPixels)
{
    // The rectangle starts at 8 and is 16 wide, so it must fill pixels 8 to 23 and leave 7 and 24
    // black. An error of half a pixel would show on one of these edges.
    teSSQuad quad(8, 8, 16, 16, 0);
    Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.f, 0);
    Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE); // as the renderer's 2-D layers draw
    Device()->BeginScene();
    quad.Render();
    Device()->EndScene();
    EXPECT_EQ(device->ReadPixel(8, 8), 0xFFFFFFFFu);
    EXPECT_EQ(device->ReadPixel(23, 23), 0xFFFFFFFFu);
    EXPECT_EQ(device->ReadPixel(7, 8), 0xFF000000u);
    EXPECT_EQ(device->ReadPixel(24, 23), 0xFF000000u);
    EXPECT_EQ(device->ReadPixel(23, 24), 0xFF000000u);
}

// An effect that draws the quad with its texture through gWVP.
const char kQuadEffect[] = R"(
float4x4 gWVP;
float time;
texture oTexture;
sampler oSampler = sampler_state { Texture = <oTexture>; MinFilter = Point; MagFilter = Point; };
vertexshader vsQuad { in vec3 te_Position; in vec2 te_TexCoord0; out vec2 vUv;
    void main() { vUv = te_TexCoord0; gl_Position = gWVP * vec4(te_Position, 1.0); } }
pixelshader psQuad { in vec2 vUv; out vec4 te_FragColor; void main() { te_FragColor = texture(oSampler, vUv); } }
technique forwardRenderer { pass P0 { VertexShader = vsQuad; PixelShader = psQuad; CullMode = None; ZEnable = false; } }
)";

TEST_F(PrimitivesTest, AQuadWithAnEffectDrawsItsTextureWhereTheCameraSeesIt)
{
    // The file has to exist before the manager is asked for the effect.
    dir.Write("quad.fx", kQuadEffect);
    teEffect* effect = manager->GetEffect(L"quad.fx", 2);
    ASSERT_NE(effect, nullptr);
    IDirect3DTexture9* red = nullptr;
    ASSERT_EQ(Device()->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &red, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    red->LockRect(0, &locked, nullptr, 0);
    // Rows are stepped by the pitch the lock returned, because a row may take more bytes than its
    // two pixels need.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            reinterpret_cast<D3DCOLOR*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = 0xFFFF0000u;
    red->UnlockRect(0);
    auto* texture = new teTexture();
    texture->Adopt(L"red", red, 16, true, true);
    // The red texture is filled and adopted before it is registered, and the quad then exposes the
    // very same device texture.
    ASSERT_TRUE(manager->AddTexture(texture));

    Quad quad;
    quad.SetEffect(effect);
    // Setting the effect takes a reference, which the last lines of the test give back by setting
    // null.
    EXPECT_EQ(effect->GetReferenceCount(), 1u);
    quad.SetTexture(texture);
    EXPECT_EQ(quad.GetQuadRenderComponent()->GetTexture(), red);
    // The camera and then the quad are updated before drawing, so that the matrices the effect
    // receives are current.
    renderer->GetCurrentCamera()->Update(0.f); // at (0, 0, -1.1), looking at the quad
    Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.f, 0);
    Device()->BeginScene();
    quad.Update(0.f);
    quad.Render();
    Device()->EndScene();
    EXPECT_EQ(device->ReadPixel(kSize / 2, kSize / 2), 0xFFFF0000u);
    EXPECT_EQ(device->ReadPixel(0, 0), 0xFF000000u) << "a unit quad does not fill the view";
    quad.SetEffect(nullptr);
    EXPECT_EQ(effect->GetReferenceCount(), 0u) << "the replaced effect is released";
}

// --- Polygons and billboards --------------------------------------------------------------------

TEST_F(PrimitivesTest, PolygonsFanFromTheCentreAndShareBySideCount)
{
    // Three sides need a centre and three corners, so 4 vertices, and three indices for each side,
    // so 9.
    tePolygon triangle(3);
    EXPECT_EQ(triangle.GetVertexCount(), 4u);
    EXPECT_EQ(triangle.GetIndexCount(), 9u);
    Resource* vertices = manager->Find(RPT_VERTEXLISTS, L"basePolygon3");
    Resource* indices = manager->Find(RPT_INDEXBUFFERS, L"basePolygon3");
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(indices, nullptr);
    // Each triangle starts at the centre, vertex 0. The last one wraps round to corner 1 and
    // closes the fan.
    EXPECT_EQ(Indices(indices), (std::vector<WORD>{0, 1, 2, 0, 2, 3, 0, 3, 1}));
    const auto corners = Vertices<teWorldVertex>(teSharedVertexBuffer(vertices));
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_EQ(corners[0].u, 0.5f);
    EXPECT_EQ(corners[1].x, 0.5f);
    EXPECT_EQ(corners[1].u, 1.f);
    // Corner 1 lies at angle 0 and corner 2 at a third of a turn, where y = 0.5 * sin(120
    // degrees), about 0.433. Since v runs against y, it becomes 0.5 - 0.433, about 0.067.
    EXPECT_NEAR(corners[2].y, 0.5f * std::sin(6.2831855f / 3), 1e-6);
    EXPECT_NEAR(corners[2].v, 0.5f - corners[2].y, 1e-6);

    const int resources = manager->GetResourceCount();
    tePolygon again(3);
    EXPECT_EQ(manager->GetResourceCount(), resources);
    // Zero sides is a legal input: construction and drawing must both cope with an empty fan.
    tePolygon none(0);
    none.Render(); // nothing to draw, nothing out of range
}

TEST_F(PrimitivesTest, BillboardsShareTheirSizeAndTheFirstCameraRotation)
{
    teBillboard board;
    EXPECT_EQ(board.GetTypeID(), ETID_BILLBOARD);
    board.Create(2.f, 1.f, L"Resources\\Textures\\unknown.png");
    // The identifier is the sum of the hashes of the size name and the texture path. Both are cast
    // to unsigned so that an overflow wraps in a defined way.
    EXPECT_EQ(board.GetRGUID(), static_cast<uint32_t>(teHashWideString(L"billboard_2.000000_1.000000")) +
                                    static_cast<uint32_t>(teHashWideString(L"Resources\\Textures\\unknown.png")));
    Resource* data = manager->Find(RPT_VERTEXLISTS, L"billboard_2.000000_1.000000");
    ASSERT_NE(data, nullptr);
    const auto vertices = Vertices<teWorldVertex>(teSharedVertexBuffer(data));
    ASSERT_EQ(vertices.size(), 4u);
    // A 2 by 1 billboard is centred on its origin, so its first corner is at (-1, 0.5).
    EXPECT_EQ(vertices[0].x, -1.f);
    EXPECT_EQ(vertices[0].y, 0.5f);
    EXPECT_NE(board.GetBillboardRenderComponent()->GetTexture(), nullptr);

    teBasicCamera straight(CT_BASIC), turned(CT_BASIC);
    turned.SetRotationY(0.5f, true);
    straight.Update(0.f);
    turned.Update(0.f);
    board.SetPosition(1.f, 2.f, 3.f);
    renderer->SetCurrentCamera(&straight);
    // The rotation is cached and shared, so it must be forgotten before Update will take it from
    // the camera just set.
    board.ForgetCameraRotation();
    board.Update(0.f);
    const D3DXMATRIX first = *board.GetWorldMatrix();
    EXPECT_NEAR(first._11, 1.f, 1e-5);
    EXPECT_EQ(first._41, 1.f);
    EXPECT_EQ(first._43, 3.f);
    renderer->SetCurrentCamera(&turned);
    board.SetPositionX(5.f, true);
    // The camera has changed but the cache has not: the matrix still faces the straight camera,
    // with _11 at 1, while the new x of 5 is used at once.
    board.Update(0.f);
    EXPECT_NEAR(board.GetWorldMatrix()->_11, 1.f, 1e-5) << "the cached rotation stays";
    EXPECT_EQ(board.GetWorldMatrix()->_41, 5.f) << "the position follows at once";
    board.ForgetCameraRotation();
    board.Update(0.f);
    // After forgetting, the turn of 0.5 radians appears as cos(0.5), about 0.878.
    EXPECT_NEAR(board.GetWorldMatrix()->_11, std::cos(0.5f), 1e-4);
    // Both cameras are locals of this test, so the renderer gets its overlay camera back before
    // they are destroyed. The cached rotation is dropped too, or the next billboard would inherit
    // the turned one.
    renderer->SetCurrentCamera(renderer->GetOverlayCamera());
    board.ForgetCameraRotation();
}

// --- Bounding volumes ---------------------------------------------------------------------------

TEST_F(PrimitivesTest, BoxesNeverShareAndRewriteTheirOwnBuffer)
{
    // The number is read before any box exists here. The first box takes it and the second takes
    // the next, so two boxes with equal extents still get separate buffers.
    const int number = teBoundingBox::GetNextNumber();
    const D3DXVECTOR3 min(-1, -2, -3), max(1, 2, 3);
    // Allocated on the heap so the test can destroy it and then look at what remains in the
    // manager.
    auto* box = new teBoundingBox(min, max, 0xFF112233u, true);
    teBoundingBox other(min, max, 0xFF112233u, false);
    EXPECT_TRUE(box->IsShown());
    Resource* data = manager->Find(RPT_VERTEXLISTS, L"bbox_" + std::to_wstring(number));
    ASSERT_NE(data, nullptr);
    EXPECT_NE(manager->Find(RPT_VERTEXLISTS, L"bbox_" + std::to_wstring(number + 1)), nullptr);
    // Eight corners of 36 bytes each.
    EXPECT_EQ(data->GetSize(), 288u);
    Resource* indices = manager->Find(RPT_INDEXBUFFERS, L"bbox_" + std::to_wstring(number));
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(Indices(indices)[6], 4u);
    EXPECT_EQ(Indices(indices)[35], 7u);

    auto corners = Vertices<teWorldVertex>(box->GetVertexBuffer());
    ASSERT_EQ(corners.size(), 8u);
    // These samples fix the corner order: corners 0 and 4 carry normals along -z and +z, and
    // corner 6 lies on the face at maximum z.
    EXPECT_EQ(corners[1].y, 2.f);
    EXPECT_EQ(corners[2].x, 1.f);
    EXPECT_EQ(corners[6].z, 3.f);
    EXPECT_EQ(corners[0].nz, -1.f);
    EXPECT_EQ(corners[4].nz, 1.f);

    // A colour of 0 is the special case: it is only stored. The non-zero colour set next is
    // written into every vertex checked here.
    box->SetColor(0); // stored, the vertices keep their colour
    EXPECT_EQ(box->GetColor(), 0u);
    EXPECT_EQ(Vertices<teWorldVertex>(box->GetVertexBuffer())[5].color, 0xFF112233u);
    box->SetColor(0xC01E96FFu);
    EXPECT_EQ(Vertices<teWorldVertex>(box->GetVertexBuffer())[5].color, 0xC01E96FFu);

    D3DXMATRIX move;
    D3DXMatrixTranslation(&move, 10.f, 0.f, 0.f);
    // The translation moves the record from -1..1 to 9..11 and rewrites the vertices to match.
    box->TransformBy(move);
    EXPECT_EQ(box->GetBoxRecord()->minX, 9.f);
    EXPECT_EQ(box->GetBoxRecord()->maxX, 11.f);
    EXPECT_EQ(Vertices<teWorldVertex>(box->GetVertexBuffer())[3].x, 11.f);
    // This call changes the extents and the position but not the vertices, so the record goes back
    // to -1 while corner 3 still holds the 11 left by TransformBy.
    box->SetExtentsAndPlacement(min, max, D3DXVECTOR3(4, 5, 6), D3DXVECTOR3(2, 2, 2));
    EXPECT_EQ(box->GetMin().x, -1.f);
    EXPECT_EQ(Vertices<teWorldVertex>(box->GetVertexBuffer())[3].x, 11.f) << "the buffer is left alone";
    EXPECT_EQ(box->GetPosition()->y, 5.f);

    box->Render();
    // A depth of zero shows that drawing restored all the render states it had saved.
    EXPECT_EQ(renderer->GetRenderStateDepth(), 0u);
    // The components go first and the box after them. The resource pointers can still be read
    // later because the manager keeps the entries under their names.
    box->DeleteComponents();
    delete box;
    EXPECT_EQ(data->GetState(), 2) << "a box's buffers go with it; the entry stays";
    EXPECT_EQ(indices->GetState(), 2);
    EXPECT_EQ(manager->Find(RPT_VERTEXLISTS, L"bbox_" + std::to_wstring(number)), data);
}

TEST_F(PrimitivesTest, SpheresScaleTheirRecordAndDrawThroughTheirShader)
{
    teBoundingSphereP sphere(1.f, 2.f, 3.f, 2.f, 0x8000FF00u, true);
    ASSERT_NE(sphere.GetSphereMesh(), nullptr);
    EXPECT_EQ(sphere.GetSphereMesh()->GetNumVertices(), 382u);
    // The packed colour is split into fractions of 255: 0x80 is 128, so alpha is 128 / 255, while
    // green 0xFF is 1 and red is 0.
    EXPECT_NEAR(sphere.GetAlpha(), 128.f / 255.f, 1e-6);
    EXPECT_EQ(sphere.GetGreen(), 1.f);
    EXPECT_EQ(sphere.GetRed(), 0.f);
    EXPECT_EQ(sphere.GetPosition()->z, 3.f);
    Resource* shader = manager->Find(RPT_VERTEXSHADERS, L"Resources\\Shaders\\VertexShaders\\boundingSphere.tevs");
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(shader->IsLoaded());

    // The record follows the scale: the radius of 2 becomes 2 * 3 = 6.
    sphere.SetScale(3.f);
    EXPECT_EQ(sphere.GetSphereRecord()->radius, 6.f);
    EXPECT_EQ(sphere.GetScale()->y, 3.f);
    // Moving the centre has to change both the entity's position and the sphere record, otherwise
    // the drawn sphere and the tested volume would drift apart.
    sphere.MoveCentre(D3DXVECTOR3(2.f, 2.f, 3.f));
    EXPECT_EQ(sphere.GetPosition()->x, 2.f);
    EXPECT_EQ(sphere.GetSphereRecord()->x, 2.f);

    teBoundingSphereP second(0.f, 0.f, 0.f, 1.f, 0xFFFFFFFFu, false);
    // Two spheres are alive at this point and each holds one use of the single shader resource.
    EXPECT_EQ(shader->GetReferenceCount(), 2u) << "the shader is shared";

    // A sphere in front of the overlay camera, drawn in its colour by its vertex shader.
    renderer->GetCurrentCamera()->Update(0.f);
    teBoundingSphereP front(0.f, 0.f, 0.f, 0.5f, 0xFF00FF00u, true);
    Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.f, 0);
    Device()->BeginScene();
    front.Render();
    Device()->EndScene();
    // The sphere lies at the origin in front of the camera, so it covers the middle pixel, while
    // its radius of 0.5 leaves the corner black.
    EXPECT_EQ(device->ReadPixel(kSize / 2, kSize / 2), 0xFF00FF00u);
    EXPECT_EQ(device->ReadPixel(0, 0), 0xFF000000u);
    // The mesh binds its own vertex stream, so the cached id must read 0 afterwards. A stale id
    // could make a later draw skip a bind that it needs.
    EXPECT_EQ(renderer->GetCachedId(TSC_STREAM_SOURCE), 0) << "the mesh's own binds are not cached";
}

} // namespace
