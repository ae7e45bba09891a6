/*
 * Turns a text .x file into one indexed mesh in world space, in two stages. Reader pulls tokens
 * from Lexer and collects meshes, frames and top-level materials without combining them, because a
 * material or a frame transform may stand later in the file than its use. Build then lists the
 * materials, ToWorld carries each mesh through its chain of frames, and Assemble groups triangles
 * by material and joins equal vertices. Errors travel as false with a message, and Reader's
 * messages name the line. List counts are checked against the bytes left before memory is set
 * aside for them.
 */
#include "Platform/D3DX9/XFile.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "Platform/Win32/Path.h"

namespace
{

// Limits of what a mesh file may ask for.
constexpr size_t kMaxVertices = 1u << 24; ///< vertices of the finished mesh
/// Largest .x file read: a thousand times the largest mesh the game has (240 KB).
constexpr uint64_t kMaxXFileBytes = 256u << 20;
// Reader recurses once per nested frame, so this also bounds the stack a file can use.
constexpr int kMaxFrameDepth = 32;        ///< frames inside frames
constexpr size_t kMaxTokenBytes = 1u << 16; ///< one name, number or string

// ---------------------------------------------------------------------------------------------
// Tokens. Blanks, commas and semicolons separate values; "#" and "//" start a comment that runs to
// the end of the line. A token is a brace, a quoted string, a <GUID>, or a word (names and numbers).

enum class Tok
{
    // End repeats if another token is asked for. Bad marks a token without its closing quote or
    // bracket, or one longer than kMaxTokenBytes.
    End,
    Open,
    Close,
    Word,
    String,
    Guid,
    Bad
};

// text points into the file's buffer without owning it, so a token is good only while that buffer
// lives, and names that must last are copied. Strings and GUIDs come without their enclosing
// marks. line is where the token starts, even if a string spans several lines.
struct Token
{
    Tok kind = Tok::End;
    std::string_view text;
    int line = 1;
};

// The buffer needs no terminating zero, as each read is checked against m_end first. Line numbers
// match the file although D3DXReadXFileInMemory skips 16 header bytes, since the bytes ReadHeader
// accepts contain no line break.
class Lexer
{
public:
    Lexer(const char* begin, const char* end) : m_p(begin), m_end(end) {}

    // Separators carry no meaning of their own: 1;2;;3 and 1 2 3 give the same three words, so
    // Reader never has to match the format's semicolons.
    Token Next()
    {
        SkipBlanks();
        Token t;
        t.line = m_line;
        if (m_p >= m_end)
            return t;
        const char c = *m_p;
        if (c == '{' || c == '}')
        {
            t.kind = c == '{' ? Tok::Open : Tok::Close;
            t.text = std::string_view(m_p++, 1);
            return t;
        }
        if (c == '"' || c == '<')
        {
            const char close = c == '"' ? '"' : '>';
            const char* start = ++m_p;
            while (m_p < m_end && *m_p != close)
                if (*m_p++ == '\n')
                    ++m_line;
            if (m_p >= m_end || static_cast<size_t>(m_p - start) > kMaxTokenBytes)
            {
                t.kind = Tok::Bad;
                return t;
            }
            t.kind = c == '"' ? Tok::String : Tok::Guid;
            t.text = std::string_view(start, static_cast<size_t>(m_p - start));
            ++m_p;
            return t;
        }
        // Blanks, comments, braces and opening marks are dealt with by now, so at least one
        // character is taken and the lexer moves forward.
        const char* start = m_p;
        while (m_p < m_end && !IsBreak(*m_p))
            ++m_p;
        if (static_cast<size_t>(m_p - start) > kMaxTokenBytes)
        {
            t.kind = Tok::Bad;
            return t;
        }
        t.kind = Tok::Word;
        t.text = std::string_view(start, static_cast<size_t>(m_p - start));
        return t;
    }

    Token Peek()
    {
        const char* p = m_p;
        const int line = m_line;
        const Token t = Next();
        m_p = p;
        m_line = line;
        return t;
    }

    /// Bytes not yet read: no list can hold more values than about half of them.
    size_t Remaining() const { return static_cast<size_t>(m_end - m_p); }
    int Line() const { return m_line; }

private:
    // A word ends at a separator or where another token starts, so Mesh{ gives the word Mesh and
    // then a brace with no blank between them. A zero byte counts as a separator.
    static bool IsBreak(char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';' || c == '{' || c == '}' ||
               c == '"' || c == '<' || c == '#' || c == '\0';
    }

    // A comment is skipped up to its line break but not past it, so that the next turn of the loop
    // counts the line.
    void SkipBlanks()
    {
        while (m_p < m_end)
        {
            const char c = *m_p;
            if (c == '\n')
            {
                ++m_line;
                ++m_p;
            }
            else if (c == ' ' || c == '\t' || c == '\r' || c == ',' || c == ';' || c == '\0')
                ++m_p;
            else if (c == '#' || (c == '/' && m_p + 1 < m_end && m_p[1] == '/'))
                while (m_p < m_end && *m_p != '\n')
                    ++m_p;
            else
                break;
        }
    }

    const char* m_p;
    const char* m_end;
    int m_line = 1;
};

// ---------------------------------------------------------------------------------------------
// What the file holds, before it is turned into one mesh.

struct Matrix
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    bool IsIdentity() const
    {
        static const Matrix identity;
        return std::memcmp(m, identity.m, sizeof m) == 0;
    }
    /// Row vectors, as Direct3D: a point goes through this, then through parent.
    Matrix Then(const Matrix& parent) const
    {
        // The translation lies in the last row. A scale by 2 followed by a parent that moves x by
        // 5 takes x = 1 to 2 and then to 7; the other order would give 12.
        Matrix r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
            {
                float s = 0;
                for (int k = 0; k < 4; ++k)
                    s += m[i * 4 + k] * parent.m[k * 4 + j];
                r.m[i * 4 + j] = s;
            }
        return r;
    }
};

// One entry of a mesh's material list. With reference set, only name counts and Build looks up the
// data; otherwise data was written out in place and the name is not used.
struct MaterialSlot
{
    bool reference = false;
    std::string name;
    D3DXMeshMaterialData data;
};

// Holds the mesh as the file gives it. Face f owns the corners from faceStart[f] up to, but not
// including, faceStart[f + 1]; a triangle followed by a quad gives 0, 3, 7. normalCorners runs
// parallel to corners, so a vertex can have a different normal in each face.
struct FileMesh
{
    std::vector<float> positions;       ///< three per vertex
    std::vector<uint32_t> faceStart;    ///< where each face's corners start in corners; one more than faces
    std::vector<uint32_t> corners;      ///< vertex indices of every face
    std::vector<float> normals;         ///< three per normal
    std::vector<uint32_t> normalCorners; ///< normal indices, one per corner
    std::vector<float> uvs;             ///< two per vertex
    std::vector<uint32_t> faceMaterials; ///< one per face, or empty
    std::vector<MaterialSlot> materials;
    bool hasNormals = false, hasUvs = false, hasMaterialList = false;
    int frame = -1; ///< the frame that holds it; -1 at the top level
};

// A parent is stored before its children, so parent is less than the frame's own index and each
// chain ends at -1.
struct Frame
{
    int parent = -1;
    Matrix local;
    bool hasTransform = false;
};

struct Named
{
    std::string name;
    D3DXMeshMaterialData data;
};

// Recursive descent over the tokens. The functions that read an object are entered once its type
// word has been taken, and they read through its closing brace. On failure they return false with
// error set, and the callers stop at once.
class Reader
{
public:
    Reader(const char* begin, const char* end) : m_lex(begin, end) {}

    // The file may end only between top-level objects. A template's body describes a data layout
    // and is skipped, since the layouts needed are built into the functions below.
    bool Read()
    {
        for (;;)
        {
            const Token t = m_lex.Next();
            if (t.kind == Tok::End)
                return true;
            if (t.kind == Tok::Open)
            {
                // A reference at the top level names an object and adds nothing.
                if (!SkipRest(1))
                    return false;
                continue;
            }
            if (t.kind != Tok::Word)
                return Fail(t, "a data object is expected here");
            if (t.text == "template")
            {
                const Token name = m_lex.Next();
                if (name.kind != Tok::Word)
                    return Fail(name, "a template has no name");
                if (!Expect(Tok::Open, "the template has no '{'") || !SkipRest(1))
                    return false;
                continue;
            }
            if (!ReadObject(t, -1, 0))
                return false;
        }
    }

    std::vector<FileMesh> meshes;
    std::vector<Frame> frames;
    std::vector<Named> globalMaterials;
    std::string error;

private:
    // Keeps the first message, which is nearest the cause. For a Bad token the caller's text is
    // replaced, because the broken token explains more than what was expected in its place.
    bool Fail(const Token& at, const char* what)
    {
        if (error.empty())
        {
            char line[32];
            std::snprintf(line, sizeof line, "line %d: ", at.line);
            error = std::string(line) + (at.kind == Tok::Bad ? "an unterminated string or GUID, or a word over 64 KB" : what);
        }
        return false;
    }
    bool Fail(const char* what) { return Fail(Token{Tok::End, {}, m_lex.Line()}, what); }

    bool Expect(Tok kind, const char* what)
    {
        const Token t = m_lex.Next();
        return t.kind == kind ? true : Fail(t, what);
    }

    /// Reads an object's optional name and GUID and its opening brace; the name goes to name.
    bool OpenObject(std::string* name)
    {
        // A name, a GUID, both or neither may stand before the brace, but only in this order.
        // *name is left alone when the object has none.
        Token t = m_lex.Next();
        if (t.kind == Tok::Word)
        {
            if (name)
                *name = std::string(t.text);
            t = m_lex.Next();
        }
        if (t.kind == Tok::Guid)
            t = m_lex.Next();
        return t.kind == Tok::Open ? true : Fail(t, "a data object has no '{'");
    }

    /// Skips to the brace that closes depth open ones, whatever lies between.
    bool SkipRest(int depth)
    {
        // depth counts braces already open, so 1 skips the rest of the current object. Braces
        // inside quoted strings do not count, since the lexer gives a string as one token.
        while (depth > 0)
        {
            const Token t = m_lex.Next();
            if (t.kind == Tok::End)
                return Fail(t, "the file ends inside a data object");
            if (t.kind == Tok::Bad)
                return Fail(t, "an unterminated string or GUID");
            if (t.kind == Tok::Open)
                ++depth;
            else if (t.kind == Tok::Close)
                --depth;
        }
        return true;
    }

    // The whole word must be the number, so 12abc and 1.0 are refused, as are -1 and anything past
    // 32 bits. *out is written only on success.
    bool Unsigned(uint32_t* out)
    {
        const Token t = m_lex.Next();
        if (t.kind != Tok::Word)
            return Fail(t, "a count or index is missing");
        uint32_t value = 0;
        const auto r = std::from_chars(t.text.data(), t.text.data() + t.text.size(), value);
        if (r.ec != std::errc() || r.ptr != t.text.data() + t.text.size())
            return Fail(t, "a count or index is not a whole number from 0 to 4294967295");
        *out = value;
        return true;
    }

    // from_chars ignores the locale, so the decimal point is read the same everywhere, but it does
    // not take a leading plus, which is stepped over first. It does read inf and nan, hence the
    // test for a finite value.
    bool Float(float* out)
    {
        const Token t = m_lex.Next();
        if (t.kind != Tok::Word)
            return Fail(t, "a number is missing");
        const char* begin = t.text.data();
        const char* end = begin + t.text.size();
        if (begin < end && *begin == '+')
            ++begin;
        float value = 0;
        const auto r = std::from_chars(begin, end, value);
        if (r.ec != std::errc() || r.ptr != end || !std::isfinite(value))
            return Fail(t, "a value is not a finite number");
        *out = value;
        return true;
    }

    bool Floats(float* out, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            if (!Float(out + i))
                return false;
        return true;
    }

    /// A list of count items of perItem values each: refused when the rest of the file cannot hold
    /// it (every value takes at least a character and a separator).
    bool Fits(uint64_t count, uint64_t perItem)
    {
        // n values need n characters and n - 1 separators, 2n - 1 bytes in all. With 5 bytes left,
        // 1,2,3 still fits: (5 + 1) / 2 = 3. The product is 64-bit, so a 32-bit count times the
        // small perItem does not wrap.
        if (count * perItem > (m_lex.Remaining() + 1) / 2)
            return Fail("a list is longer than the rest of the file can hold");
        return true;
    }

    // Materials are kept only at the top level, where frame is -1. Inside a frame they are skipped
    // like the unknown types, so a mesh's reference cannot find them.
    bool ReadObject(const Token& type, int frame, int depth)
    {
        if (type.text == "Frame")
            return ReadFrame(frame, depth);
        if (type.text == "Mesh")
            return ReadMesh(frame);
        if (type.text == "Material" && frame < 0)
        {
            Named named;
            if (!ReadMaterial(&named.name, &named.data))
                return false;
            globalMaterials.push_back(std::move(named));
            return true;
        }
        if (type.text == "Header")
        {
            float ignored[3];
            return OpenObject(nullptr) && Floats(ignored, 3) && Expect(Tok::Close, "the header is not closed");
        }
        return OpenObject(nullptr) && SkipRest(1);
    }

    // Adds the frame, then reads its children with the frame as their parent until the closing
    // brace. depth counts the frames already open, so 32 may be nested and the next is refused.
    bool ReadFrame(int parent, int depth)
    {
        if (depth >= kMaxFrameDepth)
            return Fail("frames are nested too deeply");
        if (!OpenObject(nullptr))
            return false;
        // The frame is addressed by index throughout: a nested frame appends to the same vector,
        // which may move its elements and would leave a reference dangling.
        const int self = static_cast<int>(frames.size());
        frames.push_back(Frame{parent, Matrix(), false});
        for (;;)
        {
            const Token t = m_lex.Next();
            if (t.kind == Tok::Close)
                return true;
            if (t.kind == Tok::Open)
            {
                if (!SkipRest(1))
                    return false;
                continue;
            }
            if (t.kind != Tok::Word)
                return Fail(t, "the frame is not closed");
            if (t.text == "FrameTransformMatrix")
            {
                if (frames[self].hasTransform)
                    return Fail(t, "the frame has two transforms");
                Matrix local;
                if (!OpenObject(nullptr) || !Floats(local.m, 16) ||
                    !Expect(Tok::Close, "the frame transform is not closed"))
                    return false;
                // The transform may stand after the meshes it moves, since ToWorld uses it only
                // once the whole file has been read.
                frames[self].local = local;
                frames[self].hasTransform = true;
            }
            else if (!ReadObject(t, self, depth + 1))
                return false;
        }
    }

    // Reads each face as a size followed by that many indices, for vertices and normals alike.
    // vertexCount is the length of the list the indices point into, so ToWorld can use them
    // without a check. For normals, sizesToMatch is the mesh's faceStart and each face must have
    // the same size there; only then can one position address both corners and normalCorners.
    bool ReadFaces(uint32_t faceCount, uint32_t vertexCount, std::vector<uint32_t>* starts,
                   std::vector<uint32_t>* corners, const std::vector<uint32_t>* sizesToMatch)
    {
        if (!Fits(faceCount, 2))
            return false;
        starts->reserve(faceCount + 1u);
        starts->push_back(0);
        for (uint32_t f = 0; f < faceCount; ++f)
        {
            uint32_t n = 0;
            if (!Unsigned(&n) || !Fits(n, 1))
                return false;
            if (sizesToMatch && n != (*sizesToMatch)[f + 1] - (*sizesToMatch)[f])
                return Fail("a face's normal indices do not match its vertex indices");
            for (uint32_t k = 0; k < n; ++k)
            {
                uint32_t index = 0;
                if (!Unsigned(&index))
                    return false;
                if (index >= vertexCount)
                    return Fail("a face names a vertex past the end of the list");
                corners->push_back(index);
            }
            starts->push_back(static_cast<uint32_t>(corners->size()));
        }
        return true;
    }

    // Positions and faces come first, in this order. The lists after them may come in any order
    // but rely on both being complete. The mesh joins meshes only after its closing brace, so a
    // half-read one never gets there.
    bool ReadMesh(int frame)
    {
        if (!OpenObject(nullptr))
            return false;
        FileMesh mesh;
        mesh.frame = frame;
        uint32_t vertices = 0, faces = 0;
        // Checked before the resize, so a count of four billion in a small file allocates nothing.
        if (!Unsigned(&vertices) || !Fits(vertices, 3))
            return false;
        mesh.positions.resize(size_t(vertices) * 3);
        if (!Floats(mesh.positions.data(), size_t(vertices) * 3))
            return false;
        if (!Unsigned(&faces) || !ReadFaces(faces, vertices, &mesh.faceStart, &mesh.corners, nullptr))
            return false;
        for (;;)
        {
            const Token t = m_lex.Next();
            if (t.kind == Tok::Close)
                break;
            if (t.kind == Tok::Open)
            {
                if (!SkipRest(1))
                    return false;
                continue;
            }
            if (t.kind != Tok::Word)
                return Fail(t, "the mesh is not closed");
            bool ok = true;
            if (t.text == "MeshNormals")
                ok = !mesh.hasNormals ? ReadNormals(&mesh) : Fail(t, "the mesh has two normal lists");
            else if (t.text == "MeshTextureCoords")
                ok = !mesh.hasUvs ? ReadUvs(&mesh) : Fail(t, "the mesh has two texture coordinate lists");
            else if (t.text == "MeshMaterialList")
                ok = !mesh.hasMaterialList ? ReadMaterialList(&mesh) : Fail(t, "the mesh has two material lists");
            else
                ok = OpenObject(nullptr) && SkipRest(1);
            if (!ok)
                return false;
        }
        meshes.push_back(std::move(mesh));
        return true;
    }

    bool ReadNormals(FileMesh* mesh)
    {
        uint32_t count = 0, faces = 0;
        if (!OpenObject(nullptr) || !Unsigned(&count) || !Fits(count, 3))
            return false;
        mesh->normals.resize(size_t(count) * 3);
        if (!Floats(mesh->normals.data(), size_t(count) * 3) || !Unsigned(&faces))
            return false;
        // ReadFaces indexes faceStart by face, so the face counts must agree before it runs. The
        // number of normals is free: a cube may have 8 vertices and 6 normals.
        if (faces != mesh->faceStart.size() - 1)
            return Fail("the normals' face count is not the mesh's");
        std::vector<uint32_t> starts;
        if (!ReadFaces(faces, count, &starts, &mesh->normalCorners, &mesh->faceStart))
            return false;
        mesh->hasNormals = true;
        return Expect(Tok::Close, "the normal list is not closed");
    }

    bool ReadUvs(FileMesh* mesh)
    {
        uint32_t count = 0;
        if (!OpenObject(nullptr) || !Unsigned(&count))
            return false;
        // Needs no call of Fits: the count must equal the vertex count, and three values for each
        // vertex have already been read from the file.
        if (count != mesh->positions.size() / 3)
            return Fail("the texture coordinate count is not the vertex count");
        mesh->uvs.resize(size_t(count) * 2);
        if (!Floats(mesh->uvs.data(), size_t(count) * 2))
            return false;
        mesh->hasUvs = true;
        return Expect(Tok::Close, "the texture coordinate list is not closed");
    }

    // Reads the number of materials, the material index of each face, and then the materials
    // themselves, written out or by reference in any mix. Their number must match the count
    // exactly, because faces address them by position.
    bool ReadMaterialList(FileMesh* mesh)
    {
        uint32_t materials = 0, indices = 0;
        const uint32_t faces = static_cast<uint32_t>(mesh->faceStart.size() - 1);
        if (!OpenObject(nullptr) || !Unsigned(&materials) || !Fits(materials, 2) || !Unsigned(&indices))
            return false;
        // One index alone stands for every face.
        if (indices != faces && indices != 1)
            return Fail("the material list's face count is not the mesh's");
        mesh->faceMaterials.reserve(faces);
        for (uint32_t i = 0; i < indices; ++i)
        {
            uint32_t m = 0;
            if (!Unsigned(&m))
                return false;
            if (m >= materials)
                return Fail("a face names a material past the end of the list");
            mesh->faceMaterials.push_back(m);
        }
        // A single index is spread over all the faces, so that ToWorld can read one entry per
        // face. For a mesh without faces the list becomes empty.
        if (indices == 1)
            mesh->faceMaterials.assign(faces, mesh->faceMaterials.empty() ? 0u : mesh->faceMaterials[0]);
        for (;;)
        {
            const Token t = m_lex.Next();
            if (t.kind == Tok::Close)
                break;
            MaterialSlot slot;
            if (t.kind == Tok::Open)
            {
                Token name = m_lex.Next();
                if (name.kind != Tok::Word)
                    return Fail(name, "a material reference names nothing");
                slot.reference = true;
                slot.name = std::string(name.text);
                // A GUID may follow the name and is ignored; Build looks materials up by name
                // alone.
                Token close = m_lex.Next();
                if (close.kind == Tok::Guid)
                    close = m_lex.Next();
                if (close.kind != Tok::Close)
                    return Fail(close, "a material reference is not closed");
            }
            else if (t.kind == Tok::Word && t.text == "Material")
            {
                if (!ReadMaterial(&slot.name, &slot.data))
                    return false;
            }
            else if (t.kind == Tok::Word)
            {
                if (!OpenObject(nullptr) || !SkipRest(1))
                    return false;
                continue;
            }
            else
                return Fail(t, "the material list is not closed");
            if (mesh->materials.size() >= materials)
                return Fail(t, "the material list holds more materials than its count");
            mesh->materials.push_back(std::move(slot));
        }
        if (mesh->materials.size() != materials)
            return Fail("the material list holds fewer materials than its count");
        mesh->hasMaterialList = true;
        return true;
    }

    // Reads the fixed values in the file's order (face colour with alpha, power, specular,
    // emissive) into locals and fills the Direct3D material only when all are there. None of them
    // is an ambient colour, so that is set to black.
    bool ReadMaterial(std::string* name, D3DXMeshMaterialData* out)
    {
        float face[4], power, specular[3], emissive[3];
        if (!OpenObject(name) || !Floats(face, 4) || !Float(&power) || !Floats(specular, 3) ||
            !Floats(emissive, 3))
            return false;
        D3DMATERIAL9& m = out->material;
        m.Diffuse = D3DCOLORVALUE{face[0], face[1], face[2], face[3]};
        m.Ambient = D3DCOLORVALUE{0.f, 0.f, 0.f, 1.f};
        m.Specular = D3DCOLORVALUE{specular[0], specular[1], specular[2], 1.f};
        m.Emissive = D3DCOLORVALUE{emissive[0], emissive[1], emissive[2], 1.f};
        m.Power = power;
        for (;;)
        {
            const Token t = m_lex.Next();
            if (t.kind == Tok::Close)
                return true;
            if (t.kind == Tok::Open)
            {
                if (!SkipRest(1))
                    return false;
                continue;
            }
            if (t.kind != Tok::Word)
                return Fail(t, "the material is not closed");
            if (t.text != "TextureFilename")
            {
                if (!OpenObject(nullptr) || !SkipRest(1))
                    return false;
                continue;
            }
            if (!OpenObject(nullptr))
                return false;
            const Token file = m_lex.Next();
            if (file.kind != Tok::String)
                return Fail(file, "a texture file name is not a quoted string");
            // The first texture is the material's; some exporters double every backslash.
            if (out->textureFilename.empty())
            {
                // Each pass removes one backslash of a pair and searches again from the start, so
                // runs of any length shrink to one: a\\\\b and a\\b both end as a\b. An empty name
                // leaves textureFilename empty, so a later TextureFilename object can still fill
                // it.
                std::string path(file.text);
                for (size_t at; (at = path.find("\\\\")) != std::string::npos;)
                    path.erase(at, 1);
                out->textureFilename = path;
            }
            if (!Expect(Tok::Close, "the texture file name is not closed"))
                return false;
        }
    }

    Lexer m_lex;
};

// ---------------------------------------------------------------------------------------------
// From the file's objects to one mesh.

D3DXMeshMaterialData DefaultMaterial()
{
    D3DXMeshMaterialData grey;
    grey.material.Diffuse = D3DCOLORVALUE{0.5f, 0.5f, 0.5f, 1.f};
    grey.material.Ambient = D3DCOLORVALUE{0.f, 0.f, 0.f, 1.f};
    grey.material.Specular = D3DCOLORVALUE{0.f, 0.f, 0.f, 1.f};
    grey.material.Emissive = D3DCOLORVALUE{0.f, 0.f, 0.f, 1.f};
    grey.material.Power = 1.f;
    return grey;
}

/// The matrix that carries normals through world: with row vectors, a normal goes through the
/// inverse of world's upper 3 x 3, transposed; out holds that inverse, row by row, to be applied as
/// out * n. False when world flattens space and has none.
bool NormalMatrix(const Matrix& world, double out[9])
{
    // Normals need the inverse because uneven scaling tilts surfaces: with x stretched by 2 the
    // inverse holds 0.5 there, and the normal (1, 1, 0) becomes (0.5, 1, 0) before ToWorld
    // rescales it. Only the upper 3 x 3 is taken, as moving a mesh does not turn its normals.
    double b[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            b[r][c] = world.m[r * 4 + c];
    const double det = b[0][0] * (b[1][1] * b[2][2] - b[1][2] * b[2][1]) -
                       b[0][1] * (b[1][0] * b[2][2] - b[1][2] * b[2][0]) +
                       b[0][2] * (b[1][0] * b[2][1] - b[1][1] * b[2][0]);
    // Written as a negation so that a NaN determinant is refused too.
    if (!(std::fabs(det) > 1e-20))
        return false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            // The inverse is the adjugate over the determinant: entry (r, c) is cofactor (c, r).
            const int r0 = (c + 1) % 3, r1 = (c + 2) % 3, c0 = (r + 1) % 3, c1 = (r + 2) % 3;
            // Taking the indices in a cycle gives the cofactor's sign without a separate factor:
            // entry (0, 1) is b[2][1] * b[0][2] - b[2][2] * b[0][1] over det, already negated.
            out[r * 3 + c] = (b[r0][c0] * b[r1][c1] - b[r0][c1] * b[r1][c0]) / det;
        }
    return true;
}

// A vertex as a hash key. The floats are compared as numbers, not as bits, so 0 and -0 are equal.
// NaN would equal nothing, not even itself, but ToWorld and Float have let only finite values
// through.
struct VertexKey
{
    float f[8];
    bool operator==(const VertexKey& o) const
    {
        for (int i = 0; i < 8; ++i)
            if (f[i] != o.f[i])
                return false;
        return true;
    }
};

struct VertexKeyHash
{
    size_t operator()(const VertexKey& k) const
    {
        size_t h = 1469598103934665603ull;
        for (float v : k.f)
        {
            uint32_t bits;
            v += 0.f; // -0 and 0 are one value
            std::memcpy(&bits, &v, 4);
            h = (h ^ bits) * 1099511628211ull;
        }
        return h;
    }
};

/// One mesh's data in world space, each corner as a finished vertex.
struct WorldMesh
{
    std::vector<D3DXMeshVertex> corners; ///< every face's corners, faces one after the other
    std::vector<uint32_t> faceStart;
    std::vector<uint32_t> faceMaterial; ///< into the finished mesh's materials
};

bool Fail(std::string* error, const char* what)
{
    if (error)
        *error = what;
    return false;
}

/// Turns the file's meshes into corners in world space. Vertices go through their frames' transforms
/// and normals through the matching normal transform; missing normals are made per face (Direct3D's
/// clockwise front faces, left-handed).
bool ToWorld(const Reader& file, const FileMesh& mesh, uint32_t materialBase, uint32_t defaultMaterial,
             WorldMesh* out, std::string* error)
{
    Matrix world;
    // Climbs from the mesh's frame to the root, multiplying each parent on the right, so the
    // innermost transform is applied first. Reader allows no chain longer than kMaxFrameDepth, so
    // the depth limit never cuts one short.
    for (int f = mesh.frame, depth = 0; f >= 0 && depth <= kMaxFrameDepth; f = file.frames[f].parent, ++depth)
        world = world.Then(file.frames[f].local);
    const bool identity = world.IsIdentity();
    double normalMatrix[9] = {};
    // When world is the identity or has no inverse, normals keep the file's values, lengths
    // included.
    const bool transformNormals = !identity && NormalMatrix(world, normalMatrix);

    const size_t faces = mesh.faceStart.size() - 1;
    // Stops an oversized mesh before its corner array is allocated; the limit on joined vertices
    // follows in Assemble.
    if (mesh.corners.size() > kMaxVertices * 3)
        return Fail(error, "the mesh has too many vertices");
    out->faceStart = mesh.faceStart;
    out->faceMaterial.resize(faces);
    out->corners.resize(mesh.corners.size());
    for (size_t f = 0; f < faces; ++f)
    {
        // A mesh numbers its own materials from 0, and the base shifts them into the finished
        // list. If earlier meshes brought two materials, this mesh's material 1 becomes 3.
        out->faceMaterial[f] = mesh.hasMaterialList ? materialBase + mesh.faceMaterials[f] : defaultMaterial;
        for (uint32_t c = mesh.faceStart[f]; c < mesh.faceStart[f + 1]; ++c)
        {
            const uint32_t index = mesh.corners[c];
            const float* p = &mesh.positions[size_t(index) * 3];
            D3DXMeshVertex& v = out->corners[c];
            v = D3DXMeshVertex{};
            if (identity)
            {
                v.x = p[0];
                v.y = p[1];
                v.z = p[2];
            }
            else
            {
                const float* m = world.m;
                v.x = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
                v.y = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
                v.z = p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14];
            }
            if (mesh.hasUvs)
            {
                v.u = mesh.uvs[size_t(index) * 2];
                v.v = mesh.uvs[size_t(index) * 2 + 1];
            }
            if (mesh.hasNormals)
            {
                const float* n = &mesh.normals[size_t(mesh.normalCorners[c]) * 3];
                float t[3] = {n[0], n[1], n[2]};
                if (transformNormals)
                {
                    const double* a = normalMatrix;
                    const double m[3] = {n[0] * a[0] + n[1] * a[1] + n[2] * a[2], n[0] * a[3] + n[1] * a[4] + n[2] * a[5],
                                         n[0] * a[6] + n[1] * a[7] + n[2] * a[8]};
                    const double length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
                    const double scale = length > 0 ? 1 / length : 0;
                    for (int k = 0; k < 3; ++k)
                        t[k] = static_cast<float>(m[k] * scale);
                }
                v.nx = t[0];
                v.ny = t[1];
                v.nz = t[2];
            }
        }
        // Uses the corners already in world space, so these normals need no transform of their
        // own. Faces with fewer than three corners get none and are dropped in Assemble.
        if (!mesh.hasNormals && mesh.faceStart[f + 1] - mesh.faceStart[f] >= 3)
        {
            // In double: the edges of far-apart float vertices overflow float when multiplied.
            D3DXMeshVertex* c = &out->corners[mesh.faceStart[f]];
            // The normal is the cross product of the edges from corner 0 to corner 1 and to the
            // last corner, shared by the whole face. For (0,0,0), (0,1,0), (1,0,0), clockwise when
            // looking along +z, it is (0, 0, -1), towards the viewer. Edges without area between
            // them give a zero normal.
            const double e1[3] = {double(c[1].x) - c[0].x, double(c[1].y) - c[0].y, double(c[1].z) - c[0].z};
            const size_t last = mesh.faceStart[f + 1] - mesh.faceStart[f] - 1;
            const double e2[3] = {double(c[last].x) - c[0].x, double(c[last].y) - c[0].y, double(c[last].z) - c[0].z};
            const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                 e1[0] * e2[1] - e1[1] * e2[0]};
            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            const double scale = length > 0 ? 1 / length : 0;
            for (size_t k = 0; k <= last; ++k)
            {
                c[k].nx = static_cast<float>(n[0] * scale);
                c[k].ny = static_cast<float>(n[1] * scale);
                c[k].nz = static_cast<float>(n[2] * scale);
            }
        }
    }
    // A transform may carry a finite vertex or normal past the float range.
    for (const D3DXMeshVertex& v : out->corners)
        for (float value : {v.x, v.y, v.z, v.nx, v.ny, v.nz})
            if (!std::isfinite(value))
                return Fail(error, "a frame transform carries a vertex past the range of numbers");
    return true;
}

/// Subsets in material order, faces in file order within each; polygons become fans; vertices
/// that agree in every value are joined within a subset.
bool Assemble(const std::vector<WorldMesh>& meshes, size_t materialCount, D3DXMeshData* out, std::string* error)
{
    // One pass per material puts its triangles next to each other. joined starts empty in each
    // pass, so a vertex used by two materials is stored twice and no subset shares vertices with
    // another.
    for (uint32_t material = 0; material < materialCount; ++material)
    {
        std::unordered_map<VertexKey, uint32_t, VertexKeyHash> joined;
        const auto add = [&](const D3DXMeshVertex& v) {
            VertexKey key;
            // Takes the first 32 bytes of the vertex, so D3DXMeshVertex must begin with its eight
            // floats, without gaps.
            std::memcpy(key.f, &v, sizeof key.f);
            // The candidate index is the current length, read before the push. If an equal vertex
            // is already there, emplace changes nothing and the index stored earlier is returned.
            const auto found = joined.emplace(key, static_cast<uint32_t>(out->vertices.size()));
            if (found.second)
                out->vertices.push_back(v);
            return found.first->second;
        };
        for (const WorldMesh& mesh : meshes)
            for (size_t f = 0; f + 1 < mesh.faceStart.size(); ++f)
            {
                const uint32_t n = mesh.faceStart[f + 1] - mesh.faceStart[f];
                if (mesh.faceMaterial[f] != material || n < 3)
                    continue;
                const D3DXMeshVertex* c = &mesh.corners[mesh.faceStart[f]];
                // A face of n corners gives n - 2 triangles around corner 0: a quad becomes 0, 1,
                // 2 and 0, 2, 3, keeping its winding. attributes gets one entry per triangle, in
                // step with three indices.
                for (uint32_t k = 1; k + 1 < n; ++k)
                {
                    out->indices.push_back(add(c[0]));
                    out->indices.push_back(add(c[k]));
                    out->indices.push_back(add(c[k + 1]));
                    out->attributes.push_back(material);
                }
                if (out->vertices.size() > kMaxVertices)
                    return Fail(error, "the mesh has too many vertices");
            }
    }
    return true;
}

// The materials are listed first, because ToWorld needs each mesh's base and the default's number,
// and Assemble needs their total. A file in which no face has three corners is refused for having
// no triangles.
bool Build(const Reader& file, D3DXMeshData* out, std::string* error)
{
    if (file.meshes.empty())
        return Fail(error, "the file holds no mesh");
    *out = D3DXMeshData();
    // Each mesh's materials in file order, references found by name among the top-level ones (the
    // first of a name).
    std::unordered_map<std::string, const Named*> byName;
    // The map points into file.globalMaterials, which no longer changes once reading is done.
    for (const Named& named : file.globalMaterials)
        byName.emplace(named.name, &named);
    std::vector<uint32_t> bases;
    for (const FileMesh& mesh : file.meshes)
    {
        bases.push_back(static_cast<uint32_t>(out->materials.size()));
        for (const MaterialSlot& slot : mesh.materials)
        {
            if (!slot.reference)
            {
                out->materials.push_back(slot.data);
                continue;
            }
            const auto entry = byName.find(slot.name);
            const Named* found = entry == byName.end() ? nullptr : entry->second;
            if (!found)
            {
                if (error)
                    *error = "the material list names \"" + slot.name + "\", which the file does not hold";
                return false;
            }
            // Copied for each reference: a material used by two meshes appears twice, and their
            // triangles stay in separate subsets.
            out->materials.push_back(found->data);
        }
    }
    // Meshes without a material list share one plain material.
    uint32_t defaultMaterial = 0;
    bool needsDefault = false;
    for (const FileMesh& mesh : file.meshes)
        needsDefault = needsDefault || !mesh.hasMaterialList;
    if (needsDefault)
    {
        // Added last, so that the bases already handed out stay right.
        defaultMaterial = static_cast<uint32_t>(out->materials.size());
        out->materials.push_back(DefaultMaterial());
    }
    std::vector<WorldMesh> world(file.meshes.size());
    for (size_t i = 0; i < file.meshes.size(); ++i)
        if (!ToWorld(file, file.meshes[i], bases[i], defaultMaterial, &world[i], error))
            return false;
    if (!Assemble(world, out->materials.size(), out, error))
        return false;
    if (out->indices.empty())
        return Fail(error, "the file holds no triangles");
    return true;
}

bool ReadHeader(const char* text, size_t size, std::string* error)
{
    // "xof 0303txt 0032": magic, version (major 03), format, float size.
    if (size < 16 || std::memcmp(text, "xof 03", 6) != 0 || !std::isdigit(static_cast<unsigned char>(text[6])) ||
        !std::isdigit(static_cast<unsigned char>(text[7])))
        return Fail(error, "the file is not a DirectX .x file");
    if (std::memcmp(text + 8, "txt ", 4) != 0)
        return Fail(error, "only text .x files are read");
    // The float size is checked but changes nothing further: the numbers are written as text and
    // read as float either way.
    if (std::memcmp(text + 12, "0032", 4) != 0 && std::memcmp(text + 12, "0064", 4) != 0)
        return Fail(error, "the file is not a DirectX .x file");
    return true;
}

} // namespace

bool D3DXReadXFile(const std::string& nativePath, D3DXMeshData* out, std::string* error)
{
    if (!out)
        return false;
    std::string bytes;
    const WinFileRefusal refusal = WinReadRegularFile(nativePath, kMaxXFileBytes, &bytes);
    if (refusal != WinFileRefusal::None)
        return Fail(error, WinFileRefusalText(refusal));
    return D3DXReadXFileInMemory(bytes.data(), bytes.size(), out, error);
}

// The reader's tokens are views into data, so the buffer must stay unchanged until this returns;
// what reaches *out is copied. *out is first written in Build and holds a usable mesh only when
// the result is true. A null error is allowed.
bool D3DXReadXFileInMemory(const void* data, size_t size, D3DXMeshData* out, std::string* error)
{
    if (!out || !data || size == 0)
        return Fail(error, "no mesh data");
    const char* text = static_cast<const char*>(data);
    if (!ReadHeader(text, size, error))
        return false;
    Reader reader(text + 16, text + size);
    if (!reader.Read())
    {
        if (error)
            *error = reader.error;
        return false;
    }
    return Build(reader, out, error);
}
