/*
 * Builds simple meshes in memory (a box, a sphere, a flat grid) and writes them out as text .x
 * files. The builders fill the same flat arrays: three floats per position and normal, two per
 * texture coordinate, three indices per triangle and one material index per triangle. The encoder
 * takes its counts from those arrays, so a builder has to keep them in step. GenerateMeshes at the
 * end picks sizes and materials, passes each mesh through the encoder and counts the files that
 * could not be written.
 */
#include <cmath>
#include <cstdio>
#include <sstream>

#include "Tools/ContentGen/Content.h"

namespace content
{

std::string EncodeXFile(const XMesh& mesh)
{
    std::ostringstream x;
    // Fixed notation keeps a decimal point and six digits in each streamed float, so 1 becomes
    // 1.000000 and tiny values never turn into exponents; the integer counts and indices are
    // unaffected.
    x.setf(std::ios::fixed);
    x.precision(6);
    // These two counts drive the loops below, so normals must hold three floats and uvs two per
    // vertex, and faceMaterials one entry per triangle.
    const size_t vertices = mesh.positions.size() / 3;
    const size_t faces = mesh.faces.size() / 3;
    x << "xof 0303txt 0032\r\n";
    for (size_t m = 0; m < mesh.materials.size(); ++m)
    {
        const XMaterial& mat = mesh.materials[m];
        x << "Material Material" << m << " {\r\n " << mat.r << ";" << mat.g << ";" << mat.b << ";" << mat.a
          << ";;\r\n 16.000000;\r\n 0.300000;0.300000;0.300000;;\r\n 0.000000;0.000000;0.000000;;\r\n";
        // The name goes out verbatim between quotes; an empty one leaves the block out, giving an
        // untextured material.
        if (!mat.texture.empty())
            x << " TextureFilename { \"" << mat.texture << "\"; }\r\n";
        x << "}\r\n";
    }
    x << "Frame Root {\r\n FrameTransformMatrix {\r\n  1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;\r\n }\r\n";
    x << " Mesh {\r\n  " << vertices << ";\r\n";
    // Each entry closes its own last field with a semicolon, then a comma if more follow or a
    // second semicolon at the end of the list: with two vertices the lines end in ";," and ";;".
    for (size_t v = 0; v < vertices; ++v)
        x << "  " << mesh.positions[v * 3] << ";" << mesh.positions[v * 3 + 1] << ";" << mesh.positions[v * 3 + 2] << ";"
          << (v + 1 < vertices ? "," : ";") << "\r\n";
    x << "  " << faces << ";\r\n";
    for (size_t f = 0; f < faces; ++f)
        x << "  3;" << mesh.faces[f * 3] << "," << mesh.faces[f * 3 + 1] << "," << mesh.faces[f * 3 + 2] << ";"
          << (f + 1 < faces ? "," : ";") << "\r\n";
    x << "  MeshNormals {\r\n   " << vertices << ";\r\n";
    for (size_t v = 0; v < vertices; ++v)
        x << "   " << mesh.normals[v * 3] << ";" << mesh.normals[v * 3 + 1] << ";" << mesh.normals[v * 3 + 2] << ";"
          << (v + 1 < vertices ? "," : ";") << "\r\n";
    x << "   " << faces << ";\r\n";
    // The normals are stored per vertex, so their face list repeats the position indices
    // unchanged.
    for (size_t f = 0; f < faces; ++f)
        x << "   3;" << mesh.faces[f * 3] << "," << mesh.faces[f * 3 + 1] << "," << mesh.faces[f * 3 + 2] << ";"
          << (f + 1 < faces ? "," : ";") << "\r\n";
    x << "  }\r\n  MeshTextureCoords {\r\n   " << vertices << ";\r\n";
    for (size_t v = 0; v < vertices; ++v)
        x << "   " << mesh.uvs[v * 2] << ";" << mesh.uvs[v * 2 + 1] << ";" << (v + 1 < vertices ? "," : ";") << "\r\n";
    x << "  }\r\n  MeshMaterialList {\r\n   " << mesh.materials.size() << ";\r\n   " << faces << ";\r\n";
    for (size_t f = 0; f < faces; ++f)
        x << "   " << mesh.faceMaterials[f] << (f + 1 < faces ? "," : ";") << "\r\n";
    // Refers to the materials by the names written at the top, so both loops must number them
    // alike.
    for (size_t m = 0; m < mesh.materials.size(); ++m)
        x << "   { Material" << m << " }\r\n";
    x << "  }\r\n }\r\n}\r\n";
    return x.str();
}

// h is half the edge: MakeBox(0.5f) spans -0.5 to 0.5 on each axis, with 24 vertices and 12
// triangles.
XMesh MakeBox(float h)
{
    // Four vertices per side so every side has its own normal; faces wind clockwise seen from outside.
    static const float sides[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    XMesh mesh;
    for (int s = 0; s < 6; ++s)
    {
        const float* n = sides[s];
        // Two axes spanning the side with u x v = n: the corners (0,1,2,3) run counter-clockwise
        // seen from outside, so the faces take them as (0,2,1) and (0,3,2).
        float u[3] = {n[1] + n[2], 0, n[0]};
        // The formula above would give -x for the downward side; this fixes u to +x for both the
        // top and the bottom. v is then n x u, which keeps u x v = n.
        if (n[1] != 0)
        {
            u[0] = 1;
            u[1] = 0;
            u[2] = 0;
        }
        const float v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
        // Taken before this side's corners are added, so it is the index of the first of them: the
        // third side has base 8 and the triangles (8,10,9) and (8,11,10).
        const uint32_t base = static_cast<uint32_t>(mesh.positions.size() / 3);
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const auto& c : corners)
        {
            for (int k = 0; k < 3; ++k)
            {
                mesh.positions.push_back(h * (n[k] + c[0] * u[k] + c[1] * v[k]));
                mesh.normals.push_back(n[k]);
            }
            mesh.uvs.push_back((c[0] + 1) * 0.5f);
            mesh.uvs.push_back((1 - c[1]) * 0.5f);
        }
        mesh.faces.insert(mesh.faces.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        mesh.faceMaterials.insert(mesh.faceMaterials.end(), {0, 0});
    }
    mesh.materials.push_back({0.8f, 0.8f, 0.8f, 1.f, ""});
    return mesh;
}

// Both counts must be above zero, as they are divided by. Rows run from the +y pole down to the -y
// pole.
XMesh MakeSphere(float radius, int slices, int stacks)
{
    const float pi = 3.14159265358979f;
    XMesh mesh;
    for (int i = 0; i <= stacks; ++i)
    {
        const float phi = pi * i / stacks;
        // The last column repeats the first one's position with u = 1 instead of 0; sharing those
        // vertices would squeeze the whole texture backwards into the final slice.
        for (int j = 0; j <= slices; ++j)
        {
            const float theta = 2 * pi * j / slices;
            const float n[3] = {std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            for (float c : n)
            {
                mesh.positions.push_back(radius * c);
                mesh.normals.push_back(c);
            }
            mesh.uvs.push_back(static_cast<float>(j) / slices);
            mesh.uvs.push_back(static_cast<float>(i) / stacks);
        }
    }
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j)
        {
            // A row holds slices + 1 vertices, so b lies directly below a: with 16 slices, i = 1
            // and j = 2 give a = 19 and b = 36. At each pole one of the two triangles has no area,
            // because its row collapses to a point.
            const uint32_t a = static_cast<uint32_t>(i * (slices + 1) + j);
            const uint32_t b = a + static_cast<uint32_t>(slices + 1);
            mesh.faces.insert(mesh.faces.end(), {a, a + 1, b, a + 1, b + 1, b});
            mesh.faceMaterials.insert(mesh.faceMaterials.end(), {0, 0});
        }
    mesh.materials.push_back({1.f, 1.f, 1.f, 1.f, ""});
    return mesh;
}

// A flat grid in the plane through the origin spanned by the unit axes a and b, facing n, with
// texture coordinates running once over it.
XMesh MakeGrid(const float a[3], const float b[3], const float n[3], float halfA, float halfB, int cells)
{
    XMesh mesh;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i)
        {
            const float u = static_cast<float>(i) / cells, v = static_cast<float>(j) / cells;
            for (int k = 0; k < 3; ++k)
            {
                // u runs from -halfA to +halfA along a, while v = 0 lies at +halfB, so the
                // texture's first row is at the b end: the top, for an upright grid.
                mesh.positions.push_back((u * 2 - 1) * halfA * a[k] + (1 - v * 2) * halfB * b[k]);
                mesh.normals.push_back(n[k]);
            }
            mesh.uvs.push_back(u);
            mesh.uvs.push_back(v);
        }
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i)
        {
            const uint32_t p = static_cast<uint32_t>(j * (cells + 1) + i);
            const uint32_t q = p + static_cast<uint32_t>(cells + 1);
            // The winding agrees with n only when n = b x a, as in both calls below; swapping the
            // axes would turn the faces away from their normals.
            mesh.faces.insert(mesh.faces.end(), {p, p + 1, q + 1, p, q + 1, q});
            mesh.faceMaterials.insert(mesh.faceMaterials.end(), {0, 0});
        }
    mesh.materials.push_back({1.f, 1.f, 1.f, 1.f, ""});
    return mesh;
}

int GenerateMeshes(const std::string& root)
{
    // A failed write does not stop the others; the result is the number of failures, 0 when
    // everything was written.
    int failures = 0;
    XMesh noMesh = MakeBox(0.5f);
    noMesh.materials[0] = {1.f, 0.f, 1.f, 1.f, ""};
    failures += WriteText(root, "Resources/Meshes/Debug/no_mesh.x", EncodeXFile(noMesh)) ? 0 : 1;
    // The point lights' volume: every covered pixel runs the light's shader, and at small sizes
    // its triangles cost more than its pixels, so it is coarse; its vertices stand far enough out
    // that every face lies outside the unit sphere, so the light's reach (to its radius) is never
    // cut short at the volume's edge.
    {
        const int slices = 16, stacks = 12;
        const float pi = 3.14159265358979f;
        // A flat face sinks below the sphere most at its middle, by the cosine of half a slice (pi
        // / 16) and of half a stack (pi / 24). Dividing by both gives about 1.028.
        const float enclosing = 1.f / (std::cos(pi / slices) * std::cos(pi / (2 * stacks)));
        failures += WriteText(root, "Resources/Meshes/Sphere/sphere.x",
                              EncodeXFile(MakeSphere(enclosing, slices, stacks)))
                        ? 0
                        : 1;
    }
    XMesh crate = MakeBox(0.5f);
    crate.materials[0].texture = "crate.png";
    failures += WriteText(root, "Resources/Meshes/Test/crate.x", EncodeXFile(crate)) ? 0 : 1;
    // Water lies flat (x-z, facing up); the waterfall stands upright (x-y, facing the camera at -z).
    const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1}, towardsCamera[3] = {0, 0, -1};
    failures += WriteText(root, "Resources/Meshes/Water/water.x", EncodeXFile(MakeGrid(x, z, y, 100.f, 100.f, 16))) ? 0 : 1;
    failures += WriteText(root, "Resources/Meshes/waterfall/waterfall_01.x",
                          EncodeXFile(MakeGrid(x, y, towardsCamera, 2.f, 6.f, 4))) ? 0 : 1;
    return failures;
}

} // namespace content
