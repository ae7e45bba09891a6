// IDirect3DDevice9 over GL 3.3 core (see D3D9.h for the conventions kept).
#include "Platform/D3D9/Device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/Win32/Window.h"

namespace
{
// The fixed-function pipeline the engine uses, as one program with switches in uniforms.
const char* const kFixedVertexSource = R"(#version 330 core
in vec4 te_Position;
in vec4 te_Color0;
in vec4 te_TexCoord0;
uniform mat4 te_WorldViewProj;
uniform int te_PreTransformed;
uniform vec4 te_Viewport;
out vec4 te_vColor;
out vec4 te_vTexCoord0;
void main()
{
    if (te_PreTransformed != 0)
    {
        // Pixels with Direct3D 9's pixel centres (integer coordinates), relative to the target.
        float w = te_Position.w != 0.0 ? 1.0 / te_Position.w : 1.0;
        vec2 ndc = vec2((te_Position.x + 0.5 - te_Viewport.x) / te_Viewport.z * 2.0 - 1.0,
                        1.0 - (te_Position.y + 0.5 - te_Viewport.y) / te_Viewport.w * 2.0);
        gl_Position = vec4(ndc, te_Position.z, 1.0) * w;
    }
    else
        gl_Position = te_WorldViewProj * vec4(te_Position.xyz, 1.0);
    te_vColor = te_Color0;
    te_vTexCoord0 = te_TexCoord0;
}
)";

// Pixel half of the fixed pipeline, covering one texture stage. In Arg the low four bits of an
// argument pick texel, texture factor or diffuse, 16 inverts the value and 32 spreads its alpha,
// so 18 reads as the inverted texel. Op takes the Direct3D operation numbers, and 1 (disable)
// passes the diffuse colour through. Passes turns alpha back into a whole number from 0 to 255
// before comparing, so 0.5 counts as 128 and an equality test against the integer reference can
// succeed. SetUniforms feeds the switches.
const char* const kFixedFragmentSource = R"(#version 330 core
in vec4 te_vColor;
in vec4 te_vTexCoord0;
uniform sampler2D te_Sampler0;
uniform int te_ColorOp, te_ColorArg1, te_ColorArg2, te_AlphaOp, te_AlphaArg1, te_AlphaArg2;
uniform vec4 te_TextureFactor;
uniform int te_AlphaTest, te_AlphaFunc;
uniform float te_AlphaRef;
out vec4 te_FragColor;
vec4 Arg(int a, vec4 diffuse, vec4 texel)
{
    int which = a & 15;
    vec4 v = which == 2 ? texel : which == 3 ? te_TextureFactor : diffuse;
    if ((a & 16) != 0) v = vec4(1.0) - v;
    if ((a & 32) != 0) v = vec4(v.a);
    return v;
}
vec4 Op(int op, vec4 a1, vec4 a2, vec4 diffuse)
{
    if (op == 1) return diffuse;
    if (op == 2) return a1;
    if (op == 3) return a2;
    if (op == 5) return 2.0 * a1 * a2;
    if (op == 6) return 4.0 * a1 * a2;
    if (op == 7) return a1 + a2;
    if (op == 8) return a1 + a2 - vec4(0.5);
    if (op == 10) return a1 - a2;
    return a1 * a2;
}
bool Passes(float alpha)
{
    float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
    float r = te_AlphaRef;
    if (te_AlphaFunc == 1) return false;
    if (te_AlphaFunc == 2) return a < r;
    if (te_AlphaFunc == 3) return a == r;
    if (te_AlphaFunc == 4) return a <= r;
    if (te_AlphaFunc == 5) return a > r;
    if (te_AlphaFunc == 6) return a != r;
    if (te_AlphaFunc == 7) return a >= r;
    return true;
}
void main()
{
    vec4 texel = texture(te_Sampler0, te_vTexCoord0.xy);
    vec4 d = te_vColor;
    vec3 rgb = Op(te_ColorOp, Arg(te_ColorArg1, d, texel), Arg(te_ColorArg2, d, texel), d).rgb;
    float a = Op(te_AlphaOp, Arg(te_AlphaArg1, d, texel), Arg(te_AlphaArg2, d, texel), d).a;
    vec4 c = clamp(vec4(rgb, a), 0.0, 1.0);
    if (te_AlphaTest != 0 && !Passes(c.a))
        discard;
    te_FragColor = c;
}
)";

// Direct3D passes float states through DWORD parameters, so the bits are reinterpreted and not
// converted: 0x3F800000 gives 1.0. The memcpy keeps this clear of the strict aliasing rule that a
// pointer cast would break.
float AsFloat(DWORD bits)
{
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

// Inverse of AsFloat, used when SetDefaultStates fills float-valued states. A plain cast would
// store 1 for 1.0, which AsFloat would later read back as a tiny denormal.
DWORD FloatBits(float f)
{
    DWORD bits;
    memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Serves the depth test and both stencil faces. D3DCMP_ALWAYS goes through the default, and so
// does a value outside the enumeration such as 0, which therefore lets everything pass.
GLenum Compare(DWORD cmp)
{
    switch (cmp)
    {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// Maps one blend factor. D3DBLEND_BOTHSRCALPHA and D3DBLEND_BOTHINVSRCALPHA have no single GL
// counterpart and fall to GL_ONE here; ApplyRenderStates replaces the whole source and destination
// pair for them.
GLenum Blend(DWORD blend)
{
    switch (blend)
    {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
    }
}

// The subtraction order is the same in both APIs: SUBTRACT is source minus destination and
// REVSUBTRACT the opposite. Addition is the answer for D3DBLENDOP_ADD and for unknown values.
GLenum BlendOp(DWORD op)
{
    switch (op)
    {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// The names cross over here. Direct3D's INCRSAT and DECRSAT stop at the ends of the range, which
// GL calls plain INCR and DECR, while Direct3D's INCR and DECR wrap around and need the _WRAP
// forms. KEEP covers the remaining values.
GLenum StencilOp(DWORD op)
{
    switch (op)
    {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

// Translates one address mode for UpdateSampler, which calls it once per axis. D3DTADDRESS_WRAP
// and unknown values repeat.
GLint Address(DWORD mode)
{
    switch (mode)
    {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
    }
}

// Unpacks 0xAARRGGBB into the red, green, blue, alpha order GL calls expect. For example
// 0x80FF0000 becomes {1, 0, 0, 0.502}. The caller supplies room for four floats.
void ColorToFloats(D3DCOLOR c, float* out)
{
    out[0] = ((c >> 16) & 0xFF) / 255.f;
    out[1] = ((c >> 8) & 0xFF) / 255.f;
    out[2] = (c & 0xFF) / 255.f;
    out[3] = ((c >> 24) & 0xFF) / 255.f;
}

D3DMATRIX Identity()
{
    D3DMATRIX m = {};
    m._11 = m._22 = m._33 = m._44 = 1.f;
    return m;
}

// Computes a times b in row-vector order, so the transform in a is applied first; SetUniforms
// relies on this for world, then view, then projection. The sum goes into a local matrix, so an
// argument may also be the variable that receives the result.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            float sum = 0.f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

// The part of a glVertexAttribPointer call that depends on the element type alone. Buffer, stride
// and offset come from the stream and are added in BindAttributes.
struct AttribType
{
    // Component count from 1 to 4, or the token GL_BGRA, which GL accepts in this position for
    // normalized unsigned bytes.
    GLint size;
    GLenum type;
    GLboolean normalized;
};

// Returns false for a type with no entry, leaving *out untouched. CreateVertexDeclaration uses
// that to reject a declaration up front, and BindAttributes to skip the element. A false third
// field means integers reach the shader as their plain value: 255 in UBYTE4 arrives as 255.0, in
// UBYTE4N as 1.0.
bool DeclType(BYTE type, AttribType* out)
{
    switch (type)
    {
    case D3DDECLTYPE_FLOAT1: *out = {1, GL_FLOAT, GL_FALSE}; return true;
    case D3DDECLTYPE_FLOAT2: *out = {2, GL_FLOAT, GL_FALSE}; return true;
    case D3DDECLTYPE_FLOAT3: *out = {3, GL_FLOAT, GL_FALSE}; return true;
    case D3DDECLTYPE_FLOAT4: *out = {4, GL_FLOAT, GL_FALSE}; return true;
    // A D3DCOLOR lies in little-endian memory as blue, green, red, alpha. GL_BGRA makes GL swap
    // red and blue while fetching, so the vertex data needs no conversion.
    case D3DDECLTYPE_D3DCOLOR: *out = {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE}; return true;
    case D3DDECLTYPE_UBYTE4: *out = {4, GL_UNSIGNED_BYTE, GL_FALSE}; return true;
    case D3DDECLTYPE_UBYTE4N: *out = {4, GL_UNSIGNED_BYTE, GL_TRUE}; return true;
    case D3DDECLTYPE_SHORT2: *out = {2, GL_SHORT, GL_FALSE}; return true;
    case D3DDECLTYPE_SHORT4: *out = {4, GL_SHORT, GL_FALSE}; return true;
    case D3DDECLTYPE_SHORT2N: *out = {2, GL_SHORT, GL_TRUE}; return true;
    case D3DDECLTYPE_SHORT4N: *out = {4, GL_SHORT, GL_TRUE}; return true;
    case D3DDECLTYPE_USHORT2N: *out = {2, GL_UNSIGNED_SHORT, GL_TRUE}; return true;
    case D3DDECLTYPE_USHORT4N: *out = {4, GL_UNSIGNED_SHORT, GL_TRUE}; return true;
    case D3DDECLTYPE_FLOAT16_2: *out = {2, GL_HALF_FLOAT, GL_FALSE}; return true;
    case D3DDECLTYPE_FLOAT16_4: *out = {4, GL_HALF_FLOAT, GL_FALSE}; return true;
    default: return false;
    }
}

// Gives a compiled shader object, or 0 after printing the log and deleting the failed object. Init
// treats 0 from either stage as a failure of the whole device.
GLuint CompileStage(GLenum stage, const char* source)
{
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        // One byte is held back from the size passed to GL and the array starts zeroed, so the
        // text is terminated even when a long log is cut.
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        fprintf(stderr, "D3D9: fixed-function shader does not compile:\n%s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Replaces a counted reference held in a slot; either side may be null. The new object gains its
// reference before the old one loses its own. With the order reversed, setting an object again to
// the slot that holds its last reference would destroy it and then store a dangling pointer.
template <class T>
void Rebind(T*& slot, T* value)
{
    if (value)
        value->AddRef();
    if (slot)
        slot->Release();
    slot = value;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle

teD3DDevice::teD3DDevice(teD3D9* parent, SDL_Window* window, HWND hwnd, const D3DPRESENT_PARAMETERS& params)
    : m_parent(parent), m_window(window), m_hwnd(hwnd), m_params(params)
{
    // The device keeps its parent and its window alive until the destructor gives both back. The
    // constructing thread is recorded as the device thread, which MakeCurrent uses to choose
    // between the two contexts. No GL work happens here; that waits for Init.
    m_parent->AddRef();
    m_deviceThread = std::this_thread::get_id();
    WinRetainSDLWindow(m_window);
}

teD3DDevice::~teD3DDevice()
{
    // The observer's callback captures this device, so it is unregistered before any member is
    // torn down.
    if (m_observer)
        WinRemoveEventObserver(m_observer);
    // Without a context nothing was created in GL, as happens when Init fails at its first step.
    // Otherwise the context is made current first, because releasing surfaces, shaders and buffers
    // may delete GL objects and those calls need it.
    if (m_context)
    {
        MakeCurrent();
        ReleaseBindings();
        SAFE_RELEASE(m_backBuffer);
        SAFE_RELEASE(m_autoDepth);
        for (auto& entry : m_programs)
            glDeleteProgram(entry.second.program);
        m_programs.clear();
        glDeleteShader(m_fixedVertex);
        glDeleteShader(m_fixedFragment);
        glDeleteFramebuffers(1, &m_framebuffer);
        glDeleteFramebuffers(2, m_blitFramebuffers);
        glDeleteVertexArrays(1, &m_vertexArray);
        glDeleteBuffers(1, &m_upVertices.name);
        glDeleteBuffers(1, &m_upIndices.name);
        glDeleteSamplers(TE_D3D_MAX_SAMPLERS, m_samplers);
        glDeleteTextures(1, &m_whiteTexture);
        // No context may stay current while it is being deleted, so this thread lets go first. The
        // loader context goes before its hidden window, and the main context last, after
        // everything made in it.
        SDL_GL_MakeCurrent(m_window, nullptr);
        if (m_loaderContext)
            SDL_GL_DeleteContext(m_loaderContext);
        if (m_loaderWindow)
            SDL_DestroyWindow(m_loaderWindow);
        SDL_GL_DeleteContext(m_context);
    }
    WinReleaseSDLWindow(m_window);
    m_parent->Release();
}

// Order matters throughout: the context must be current before any GL query, the samplers must
// exist before SetDefaultStates writes them, and the back buffer must exist before it can be bound
// as target 0. A false return leaves whatever was created so far to the destructor.
bool teD3DDevice::Init()
{
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context)
    {
        fprintf(stderr, "D3D9: no OpenGL 3.3 core context: %s\n", SDL_GetError());
        return false;
    }
    MakeCurrent();
    // The background loader's context: shared with this one, current on a hidden 1 x 1 window
    // (a window surface can be current on one thread only). Without it, only this thread may
    // touch the device.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    m_loaderWindow = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (m_loaderWindow)
    {
        m_loaderContext = SDL_GL_CreateContext(m_loaderWindow);
        // Creating a context also makes it current on this thread. It is released here so that
        // another thread can take it, as a context can be current on one thread at a time, and
        // then the main context is restored.
        SDL_GL_MakeCurrent(m_loaderContext ? m_loaderWindow : m_window, nullptr);
        SDL_GL_MakeCurrent(m_window, m_context);
    }
    // Clip control is a hard requirement because the rest of the code never flips: viewport,
    // scissor and clear rectangles are passed on with Direct3D's top-left coordinates, and winding
    // is read as seen on screen.
    if (epoxy_gl_version() < 45 && !epoxy_has_gl_extension("GL_ARB_clip_control"))
    {
        fprintf(stderr, "D3D9: the GL driver has no clip control (GL 4.5 or GL_ARB_clip_control)\n");
        return false;
    }
    // Immediate presentation switches waiting for the vertical blank off; every other interval
    // value becomes a wait of one. Reset repeats this choice for its new parameters.
    SDL_GL_SetSwapInterval(m_params.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    // Puts the origin at the upper left and clip-space depth in 0 to 1, both as in Direct3D.
    // Projection matrices can then be used unchanged and row 0 of a render target is its top row.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // Remembered once because CopyUnscaled asks on every copy. When it is false, StretchRect does
    // all its work with framebuffer blits.
    m_copyImage = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image");
    glGenFramebuffers(1, &m_framebuffer);
    glGenFramebuffers(2, m_blitFramebuffers);
    glGenVertexArrays(1, &m_vertexArray);
    // The one vertex array stays bound: every draw specifies its attributes in it.
    glBindVertexArray(m_vertexArray);
    glGenBuffers(1, &m_upVertices.name);
    glGenBuffers(1, &m_upIndices.name);
    glGenSamplers(TE_D3D_MAX_SAMPLERS, m_samplers);
    // Texture work outside of draws happens on this unit, so it does not disturb the units that
    // BindTextures mirrors.
    glActiveTexture(GL_TEXTURE0 + kScratchUnit);
    glGenTextures(1, &m_whiteTexture);
    glBindTexture(GL_TEXTURE_2D, m_whiteTexture);
    const uint32_t white = 0xFFFFFFFFu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    // The texture has a single level. Without this limit GL would count it incomplete under a
    // mipmapping filter, and it would then sample as black instead of white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_fixedVertex = CompileStage(GL_VERTEX_SHADER, kFixedVertexSource);
    m_fixedFragment = CompileStage(GL_FRAGMENT_SHADER, kFixedFragmentSource);
    if (!m_fixedVertex || !m_fixedFragment || !CreateBackBuffer())
        return false;
    SetDefaultStates();

    // A full-screen device loses itself when its window is minimised, as Direct3D's does.
    Uint32 windowId = SDL_GetWindowID(m_window);
    // The callback only marks the device as lost. Present starts to fail from then on, and the
    // application learns through TestCooperativeLevel that a Reset is due. Windowed devices are
    // left alone, and m_params is read at the time of the event, so a later change of mode counts.
    m_observer = WinAddEventObserver([this, windowId](const SDL_Event& e) {
        if (e.type == SDL_WINDOWEVENT && e.window.windowID == windowId &&
            e.window.event == SDL_WINDOWEVENT_MINIMIZED && !m_params.Windowed)
            m_lost = LostState::Lost;
    });
    // An error left by any earlier step turns up here, so a single check at the end covers the
    // object creation above.
    return glGetError() == GL_NO_ERROR;
}

// Builds the back buffer, and the depth surface if asked for, from m_params. Missing values are
// filled in place, which is how Reset can report them to its caller. Init and Reset both follow it
// with SetDefaultStates, which binds the new surfaces; a false return can leave the device without
// one or both of them.
bool teD3DDevice::CreateBackBuffer()
{
    if (m_params.BackBufferWidth == 0 || m_params.BackBufferHeight == 0)
    {
        int w = 0, h = 0;
        SDL_GetWindowSize(m_window, &w, &h);
        // A minimised or collapsed window can report 0, and a surface needs at least one pixel
        // each way.
        m_params.BackBufferWidth = static_cast<UINT>(std::max(1, w));
        m_params.BackBufferHeight = static_cast<UINT>(std::max(1, h));
    }
    if (m_params.BackBufferFormat == D3DFMT_UNKNOWN)
        m_params.BackBufferFormat = D3DFMT_X8R8G8B8;
    if (m_params.BackBufferFormat != D3DFMT_X8R8G8B8 && m_params.BackBufferFormat != D3DFMT_A8R8G8B8)
        return false;
    // Drops only the device's own references. An old surface that is still bound or held by the
    // application would live on, which is why Reset calls ReleaseBindings first.
    SAFE_RELEASE(m_backBuffer);
    SAFE_RELEASE(m_autoDepth);
    D3DSURFACE_DESC desc = {};
    desc.Format = m_params.BackBufferFormat;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = D3DUSAGE_RENDERTARGET;
    desc.Pool = D3DPOOL_DEFAULT;
    desc.Width = m_params.BackBufferWidth;
    desc.Height = m_params.BackBufferHeight;
    m_backBuffer = new teD3DSurface(this, desc, false);
    if (!m_backBuffer->Valid())
        return false;
    if (m_params.EnableAutoDepthStencil)
    {
        desc.Format = m_params.AutoDepthStencilFormat;
        desc.Usage = D3DUSAGE_DEPTHSTENCIL;
        // The automatic format comes from the application, so it must be both known and a depth
        // format. The description is otherwise reused from the back buffer, which keeps the two
        // surfaces the same size.
        teGLFormat f;
        if (!teGetGLFormat(desc.Format, &f) || !f.depth)
            return false;
        m_autoDepth = new teD3DSurface(this, desc, false);
        if (!m_autoDepth->Valid())
            return false;
    }
    return true;
}

// Empties every slot that holds a reference, each left null by the release. The destructor needs
// this while the context still exists, and Reset needs it so that no binding keeps an old target
// alive. Render, sampler and stage states are not touched; SetDefaultStates handles those.
void teD3DDevice::ReleaseBindings()
{
    for (auto& rt : m_renderTargets)
        SAFE_RELEASE(rt);
    SAFE_RELEASE(m_depthStencil);
    for (auto& t : m_textures)
        SAFE_RELEASE(t);
    for (auto& s : m_streams)
    {
        SAFE_RELEASE(s.buffer);
        // Clears offset and stride too, so no stale layout stays behind for the next buffer.
        s = Stream();
    }
    SAFE_RELEASE(m_indices);
    SAFE_RELEASE(m_declaration);
    SAFE_RELEASE(m_vertexShader);
    SAFE_RELEASE(m_pixelShader);
    m_fvf = 0;
}

// Brings states, transforms, material and targets to Direct3D's starting values. Everything is
// zeroed first, so only defaults other than zero are listed. It must run after CreateBackBuffer,
// whose surfaces it binds and whose size sets the viewport and the scissor rectangle.
void teD3DDevice::SetDefaultStates()
{
    std::fill(std::begin(m_renderStates), std::end(m_renderStates), 0u);
    auto rs = [&](D3DRENDERSTATETYPE s, DWORD v) { m_renderStates[s] = v; };
    // The depth test starts on only for a device that made its own depth surface, as Direct3D
    // specifies.
    rs(D3DRS_ZENABLE, m_params.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE);
    rs(D3DRS_FILLMODE, D3DFILL_SOLID);
    rs(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    rs(D3DRS_ZWRITEENABLE, TRUE);
    rs(D3DRS_LASTPIXEL, TRUE);
    rs(D3DRS_SRCBLEND, D3DBLEND_ONE);
    rs(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    rs(D3DRS_CULLMODE, D3DCULL_CCW);
    rs(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    rs(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
    // Float states are stored as bit patterns because readers get them back through AsFloat.
    rs(D3DRS_FOGSTART, FloatBits(0.f));
    rs(D3DRS_FOGEND, FloatBits(1.f));
    rs(D3DRS_FOGDENSITY, FloatBits(1.f));
    rs(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    rs(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    rs(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    rs(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    rs(D3DRS_STENCILMASK, 0xFFFFFFFFu);
    rs(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
    rs(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
    rs(D3DRS_CLIPPING, TRUE);
    rs(D3DRS_LIGHTING, TRUE);
    rs(D3DRS_COLORVERTEX, TRUE);
    rs(D3DRS_LOCALVIEWER, TRUE);
    rs(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    rs(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
    rs(D3DRS_POINTSIZE, FloatBits(1.f));
    rs(D3DRS_POINTSIZE_MIN, FloatBits(1.f));
    rs(D3DRS_POINTSIZE_MAX, FloatBits(64.f));
    rs(D3DRS_POINTSCALE_A, FloatBits(1.f));
    rs(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
    rs(D3DRS_MULTISAMPLEMASK, 0xFFFFFFFFu);
    rs(D3DRS_COLORWRITEENABLE, 0xF);
    rs(D3DRS_COLORWRITEENABLE1, 0xF);
    rs(D3DRS_COLORWRITEENABLE2, 0xF);
    rs(D3DRS_COLORWRITEENABLE3, 0xF);
    rs(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    rs(D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP);
    rs(D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP);
    rs(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP);
    rs(D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS);
    rs(D3DRS_BLENDFACTOR, 0xFFFFFFFFu);
    rs(D3DRS_SRCBLENDALPHA, D3DBLEND_ONE);
    rs(D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO);
    rs(D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD);

    for (DWORD s = 0; s < TE_D3D_MAX_SAMPLERS; ++s)
    {
        DWORD* st = m_samplerStates[s];
        std::fill(st, st + TE_D3DSAMP_COUNT, 0u);
        st[D3DSAMP_ADDRESSU] = st[D3DSAMP_ADDRESSV] = st[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        st[D3DSAMP_MAGFILTER] = st[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        st[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        st[D3DSAMP_MAXANISOTROPY] = 1;
        // Written to GL at once and not merely marked dirty. UpdateSampler also fills the mirror
        // of applied values, so afterwards mirror and GL agree and the dirty mask can be cleared.
        UpdateSampler(s);
    }
    m_samplersDirty = 0;
    for (DWORD t = 0; t < TE_D3D_MAX_TEXTURE_STAGES; ++t)
    {
        DWORD* st = m_stageStates[t];
        std::fill(st, st + TE_D3DTSS_COUNT, 0u);
        // Stage 0 starts by multiplying texture and current colour and the later stages start
        // disabled. Of these states, SetUniforms passes on the ones of stage 0.
        st[D3DTSS_COLOROP] = t == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        st[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        st[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        st[D3DTSS_ALPHAOP] = t == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        st[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        st[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        st[D3DTSS_TEXCOORDINDEX] = t;
        st[D3DTSS_COLORARG0] = st[D3DTSS_ALPHAARG0] = st[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    m_transforms.clear();
    m_material = D3DMATERIAL9{};
    Rebind<teD3DSurface>(m_renderTargets[0], m_backBuffer);
    // Only target 0 is bound after a reset, so the extra targets are released.
    for (int i = 1; i < 4; ++i)
        SAFE_RELEASE(m_renderTargets[i]);
    Rebind<teD3DSurface>(m_depthStencil, m_autoDepth);
    m_viewport = {0, 0, m_params.BackBufferWidth, m_params.BackBufferHeight, 0.f, 1.f};
    m_scissor = {0, 0, static_cast<LONG>(m_params.BackBufferWidth), static_cast<LONG>(m_params.BackBufferHeight)};
    // Both flags force the next draw or clear to push the new targets and states to GL, whatever
    // it held before.
    m_framebufferDirty = true;
    m_renderStatesDirty = true;
}

// Picks the context by thread: the main one for the device thread, the loader's for any other.
// When no loader context could be made, every thread is treated as the device thread. The
// comparison with the current context spares a costly switch on each call.
void teD3DDevice::MakeCurrent()
{
    bool deviceThread = std::this_thread::get_id() == m_deviceThread || !m_loaderContext;
    SDL_GLContext wanted = deviceThread ? m_context : m_loaderContext;
    if (SDL_GL_GetCurrentContext() != wanted)
        SDL_GL_MakeCurrent(deviceThread ? m_window : m_loaderWindow, wanted);
}

// Objects changed in one shared context are sure to be seen by another only after the commands
// have completed. glFinish gives that guarantee before work from the loader thread is used by the
// device thread; on the device thread itself the call does nothing.
void teD3DDevice::FinishIfOffThread()
{
    if (std::this_thread::get_id() != m_deviceThread)
    {
        glFinish();
        teD3DCounterSet::Add(m_counters.waits);
    }
}

// Removes every linked program that used the given shader in either stage. GL may hand a deleted
// name out again, and a stale entry would then pair the new shader with an old program. Pairs that
// failed to link hold program 0, which glDeleteProgram ignores.
void teD3DDevice::ForgetShader(GLuint name)
{
    NoteDeletion();
    std::lock_guard<std::mutex> lock(m_programLock);
    for (auto it = m_programs.begin(); it != m_programs.end();)
    {
        if (it->first.first == name || it->first.second == name)
        {
            glDeleteProgram(it->second.program);
            it = m_programs.erase(it);
        }
        else
            ++it;
    }
}

// ---------------------------------------------------------------------------------------------
// Device state, scenes and presentation

namespace
{
/// Gives the caller a reference to a bound object (or null), as every Get* of a binding does.
template <class Held, class Out>
HRESULT HandOut(Held* held, Out** out)
{
    // The caller owns the added reference and must release it. An empty slot yields null with
    // D3D_OK, unlike the getters for render targets and depth surface, which answer
    // D3DERR_NOTFOUND.
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = held;
    if (held)
        held->AddRef();
    return D3D_OK;
}
} // namespace

// Walks through the loss in two steps. The first call after a loss reports D3DERR_DEVICELOST and
// moves on; later calls report D3DERR_DEVICENOTRESET until a Reset succeeds. An application that
// polls in a loop therefore gets to see both answers.
HRESULT teD3DDevice::TestCooperativeLevel()
{
    switch (m_lost)
    {
    case LostState::Lost:
        m_lost = LostState::NotReset;
        return D3DERR_DEVICELOST;
    case LostState::NotReset: return D3DERR_DEVICENOTRESET;
    default: return D3D_OK;
    }
}

// Rebuilds the targets for new parameters and returns all state to its defaults; every binding is
// gone afterwards. The caller's structure receives the size and format actually chosen. On failure
// the device remains in the not-reset state, so the application may try again.
HRESULT teD3DDevice::Reset(D3DPRESENT_PARAMETERS* presentationParameters)
{
    if (!presentationParameters)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    // One-shot switch behind TeD3DFailNextReset. It fails before anything is released, so bindings
    // and parameters survive.
    if (m_failNextReset)
    {
        m_failNextReset = false;
        m_lost = LostState::NotReset;
        return D3DERR_INVALIDCALL;
    }
    bool wasWindowed = m_params.Windowed != FALSE;
    D3DPRESENT_PARAMETERS previous = m_params;
    m_params = *presentationParameters;
    if (!m_params.hDeviceWindow)
        m_params.hDeviceWindow = m_hwnd;
    // The old back buffer is normally bound as target 0. Letting go here allows CreateBackBuffer
    // to free it before the new one is allocated.
    ReleaseBindings();
    if (!CreateBackBuffer())
    {
        // The previous parameters return and the targets are built again from them, so m_params
        // does not describe a mode that was refused.
        m_params = previous;
        CreateBackBuffer();
        SetDefaultStates();
        m_lost = LostState::NotReset;
        return D3DERR_INVALIDCALL;
    }
    bool windowed = m_params.Windowed != FALSE;
    // The window changes mode only when the flag really flips, and only after the new surfaces
    // exist, so a refused Reset leaves the window as it was.
    if (windowed != wasWindowed)
        SDL_SetWindowFullscreen(m_window, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_GL_SetSwapInterval(m_params.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    SetDefaultStates();
    m_inScene = false;
    m_lost = LostState::Ok;
    presentationParameters->BackBufferWidth = m_params.BackBufferWidth;
    presentationParameters->BackBufferHeight = m_params.BackBufferHeight;
    presentationParameters->BackBufferFormat = m_params.BackBufferFormat;
    return D3D_OK;
}

// Copies the whole back buffer to the window and swaps. Partial or redirected presents are
// refused. While the device is lost or not reset it answers D3DERR_DEVICELOST;
// TestCooperativeLevel tells the two apart.
HRESULT teD3DDevice::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                             const void* dirtyRegion)
{
    if (sourceRect || destRect || destWindowOverride || dirtyRegion)
        return D3DERR_INVALIDCALL;
    if (m_lost != LostState::Ok)
        return D3DERR_DEVICELOST;
    MakeCurrent();
    int dw = 0, dh = 0;
    // The drawable size is in pixels and can differ from the back buffer, for instance on a
    // high-density display or in desktop full screen. The blit then scales with linear filtering.
    SDL_GL_GetDrawableSize(m_window, &dw, &dh);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_blitFramebuffers[0]);
    m_backBuffer->Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor test also applies to blits, so a rectangle left over from drawing would cut the
    // picture.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The back buffer is stored top row first; the window's framebuffer is bottom row first.
    glBlitFramebuffer(0, 0, static_cast<GLint>(m_params.BackBufferWidth), static_cast<GLint>(m_params.BackBufferHeight),
                      0, dh, dw, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    teD3DCounterSet::Add(m_counters.copies);
    teD3DCounterSet::Add(m_counters.targetChanges);
    SDL_GL_SwapWindow(m_window);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    // The scissor test and the colour mask were changed behind the state cache, so the next draw
    // must send them again.
    m_renderStatesDirty = true;
    return D3D_OK;
}

// The flag just enforces that the two calls alternate: a second BeginScene or a lone EndScene
// fails. A successful Reset clears it.
HRESULT teD3DDevice::BeginScene()
{
    if (m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = true;
    return D3D_OK;
}

HRESULT teD3DDevice::EndScene()
{
    if (!m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = false;
    return D3D_OK;
}

// Clears the parts named in flags, inside the given rectangles or the whole viewport. Asking for
// depth or stencil that the bound surface lacks is not an error; those parts are left out, and if
// nothing remains the call still succeeds.
HRESULT teD3DDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    if ((count > 0 && !rects) || !(flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    ApplyFramebuffer();
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET)
    {
        float c[4];
        ColorToFloats(color, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        // glClear obeys the write masks, as it does the depth and stencil masks below. Each is
        // opened for what is being cleared, otherwise a mask left by the last draw would hold back
        // part of the clear.
        for (GLuint i = 0; i < 4; ++i)
            glColorMaski(i, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    teGLFormat depthFormat;
    bool hasDepth = m_depthStencil && teGetGLFormat(m_depthStencil->Desc().Format, &depthFormat);
    if ((flags & D3DCLEAR_ZBUFFER) && hasDepth)
    {
        // Depth is limited to 0 to 1, so a z of 1.5 clears to 1.
        glClearDepth(std::min(1.f, std::max(0.f, z)));
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_STENCIL) && hasDepth && depthFormat.stencil)
    {
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
        glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // Direct3D clears the viewport (and the scissor rectangle when the test is on).
    RECT area = {static_cast<LONG>(m_viewport.X), static_cast<LONG>(m_viewport.Y),
                 static_cast<LONG>(m_viewport.X + m_viewport.Width), static_cast<LONG>(m_viewport.Y + m_viewport.Height)};
    // The intersection may come out inverted when the two do not overlap; clearRect then finds
    // right <= left and skips it.
    if (m_renderStates[D3DRS_SCISSORTESTENABLE])
        area = {std::max(area.left, m_scissor.left), std::max(area.top, m_scissor.top),
                std::min(area.right, m_scissor.right), std::min(area.bottom, m_scissor.bottom)};
    // glClear ignores the viewport but honours the scissor box, so the scissor stands in for the
    // area. With a viewport from (0,0) to (640,480), a rectangle from (600,400) to (700,500)
    // clears just 40 by 80 pixels.
    glEnable(GL_SCISSOR_TEST);
    auto clearRect = [&](RECT r) {
        r = {std::max(r.left, area.left), std::max(r.top, area.top), std::min(r.right, area.right),
             std::min(r.bottom, area.bottom)};
        if (r.right <= r.left || r.bottom <= r.top)
            return;
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        glClear(mask);
        teD3DCounterSet::Add(m_counters.clears);
    };
    if (mask)
    {
        if (count == 0)
            clearRect(area);
        for (DWORD i = 0; i < count; ++i)
            clearRect(RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2});
    }
    // Clearing moved the scissor box and may have opened the masks, so the next draw has to
    // restore the application's values.
    m_renderStatesDirty = true;
    return D3D_OK;
}

HRESULT teD3DDevice::GetDirect3D(IDirect3D9** direct3D)
{
    if (!direct3D)
        return D3DERR_INVALIDCALL;
    m_parent->AddRef();
    *direct3D = m_parent;
    return D3D_OK;
}

HRESULT teD3DDevice::GetDeviceCaps(D3DCAPS9* caps)
{
    return m_parent->GetDeviceCaps(0, D3DDEVTYPE_HAL, caps);
}

HRESULT teD3DDevice::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode)
{
    if (swapChain != 0)
        return D3DERR_INVALIDCALL;
    return m_parent->GetAdapterDisplayMode(0, mode);
}

// Returns the state before the call, as the Direct3D method does. The member is needed because
// that answer is the device's own last setting.
BOOL teD3DDevice::ShowCursor(BOOL show)
{
    BOOL previous = m_cursorShown ? TRUE : FALSE;
    m_cursorShown = show != FALSE;
    SDL_ShowCursor(m_cursorShown ? SDL_ENABLE : SDL_DISABLE);
    return previous;
}

// Values are stored here and reach GL at the next draw through ApplyRenderStates, so several
// changes cost one update. Setting the value a state already has leaves the dirty flag alone.
// Alpha test and texture factor go another way: SetUniforms reads them from the same array.
HRESULT teD3DDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (state < 0 || state >= TE_D3DRS_COUNT)
        return D3DERR_INVALIDCALL;
    if (m_renderStates[state] != value)
    {
        m_renderStates[state] = value;
        m_renderStatesDirty = true;
    }
    return D3D_OK;
}

HRESULT teD3DDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (state < 0 || state >= TE_D3DRS_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = m_renderStates[state];
    return D3D_OK;
}

// Sampler state types start at 1, so 0 is refused. Each sampler has its own bit in the dirty mask,
// so a change to sampler 5 sets bit 32 and ApplySamplers looks at that one only.
HRESULT teD3DDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (sampler >= TE_D3D_MAX_SAMPLERS || type < 1 || type >= TE_D3DSAMP_COUNT)
        return D3DERR_INVALIDCALL;
    if (m_samplerStates[sampler][type] != value)
    {
        m_samplerStates[sampler][type] = value;
        m_samplersDirty |= 1u << sampler;
    }
    return D3D_OK;
}

HRESULT teD3DDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    if (sampler >= TE_D3D_MAX_SAMPLERS || type < 1 || type >= TE_D3DSAMP_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = m_samplerStates[sampler][type];
    return D3D_OK;
}

// Called for each draw. The loop ends as soon as no dirty bit is left, so a draw without sampler
// changes costs one test.
void teD3DDevice::ApplySamplers()
{
    for (DWORD sampler = 0; m_samplersDirty && sampler < TE_D3D_MAX_SAMPLERS; ++sampler)
    {
        const unsigned bit = 1u << sampler;
        if (!(m_samplersDirty & bit))
            continue;
        m_samplersDirty &= ~bit;
        // A state changed and changed back between two draws leaves the GL sampler as it is.
        const DWORD* wanted = m_samplerStates[sampler];
        if (std::equal(wanted, wanted + TE_D3DSAMP_COUNT, m_appliedSamplers[sampler]))
            continue;
        UpdateSampler(sampler);
    }
}

// Writes one full set of Direct3D sampler states into its GL sampler object. The set is first
// copied to m_appliedSamplers, which ApplySamplers compares against, so the mirror changes in the
// same place as GL.
void teD3DDevice::UpdateSampler(DWORD sampler)
{
    std::copy(m_samplerStates[sampler], m_samplerStates[sampler] + TE_D3DSAMP_COUNT, m_appliedSamplers[sampler]);
    const DWORD* st = m_samplerStates[sampler];
    GLuint s = m_samplers[sampler];
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, Address(st[D3DSAMP_ADDRESSU]));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, Address(st[D3DSAMP_ADDRESSV]));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_R, Address(st[D3DSAMP_ADDRESSW]));
    float border[4];
    ColorToFloats(st[D3DSAMP_BORDERCOLOR], border);
    glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, border);
    // Filters above D3DTEXF_LINEAR in the enumeration, such as anisotropic, are treated as linear.
    bool magLinear = st[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
    bool minLinear = st[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
    GLint minFilter;
    // GL joins the minifying and the mip filter in one value. Without a mip filter the plain forms
    // are used, which sample the base level even if the texture has more; linear minifying with
    // point mips, for example, becomes GL_LINEAR_MIPMAP_NEAREST.
    switch (st[D3DSAMP_MIPFILTER])
    {
    case D3DTEXF_NONE: minFilter = minLinear ? GL_LINEAR : GL_NEAREST; break;
    case D3DTEXF_POINT: minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST; break;
    default: minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR; break;
    }
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, AsFloat(st[D3DSAMP_MIPMAPLODBIAS]));
    // In Direct3D the maximum mip level is the most detailed one allowed, with 0 the largest
    // image. In GL terms that is a lower limit on the level of detail, so 2 keeps levels 0 and 1
    // from being used.
    glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, static_cast<float>(st[D3DSAMP_MAXMIPLEVEL]));
}

// No dirty flag is set, because SetUniforms compares the values of stage 0 with what the program
// holds on each draw.
HRESULT teD3DDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= TE_D3D_MAX_TEXTURE_STAGES || type < 1 || type >= TE_D3DTSS_COUNT)
        return D3DERR_INVALIDCALL;
    m_stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT teD3DDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (stage >= TE_D3D_MAX_TEXTURE_STAGES || type < 1 || type >= TE_D3DTSS_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = m_stageStates[stage][type];
    return D3D_OK;
}

HRESULT teD3DDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    m_transforms[static_cast<DWORD>(state)] = *matrix;
    return D3D_OK;
}

HRESULT teD3DDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    // A transform that was never set, or not since the last reset, reads as identity, so
    // SetUniforms can ask for world, view and projection without checking.
    auto found = m_transforms.find(static_cast<DWORD>(state));
    *matrix = found == m_transforms.end() ? Identity() : found->second;
    return D3D_OK;
}

HRESULT teD3DDevice::SetViewport(const D3DVIEWPORT9* viewport)
{
    if (!viewport || viewport->Width == 0 || viewport->Height == 0)
        return D3DERR_INVALIDCALL;
    // No dirty flag is needed: ApplyRenderStates sends the viewport on every draw, and SetUniforms
    // compares the copy used for pre-transformed vertices.
    m_viewport = *viewport;
    return D3D_OK;
}

HRESULT teD3DDevice::GetViewport(D3DVIEWPORT9* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = m_viewport;
    return D3D_OK;
}

HRESULT teD3DDevice::SetScissorRect(const RECT* rect)
{
    // An empty rectangle is allowed and lets nothing through; an inverted one is refused because
    // it would give glScissor a negative size, which is a GL error.
    if (!rect || rect->right < rect->left || rect->bottom < rect->top)
        return D3DERR_INVALIDCALL;
    m_scissor = *rect;
    m_renderStatesDirty = true;
    return D3D_OK;
}

HRESULT teD3DDevice::GetScissorRect(RECT* rect)
{
    if (!rect)
        return D3DERR_INVALIDCALL;
    *rect = m_scissor;
    return D3D_OK;
}

HRESULT teD3DDevice::SetMaterial(const D3DMATERIAL9* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    m_material = *material;
    return D3D_OK;
}

HRESULT teD3DDevice::GetMaterial(D3DMATERIAL9* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    *material = m_material;
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Resource creation

HRESULT teD3DDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                   IDirect3DTexture9** texture, HANDLE*)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    bool ok = false;
    auto* t = new teD3DTexture(this, width, height, levels, usage, format, pool, &ok);
    // The constructor cannot return a result, so it reports through ok. A failed object is dropped
    // with Release like any other reference-counted one, and the caller's pointer stays null. The
    // cube, volume and shader versions below follow the same pattern.
    if (!ok)
    {
        t->Release();
        return D3DERR_INVALIDCALL;
    }
    *texture = t;
    return D3D_OK;
}

HRESULT teD3DDevice::CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                       IDirect3DCubeTexture9** cubeTexture, HANDLE*)
{
    if (!cubeTexture)
        return D3DERR_INVALIDCALL;
    *cubeTexture = nullptr;
    bool ok = false;
    auto* t = new teD3DCubeTexture(this, edgeLength, levels, usage, format, pool, &ok);
    if (!ok)
    {
        t->Release();
        return D3DERR_INVALIDCALL;
    }
    *cubeTexture = t;
    return D3D_OK;
}

HRESULT teD3DDevice::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                         D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** volumeTexture,
                                         HANDLE*)
{
    if (!volumeTexture)
        return D3DERR_INVALIDCALL;
    *volumeTexture = nullptr;
    bool ok = false;
    auto* t = new teD3DVolumeTexture(this, width, height, depth, levels, usage, format, pool, &ok);
    if (!ok)
    {
        t->Release();
        return D3DERR_INVALIDCALL;
    }
    *volumeTexture = t;
    return D3D_OK;
}

HRESULT teD3DDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                        IDirect3DVertexBuffer9** vertexBuffer, HANDLE*)
{
    if (!vertexBuffer || length == 0)
        return D3DERR_INVALIDCALL;
    *vertexBuffer = new teD3DVertexBuffer(this, length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT teD3DDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                       IDirect3DIndexBuffer9** indexBuffer, HANDLE*)
{
    // Only the two index formats pass, since DrawIndexedPrimitive takes everything that is not
    // D3DFMT_INDEX32 to be 16 bits wide.
    if (!indexBuffer || length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    *indexBuffer = new teD3DIndexBuffer(this, length, usage, format, pool);
    return D3D_OK;
}

HRESULT teD3DDevice::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                        IDirect3DSurface9** surface, HANDLE*)
{
    teGLFormat f;
    // Formats that are unknown, hold depth or are stored in blocks cannot be colour targets. The
    // multisample arguments are unnamed and ignored, and the description says D3DMULTISAMPLE_NONE,
    // so a caller reading it back sees what was really made.
    if (!surface || !teGetGLFormat(format, &f) || f.depth || f.blockBytes)
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc = {format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                            D3DMULTISAMPLE_NONE,     0,  width, height};
    auto* s = new teD3DSurface(this, desc, true);
    if (!s->Valid())
    {
        s->Release();
        *surface = nullptr;
        return D3DERR_INVALIDCALL;
    }
    *surface = s;
    return D3D_OK;
}

HRESULT teD3DDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE, DWORD,
                                               BOOL, IDirect3DSurface9** surface, HANDLE*)
{
    teGLFormat f;
    if (!surface || !teGetGLFormat(format, &f) || !f.depth)
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc = {format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
                            D3DMULTISAMPLE_NONE,     0,  width, height};
    auto* s = new teD3DSurface(this, desc, true);
    if (!s->Valid())
    {
        s->Release();
        *surface = nullptr;
        return D3DERR_INVALIDCALL;
    }
    *surface = s;
    return D3D_OK;
}

HRESULT teD3DDevice::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                 IDirect3DSurface9** surface, HANDLE*)
{
    // Plain surfaces exist in system memory only. They serve as the destination of
    // GetRenderTargetData, which insists on one, while StretchRect refuses them.
    if (!surface || (pool != D3DPOOL_SYSTEMMEM && pool != D3DPOOL_SCRATCH))
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc = {format, D3DRTYPE_SURFACE, 0, pool, D3DMULTISAMPLE_NONE, 0, width, height};
    auto* s = new teD3DSurface(this, desc, true);
    if (!s->Valid())
    {
        s->Release();
        *surface = nullptr;
        return D3DERR_INVALIDCALL;
    }
    *surface = s;
    return D3D_OK;
}

HRESULT teD3DDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* vertexElements,
                                             IDirect3DVertexDeclaration9** decl)
{
    if (!vertexElements || !decl)
        return D3DERR_INVALIDCALL;
    std::vector<D3DVERTEXELEMENT9> elements;
    // The list ends at the element whose stream is 0xFF. Every element is checked now for stream,
    // type and total count, so an unusable declaration fails at creation and not at the first
    // draw. The end marker itself is not stored.
    for (int i = 0; vertexElements[i].Stream != 0xFF; ++i)
    {
        AttribType t;
        if (i >= MAXD3DDECLLENGTH || vertexElements[i].Stream >= 4 || !DeclType(vertexElements[i].Type, &t))
            return D3DERR_INVALIDCALL;
        elements.push_back(vertexElements[i]);
    }
    *decl = new teD3DVertexDeclaration(elements);
    return D3D_OK;
}

HRESULT teD3DDevice::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader)
{
    if (!function || !shader)
        return D3DERR_INVALIDCALL;
    *shader = nullptr;
    bool ok = false;
    // The DWORD pointer of the Direct3D signature is handed on as characters.
    auto* s = new teD3DVertexShader(this, reinterpret_cast<const char*>(function), &ok);
    if (!ok)
    {
        s->Release();
        return D3DERR_INVALIDCALL;
    }
    *shader = s;
    return D3D_OK;
}

HRESULT teD3DDevice::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader)
{
    if (!function || !shader)
        return D3DERR_INVALIDCALL;
    *shader = nullptr;
    bool ok = false;
    auto* s = new teD3DPixelShader(this, reinterpret_cast<const char*>(function), &ok);
    if (!ok)
    {
        s->Release();
        return D3DERR_INVALIDCALL;
    }
    *shader = s;
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Targets

HRESULT teD3DDevice::SetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9* renderTarget)
{
    // Target 0 must always hold a surface, and so code elsewhere may rely on it; targets 1 to 3
    // can be cleared with null.
    if (renderTargetIndex >= 4 || (renderTargetIndex == 0 && !renderTarget))
        return D3DERR_INVALIDCALL;
    auto* surface = static_cast<teD3DSurface*>(renderTarget);
    // The usage test keeps textures and depth surfaces that were not created as render targets
    // away from the colour attachments.
    if (surface && !(surface->Desc().Usage & D3DUSAGE_RENDERTARGET))
        return D3DERR_INVALIDCALL;
    Rebind(m_renderTargets[renderTargetIndex], surface);
    if (renderTargetIndex == 0)
    {
        // Direct3D sets the viewport and the scissor rectangle to the whole new target.
        const D3DSURFACE_DESC& d = surface->Desc();
        m_viewport = {0, 0, d.Width, d.Height, 0.f, 1.f};
        m_scissor = {0, 0, static_cast<LONG>(d.Width), static_cast<LONG>(d.Height)};
        m_renderStatesDirty = true;
    }
    m_framebufferDirty = true;
    return D3D_OK;
}

HRESULT teD3DDevice::GetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9** renderTarget)
{
    if (renderTargetIndex >= 4 || !renderTarget)
        return D3DERR_INVALIDCALL;
    *renderTarget = m_renderTargets[renderTargetIndex];
    if (!*renderTarget)
        return D3DERR_NOTFOUND;
    (*renderTarget)->AddRef();
    return D3D_OK;
}

// Null removes the depth surface. GL is not touched here: the flag makes ApplyFramebuffer compare
// attachments at the next draw or clear.
HRESULT teD3DDevice::SetDepthStencilSurface(IDirect3DSurface9* newZStencil)
{
    auto* surface = static_cast<teD3DSurface*>(newZStencil);
    if (surface && !(surface->Desc().Usage & D3DUSAGE_DEPTHSTENCIL))
        return D3DERR_INVALIDCALL;
    Rebind(m_depthStencil, surface);
    m_framebufferDirty = true;
    m_renderStatesDirty = true;
    return D3D_OK;
}

HRESULT teD3DDevice::GetDepthStencilSurface(IDirect3DSurface9** zStencilSurface)
{
    if (!zStencilSurface)
        return D3DERR_INVALIDCALL;
    *zStencilSurface = m_depthStencil;
    if (!m_depthStencil)
        return D3DERR_NOTFOUND;
    m_depthStencil->AddRef();
    return D3D_OK;
}

HRESULT teD3DDevice::GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface)
{
    if (swapChain != 0 || backBuffer != 0 || !surface)
        return D3DERR_INVALIDCALL;
    m_backBuffer->AddRef();
    *surface = m_backBuffer;
    return D3D_OK;
}

namespace
{
/// Where a surface attaches (name 0 for none): depth formats at the depth or depth-stencil point.
teAttachedLevel AttachmentOf(const teD3DSurface* surface, GLenum colourPoint)
{
    teAttachedLevel a;
    // A null surface and a slice of a volume texture both give an empty result with name 0, which
    // ApplyFramebuffer turns into a detach. Slices cannot go through glFramebufferTexture2D.
    if (!surface || surface->Target() == GL_TEXTURE_3D)
        return a;
    teGLFormat f;
    teGetGLFormat(surface->Desc().Format, &f);
    a.point = !f.depth ? colourPoint : f.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    a.target = surface->Target();
    a.name = surface->Texture();
    a.level = static_cast<GLint>(surface->Level());
    return a;
}
} // namespace

// Only the attachments that differ from what the framebuffer holds are re-pointed: a target set
// again to what it was costs GL nothing.
void teD3DDevice::ApplyFramebuffer()
{
    // Must come before the mirrors are trusted. If a GL object was deleted since the last draw,
    // its name may have been reused, so an equal name no longer proves an equal object.
    SyncBindingMirrors();
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    if (!m_framebufferDirty && m_attachmentsKnown)
        return;
    bool colourChanged = false;
    GLenum buffers[4];
    GLsizei count = 0;
    for (int i = 0; i < 4; ++i)
    {
        const GLenum point = GL_COLOR_ATTACHMENT0 + i;
        const teAttachedLevel want = AttachmentOf(m_renderTargets[i], point);
        if (!m_attachmentsKnown || want != m_attached[i])
        {
            if (want.name)
                glFramebufferTexture2D(GL_FRAMEBUFFER, point, want.target, want.name, want.level);
            else
                glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, 0, 0);
            m_attached[i] = want;
            colourChanged = true;
        }
        // The draw buffer list runs up to the highest bound target, with GL_NONE in the gaps. With
        // targets 0 and 2 bound it is colour 0, none, colour 2 and the count is 3, so each shader
        // output keeps its own index.
        buffers[i] = m_renderTargets[i] ? point : GL_NONE;
        if (m_renderTargets[i])
            count = i + 1;
    }
    if (!m_attachmentsKnown || count != m_drawBufferCount || !std::equal(buffers, buffers + count, m_drawBuffers))
    {
        glDrawBuffers(count, buffers);
        std::copy(buffers, buffers + count, m_drawBuffers);
        m_drawBufferCount = count;
        colourChanged = true;
    }
    const teAttachedLevel depth = AttachmentOf(m_depthStencil, 0);
    const bool depthChanged = !m_attachmentsKnown || depth != m_attached[4];
    if (depthChanged)
    {
        // Clears the depth and the stencil point together first. Going from a combined format to a
        // depth-only one would otherwise leave the old surface attached as stencil.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        if (depth.name)
            glFramebufferTexture2D(GL_FRAMEBUFFER, depth.point, depth.target, depth.name, depth.level);
        m_attached[4] = depth;
    }
    m_attachmentsKnown = true;
    m_framebufferDirty = false;
    if (colourChanged)
        teD3DCounterSet::Add(m_counters.targetChanges);
    if (depthChanged)
        teD3DCounterSet::Add(m_counters.depthChanges);
    if (!colourChanged && !depthChanged)
        return;
    // Completeness is checked only after a change, since the query can be slow. An incomplete set
    // is reported on stderr and the caller carries on.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        fprintf(stderr, "D3D9: render targets incomplete (0x%x)\n", status);
}

// Copies between two GPU surfaces, scaling if the rectangles differ. CopyUnscaled is tried first
// as the cheaper way; the blit handles what it turns down. Both rectangles must lie inside their
// surfaces and hold at least one pixel, and depth may be copied only to depth.
HRESULT teD3DDevice::StretchRect(IDirect3DSurface9* sourceSurface, const RECT* sourceRect,
                                 IDirect3DSurface9* destSurface, const RECT* destRect, D3DTEXTUREFILTERTYPE filter)
{
    auto* src = static_cast<teD3DSurface*>(sourceSurface);
    auto* dst = static_cast<teD3DSurface*>(destSurface);
    if (!src || !dst || src == dst || src->IsCpu() || dst->IsCpu())
        return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& sd = src->Desc();
    const D3DSURFACE_DESC& dd = dst->Desc();
    RECT s = sourceRect ? *sourceRect : RECT{0, 0, static_cast<LONG>(sd.Width), static_cast<LONG>(sd.Height)};
    RECT d = destRect ? *destRect : RECT{0, 0, static_cast<LONG>(dd.Width), static_cast<LONG>(dd.Height)};
    if (s.left < 0 || s.top < 0 || s.right > static_cast<LONG>(sd.Width) || s.bottom > static_cast<LONG>(sd.Height) ||
        d.left < 0 || d.top < 0 || d.right > static_cast<LONG>(dd.Width) || d.bottom > static_cast<LONG>(dd.Height) ||
        s.left >= s.right || s.top >= s.bottom || d.left >= d.right || d.top >= d.bottom)
        return D3DERR_INVALIDCALL;
    teGLFormat sf, df;
    teGetGLFormat(sd.Format, &sf);
    teGetGLFormat(dd.Format, &df);
    if (sf.depth != df.depth)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    if (CopyUnscaled(src, s, dst, d))
        return D3D_OK;
    GLenum attachment = sf.depth ? (sf.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT) : GL_COLOR_ATTACHMENT0;
    GLenum dAttachment = df.depth ? (df.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT) : GL_COLOR_ATTACHMENT0;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_blitFramebuffers[0]);
    // The two blit framebuffers are shared by all copies, so a surface from an earlier one may
    // still be attached. Both points are emptied before the new surface goes in; a leftover of
    // another kind or size could affect completeness.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    src->Attach(GL_READ_FRAMEBUFFER, attachment);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_blitFramebuffers[1]);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    dst->Attach(GL_DRAW_FRAMEBUFFER, dAttachment);
    // Despite its name this holds colour attachment 0 for a colour copy. It is GL_NONE only for
    // depth copies, where the framebuffers have no colour image to read or draw.
    GLenum none = sf.depth ? GL_NONE : GL_COLOR_ATTACHMENT0;
    glReadBuffer(none);
    glDrawBuffers(1, &none);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLbitfield mask = sf.depth ? (GL_DEPTH_BUFFER_BIT | (sf.stencil && df.stencil ? GL_STENCIL_BUFFER_BIT : 0))
                               : GL_COLOR_BUFFER_BIT;
    if (sf.depth)
        glDepthMask(GL_TRUE);
    // GL allows linear filtering for colour alone; a depth or stencil blit with it is an error, so
    // those use nearest whatever the caller asked for.
    bool linear = !sf.depth && filter == D3DTEXF_LINEAR;
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, mask,
                      linear ? GL_LINEAR : GL_NEAREST);
    teD3DCounterSet::Add(m_counters.copies);
    teD3DCounterSet::Add(m_counters.targetChanges);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    m_renderStatesDirty = true;
    return D3D_OK;
}

namespace
{
/// The texture target and layer a surface's level lives in, as glCopyImageSubData names them.
void ImageOf(const teD3DSurface* surface, GLenum* target, GLint* layer)
{
    // A cube face is a 2D target of its own when attached, but this copy call wants the whole cube
    // map plus a layer from 0 to 5. The six face constants are consecutive, so positive Y, the
    // third, becomes layer 2.
    const GLenum t = surface->Target();
    const bool face = t >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && t <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
    *target = face ? GL_TEXTURE_CUBE_MAP : t;
    *layer = face ? static_cast<GLint>(t - GL_TEXTURE_CUBE_MAP_POSITIVE_X) : 0;
}
} // namespace

// A copy between surfaces of one format and of equal rectangles needs no framebuffer: the
// texels are copied as they are, as the point-filtered blit would write them, and the draw
// target stays where it is.
bool teD3DDevice::CopyUnscaled(teD3DSurface* src, const RECT& s, teD3DSurface* dst, const RECT& d)
{
    // Returning false here is not a failure of the copy; StretchRect goes on to blit. Formats must
    // be equal because the call moves raw texels without converting them, and the sizes must be
    // equal because it cannot scale.
    if (!m_copyImage || src->Desc().Format != dst->Desc().Format || src->Target() == GL_TEXTURE_3D ||
        dst->Target() == GL_TEXTURE_3D || s.right - s.left != d.right - d.left || s.bottom - s.top != d.bottom - d.top)
        return false;
    GLenum srcTarget, dstTarget;
    GLint srcLayer, dstLayer;
    ImageOf(src, &srcTarget, &srcLayer);
    ImageOf(dst, &dstTarget, &dstLayer);
    glCopyImageSubData(src->Texture(), srcTarget, static_cast<GLint>(src->Level()), s.left, s.top, srcLayer,
                       dst->Texture(), dstTarget, static_cast<GLint>(dst->Level()), d.left, d.top, dstLayer,
                       s.right - s.left, s.bottom - s.top, 1);
    // GL refuses textures it does not count complete (a mip chain not filled): those blit (as
    // does a copy after an earlier error, to the same pixels).
    if (glGetError() != GL_NO_ERROR)
        return false;
    teD3DCounterSet::Add(m_counters.copies);
    return true;
}

// Reads a colour target back into a system memory surface of the same size and format. The read
// cannot return before the GPU has finished drawing the target, which is why it is counted as a
// wait.
HRESULT teD3DDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface)
{
    auto* src = static_cast<teD3DSurface*>(renderTarget);
    auto* dst = static_cast<teD3DSurface*>(destSurface);
    if (!src || !dst || src->IsCpu() || !dst->IsCpu())
        return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& sd = src->Desc();
    const D3DSURFACE_DESC& dd = dst->Desc();
    if (sd.Width != dd.Width || sd.Height != dd.Height || sd.Format != dd.Format)
        return D3DERR_INVALIDCALL;
    teGLFormat f;
    if (!teGetGLFormat(sd.Format, &f) || f.depth || f.blockBytes)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_blitFramebuffers[0]);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    src->Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Rows are written without padding, so the default alignment of 4 would misplace rows of
    // narrow formats: with 2 bytes per pixel and a width of 3, each row would take 8 bytes instead
    // of 6.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Row 0 of a target is its top row, so the copy comes out top-down as on Direct3D.
    std::vector<uint8_t>& out = dst->CpuData();
    glReadPixels(0, 0, static_cast<GLsizei>(sd.Width), static_cast<GLsizei>(sd.Height), f.format, f.type, out.data());
    teD3DCounterSet::Add(m_counters.waits);
    // Formats marked this way carry no alpha of their own, so the fourth byte of each pixel is set
    // to 255 whatever the GL texture held there.
    if (f.forceOpaque && f.bytesPerPixel == 4)
        for (size_t i = 3; i < out.size(); i += 4)
            out[i] = 0xFF;
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_DRIVERINTERNALERROR;
}

// ---------------------------------------------------------------------------------------------
// Bindings

HRESULT teD3DDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    if (stage >= TE_D3D_MAX_SAMPLERS)
        return D3DERR_INVALIDCALL;
    // Holds a reference but binds nothing in GL. BindTextures compares the slots with its mirror
    // at draw time, so switching back and forth between draws costs no GL call.
    Rebind(m_textures[stage], texture);
    return D3D_OK;
}

HRESULT teD3DDevice::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture)
{
    if (stage >= TE_D3D_MAX_SAMPLERS || !texture)
        return D3DERR_INVALIDCALL;
    *texture = m_textures[stage];
    if (*texture)
        (*texture)->AddRef();
    return D3D_OK;
}

HRESULT teD3DDevice::SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9* streamData, UINT offsetInBytes,
                                     UINT stride)
{
    // Four streams exist, the same limit CreateVertexDeclaration enforces. Offset and stride are
    // stored even with a null buffer, and a draw passes over such a stream.
    if (streamNumber >= 4)
        return D3DERR_INVALIDCALL;
    Rebind(m_streams[streamNumber].buffer, static_cast<teD3DVertexBuffer*>(streamData));
    m_streams[streamNumber].offset = offsetInBytes;
    m_streams[streamNumber].stride = stride;
    return D3D_OK;
}

HRESULT teD3DDevice::GetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9** streamData, UINT* offsetInBytes,
                                     UINT* stride)
{
    if (streamNumber >= 4 || !streamData || !offsetInBytes || !stride)
        return D3DERR_INVALIDCALL;
    *streamData = m_streams[streamNumber].buffer;
    if (*streamData)
        (*streamData)->AddRef();
    *offsetInBytes = m_streams[streamNumber].offset;
    *stride = m_streams[streamNumber].stride;
    return D3D_OK;
}

HRESULT teD3DDevice::SetIndices(IDirect3DIndexBuffer9* indexData)
{
    Rebind(m_indices, static_cast<teD3DIndexBuffer*>(indexData));
    return D3D_OK;
}

HRESULT teD3DDevice::GetIndices(IDirect3DIndexBuffer9** indexData)
{
    return HandOut(m_indices, indexData);
}

// The vertex layout comes either from a format code or from a declaration, and the one set last
// counts. A nonzero code therefore drops the declaration, while 0 leaves it bound;
// SetVertexDeclaration mirrors the rule.
HRESULT teD3DDevice::SetFVF(DWORD fvf)
{
    m_fvf = fvf;
    if (fvf)
        SAFE_RELEASE(m_declaration);
    return D3D_OK;
}

HRESULT teD3DDevice::GetFVF(DWORD* fvf)
{
    if (!fvf)
        return D3DERR_INVALIDCALL;
    *fvf = m_fvf;
    return D3D_OK;
}

HRESULT teD3DDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* decl)
{
    Rebind(m_declaration, static_cast<teD3DVertexDeclaration*>(decl));
    if (decl)
        m_fvf = 0;
    return D3D_OK;
}

HRESULT teD3DDevice::GetVertexDeclaration(IDirect3DVertexDeclaration9** decl)
{
    return HandOut(m_declaration, decl);
}

HRESULT teD3DDevice::SetVertexShader(IDirect3DVertexShader9* shader)
{
    Rebind(m_vertexShader, static_cast<teD3DVertexShader*>(shader));
    return D3D_OK;
}

HRESULT teD3DDevice::GetVertexShader(IDirect3DVertexShader9** shader)
{
    return HandOut(m_vertexShader, shader);
}

HRESULT teD3DDevice::SetPixelShader(IDirect3DPixelShader9* shader)
{
    Rebind(m_pixelShader, static_cast<teD3DPixelShader*>(shader));
    return D3D_OK;
}

HRESULT teD3DDevice::GetPixelShader(IDirect3DPixelShader9** shader)
{
    return HandOut(m_pixelShader, shader);
}

// A register is four floats, so start 10 with count 4 fills floats 40 to 55. The values stay in
// the device across shader changes, and UploadConstants finds the changed ones at draw time.
HRESULT teD3DDevice::SetVertexShaderConstantF(UINT startRegister, const float* constantData, UINT vector4fCount)
{
    if (!constantData || startRegister + vector4fCount > 256)
        return D3DERR_INVALIDCALL;
    memcpy(m_vsConstants + startRegister * 4, constantData, vector4fCount * 4 * sizeof(float));
    return D3D_OK;
}

HRESULT teD3DDevice::SetPixelShaderConstantF(UINT startRegister, const float* constantData, UINT vector4fCount)
{
    if (!constantData || startRegister + vector4fCount > 224)
        return D3DERR_INVALIDCALL;
    memcpy(m_psConstants + startRegister * 4, constantData, vector4fCount * 4 * sizeof(float));
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void teD3DDevice::ApplyRenderStates()
{
    // Sent before the dirty test because SetViewport does not raise the flag.
    glViewport(static_cast<GLint>(m_viewport.X), static_cast<GLint>(m_viewport.Y),
               static_cast<GLsizei>(m_viewport.Width), static_cast<GLsizei>(m_viewport.Height));
    glDepthRange(m_viewport.MinZ, m_viewport.MaxZ);
    if (!m_renderStatesDirty)
        return;
    const DWORD* rs = m_renderStates;
    if (rs[D3DRS_ZENABLE] != D3DZB_FALSE)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    glDepthFunc(Compare(rs[D3DRS_ZFUNC]));

    if (rs[D3DRS_ALPHABLENDENABLE])
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    GLenum src = Blend(rs[D3DRS_SRCBLEND]), dst = Blend(rs[D3DRS_DESTBLEND]);
    // These two source values define both factors at once, so the destination state is ignored for
    // them.
    if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHSRCALPHA)
        src = GL_SRC_ALPHA, dst = GL_ONE_MINUS_SRC_ALPHA;
    else if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHINVSRCALPHA)
        src = GL_ONE_MINUS_SRC_ALPHA, dst = GL_SRC_ALPHA;
    if (rs[D3DRS_SEPARATEALPHABLENDENABLE])
    {
        glBlendFuncSeparate(src, dst, Blend(rs[D3DRS_SRCBLENDALPHA]), Blend(rs[D3DRS_DESTBLENDALPHA]));
        glBlendEquationSeparate(BlendOp(rs[D3DRS_BLENDOP]), BlendOp(rs[D3DRS_BLENDOPALPHA]));
    }
    else
    {
        // Without separate alpha blending the colour factors and operation also apply to alpha;
        // the alpha states stay stored but unused.
        glBlendFunc(src, dst);
        glBlendEquation(BlendOp(rs[D3DRS_BLENDOP]));
    }
    float factor[4];
    ColorToFloats(rs[D3DRS_BLENDFACTOR], factor);
    glBlendColor(factor[0], factor[1], factor[2], factor[3]);

    // Direct3D's front faces are clockwise on screen. With the upper-left origin GL sees the
    // screen's winding as it is, so clockwise is GL_CW.
    switch (rs[D3DRS_CULLMODE])
    {
    case D3DCULL_NONE: glDisable(GL_CULL_FACE); break;
    // Direct3D names the winding that is removed. D3DCULL_CW removes clockwise faces, which are
    // the front ones here, and the counter-clockwise default removes the back.
    case D3DCULL_CW:
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glCullFace(GL_FRONT);
        break;
    default:
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        break;
    }
    glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                     : rs[D3DRS_FILLMODE] == D3DFILL_POINT   ? GL_POINT
                                                                             : GL_FILL);
    if (rs[D3DRS_SCISSORTESTENABLE])
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(m_scissor.left, m_scissor.top, m_scissor.right - m_scissor.left, m_scissor.bottom - m_scissor.top);
    }
    else
        glDisable(GL_SCISSOR_TEST);
    const D3DRENDERSTATETYPE writes[4] = {D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE1, D3DRS_COLORWRITEENABLE2,
                                          D3DRS_COLORWRITEENABLE3};
    for (GLuint i = 0; i < 4; ++i)
    {
        DWORD w = rs[writes[i]];
        glColorMaski(i, (w & D3DCOLORWRITEENABLE_RED) != 0, (w & D3DCOLORWRITEENABLE_GREEN) != 0,
                     (w & D3DCOLORWRITEENABLE_BLUE) != 0, (w & D3DCOLORWRITEENABLE_ALPHA) != 0);
    }
    if (rs[D3DRS_STENCILENABLE])
    {
        glEnable(GL_STENCIL_TEST);
        // Reference and masks are cut to the eight bits a stencil buffer has here, so the default
        // mask 0xFFFFFFFF becomes 0xFF.
        GLint ref = static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF);
        GLuint mask = rs[D3DRS_STENCILMASK] & 0xFF;
        // Clockwise (Direct3D front) faces are GL front faces here.
        glStencilFuncSeparate(GL_FRONT, Compare(rs[D3DRS_STENCILFUNC]), ref, mask);
        glStencilOpSeparate(GL_FRONT, StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]),
                            StencilOp(rs[D3DRS_STENCILPASS]));
        // One-sided mode gives back faces the same rules as front faces. GL keeps separate
        // settings per face, so the back must be written either way or it would keep values from
        // an earlier two-sided state.
        bool twoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
        glStencilFuncSeparate(GL_BACK, Compare(rs[twoSided ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC]), ref, mask);
        glStencilOpSeparate(GL_BACK, StencilOp(rs[twoSided ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL]),
                            StencilOp(rs[twoSided ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL]),
                            StencilOp(rs[twoSided ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS]));
        glStencilMask(rs[D3DRS_STENCILWRITEMASK] & 0xFF);
    }
    else
        glDisable(GL_STENCIL_TEST);
    float slope = AsFloat(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
    float bias = AsFloat(rs[D3DRS_DEPTHBIAS]);
    if (slope != 0.f || bias != 0.f)
    {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Direct3D states the bias as a depth value, while GL counts it in smallest depth steps,
        // hence the factor: a bias of 0.0001 becomes about 1678 units. The slope term means the
        // same in both.
        glPolygonOffset(slope, bias * 16777215.f);
    }
    else
        glDisable(GL_POLYGON_OFFSET_FILL);
    // GL rejects a size of 0 or less with an error, so the size is kept at 1 or more.
    glPointSize(std::max(1.f, AsFloat(rs[D3DRS_POINTSIZE])));
    // Point sprites take their size from the vertex stage (gl_PointSize), as a shader's PSIZE.
    if (rs[D3DRS_POINTSPRITEENABLE])
        glEnable(GL_PROGRAM_POINT_SIZE);
    else
        glDisable(GL_PROGRAM_POINT_SIZE);
    m_renderStatesDirty = false;
}

// Mirrors remember object names, and a name can be reused after a deletion. When the deletion
// count has moved, the mirrors are declared unknown, so textures, attributes, attachments and
// program are specified again. ApplyFramebuffer calls this at the start of each draw.
void teD3DDevice::SyncBindingMirrors()
{
    const unsigned deletions = m_deletions.load(std::memory_order_relaxed);
    if (deletions == m_seenDeletions)
        return;
    m_seenDeletions = deletions;
    m_texturesKnown = false;
    m_attributesKnown = false;
    m_attachmentsKnown = false;
    m_programKnown = false;
}

// Yields the vertex layout for a draw, or null when there is none, in which case Draw fails. A
// declaration wins over a format code. The expansion of a code is kept until a draw uses another
// one, so the returned pointer should not outlive the current draw.
const std::vector<D3DVERTEXELEMENT9>* teD3DDevice::CurrentElements()
{
    if (m_declaration)
        return m_declaration->Elements().empty() ? nullptr : &m_declaration->Elements();
    if (!m_fvf)
        return nullptr;
    if (m_fvf != m_fvfElementsOf)
    {
        m_fvfElements = teFVFToElements(m_fvf, nullptr);
        m_fvfElementsOf = m_fvf;
    }
    return m_fvfElements.empty() ? nullptr : &m_fvfElements;
}

// Works in two passes: first it builds the wanted state of every attribute, then it sends only
// those that differ from the mirror. Elements without a location, a bound stream or a usable type
// are passed over, and their attributes get the constant defaults.
void teD3DDevice::BindAttributes(const std::vector<D3DVERTEXELEMENT9>& elements, const teBoundStream* streams)
{
    teBoundAttribute wanted[TE_ATTR_COUNT];
    for (const D3DVERTEXELEMENT9& e : elements)
    {
        int location = teAttribLocationFor(e.Usage, e.UsageIndex);
        AttribType t;
        if (location < 0 || e.Stream >= 4 || !streams[e.Stream].buffer || !DeclType(e.Type, &t))
            continue;
        // The offset of the stream and that of the element add up: a stream at 64 with an element
        // at 12 is read from byte 76.
        wanted[location] = {true,   streams[e.Stream].buffer, t.size, t.type, t.normalized,
                            static_cast<GLsizei>(streams[e.Stream].stride),
                            static_cast<uintptr_t>(streams[e.Stream].offset + e.Offset)};
    }
    for (GLuint i = 0; i < TE_ATTR_COUNT; ++i)
    {
        const teBoundAttribute& w = wanted[i];
        if (m_attributesKnown && w == m_boundAttributes[i])
            continue;
        if (w.enabled)
        {
            // glVertexAttribPointer records whichever buffer is bound at the time, so this bind
            // must come directly before it.
            glBindBuffer(GL_ARRAY_BUFFER, w.buffer);
            glVertexAttribPointer(i, w.size, w.type, w.normalized, w.stride, reinterpret_cast<const void*>(w.offset));
            glEnableVertexAttribArray(i);
        }
        else
        {
            glDisableVertexAttribArray(i);
            // Direct3D's defaults for missing inputs: white diffuse, black specular.
            if (i == TE_ATTR_COLOR0)
                glVertexAttrib4f(i, 1.f, 1.f, 1.f, 1.f);
            else
                glVertexAttrib4f(i, 0.f, 0.f, 0.f, i == TE_ATTR_POSITION ? 1.f : 0.f);
        }
        m_boundAttributes[i] = w;
    }
    m_attributesKnown = true;
}

void teD3DDevice::BindElementBuffer(GLuint buffer)
{
    if (m_attributesKnown && buffer == m_boundElementBuffer)
        return;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    m_boundElementBuffer = buffer;
}

namespace
{
/// The active size of a uniform array (0 when the program does not read it), and whether its
/// elements sit at consecutive locations.
GLint ConstantBankSize(GLuint program, const char* name, GLint location, bool* consecutive)
{
    *consecutive = false;
    if (location < 0)
        return 0;
    GLint uniforms = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    const size_t length = strlen(name);
    for (GLint i = 0; i < uniforms; ++i)
    {
        char found[64] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof found - 1, nullptr, &size, &type, found);
        // GL may report an array as "name[0]". Accepting only an end or a bracket after the match
        // keeps a longer uniform name that starts the same way from being taken for it.
        if (strncmp(found, name, length) != 0 || (found[length] != '\0' && found[length] != '['))
            continue;
        // Compares the location of the last element with where it would be if all were in a row:
        // for size 96 at location 5 that is 100. UploadConstants may begin in the middle of the
        // array only if this holds.
        const std::string last = std::string(name) + "[" + std::to_string(size - 1) + "]";
        *consecutive = glGetUniformLocation(program, last.c_str()) == location + size - 1;
        return size;
    }
    return 0;
}
} // namespace

// Finds or links the program for the bound shader pair, with the fixed-function stage filling in
// for a missing one, so a vertex shader can run with fixed pixel processing. Null means the pair
// does not link. Uniform locations are looked up once at linking, and a uniform the program lacks
// gets -1, which SetUniforms skips.
teProgramInfo* teD3DDevice::CurrentProgram()
{
    std::lock_guard<std::mutex> lock(m_programLock);
    GLuint vs = m_vertexShader ? m_vertexShader->Name() : m_fixedVertex;
    GLuint fs = m_pixelShader ? m_pixelShader->Name() : m_fixedFragment;
    auto key = std::make_pair(vs, fs);
    auto found = m_programs.find(key);
    if (found != m_programs.end())
        return found->second.program ? &found->second : nullptr;
    teProgramInfo info;
    info.program = teLinkProgram(vs, fs);
    if (info.program)
    {
        // Linking made the program current.
        m_usedProgram = info.program;
        m_programKnown = true;
        auto loc = [&](const char* name) { return glGetUniformLocation(info.program, name); };
        info.worldViewProj = loc("te_WorldViewProj");
        info.preTransformed = loc("te_PreTransformed");
        info.viewport = loc("te_Viewport");
        info.colorOp = loc("te_ColorOp");
        info.colorArg1 = loc("te_ColorArg1");
        info.colorArg2 = loc("te_ColorArg2");
        info.alphaOp = loc("te_AlphaOp");
        info.alphaArg1 = loc("te_AlphaArg1");
        info.alphaArg2 = loc("te_AlphaArg2");
        info.textureFactor = loc("te_TextureFactor");
        info.alphaTest = loc("te_AlphaTest");
        info.alphaFunc = loc("te_AlphaFunc");
        info.alphaRef = loc("te_AlphaRef");
        info.vsConstants = loc("te_VSConst");
        info.psConstants = loc("te_PSConst");
        // The active size may be smaller than the declared one, and uploads stop there. The limits
        // match the register counts of the device's arrays, so an upload cannot read past them.
        info.vsCount = std::min<GLint>(256, ConstantBankSize(info.program, "te_VSConst", info.vsConstants,
                                                             &info.vsConsecutive));
        info.psCount = std::min<GLint>(224, ConstantBankSize(info.program, "te_PSConst", info.psConstants,
                                                             &info.psConsecutive));
        for (int i = 1; i < 4; ++i)
            info.writesTarget[i] =
                glGetFragDataLocation(info.program, ("te_FragColor" + std::to_string(i)).c_str()) >= 0;
    }
    // A failed link is remembered too, so it is reported once.
    auto inserted = m_programs.emplace(key, info).first;
    return info.program ? &inserted->second : nullptr;
}

// Spares GL a repeated bind. When the mirror is unknown but the name is the same, the program is
// bound again without being counted as a change.
void teD3DDevice::UseProgram(GLuint program)
{
    if (m_programKnown && program == m_usedProgram)
        return;
    if (program != m_usedProgram)
        teD3DCounterSet::Add(m_counters.programChanges);
    glUseProgram(program);
    m_usedProgram = program;
    m_programKnown = true;
}

unsigned long long teD3DDevice::UploadConstants(GLint location, GLint count, bool consecutive,
                                                const float* registers, std::vector<float>* held)
{
    if (location < 0 || count <= 0)
        return 0;
    const size_t floats = static_cast<size_t>(count) * 4;
    // A program that was just linked holds no copy yet, so the sizes differ and the whole bank is
    // sent once.
    if (held->size() != floats)
    {
        held->assign(registers, registers + floats);
        glUniform4fv(location, count, registers);
        return floats * sizeof(float);
    }
    // The first and last register that differ; without consecutive locations the upload starts
    // at register 0.
    GLint first = 0;
    while (first < count && memcmp(&(*held)[first * 4], registers + first * 4, 4 * sizeof(float)) == 0)
        ++first;
    // Nothing differs, so there is no upload. Past this point at least one register is known to
    // differ, which is why the backward scan can stop at first.
    if (first == count)
        return 0;
    GLint last = count - 1;
    while (last > first && memcmp(&(*held)[last * 4], registers + last * 4, 4 * sizeof(float)) == 0)
        --last;
    if (!consecutive)
        first = 0;
    const GLint n = last - first + 1;
    std::copy(registers + first * 4, registers + (last + 1) * 4, held->begin() + first * 4);
    glUniform4fv(location + first, n, registers + first * 4);
    return static_cast<unsigned long long>(n) * 4 * sizeof(float);
}

// Brings the program's uniforms up to date. GL stores uniform values per program, so each entry
// keeps its own record of what was sent, and a switch of programs does not force a full upload.
// The program must be in use first, because glUniform writes to the current one.
void teD3DDevice::SetUniforms(teProgramInfo& info, bool preTransformed)
{
    UseProgram(info.program);
    teProgramInfo::Held& held = info.held;
    // Copied before the uploads, since held.known turns true at the end. On the first use of a
    // program every uniform it has is sent, whatever the record contains.
    const bool known = held.known;
    unsigned long long bytes = 0;
    if (info.worldViewProj >= 0)
    {
        D3DMATRIX world, view, projection;
        GetTransform(D3DTS_WORLD, &world);
        GetTransform(D3DTS_VIEW, &view);
        GetTransform(D3DTS_PROJECTION, &projection);
        D3DMATRIX wvp = Multiply(Multiply(world, view), projection);
        // D3D's row-major rows read as GL's columns: the GL matrix is the transpose, so
        // M_gl * p equals (p * M_d3d) for a row vector p.
        if (!known || memcmp(&wvp, &held.worldViewProj, sizeof wvp) != 0)
        {
            glUniformMatrix4fv(info.worldViewProj, 1, GL_FALSE, &wvp.m[0][0]);
            held.worldViewProj = wvp;
            bytes += sizeof wvp;
        }
    }
    auto setInt = [&](GLint location, DWORD value, GLint* was) {
        const GLint v = static_cast<GLint>(value);
        if (location < 0 || (known && *was == v))
            return;
        glUniform1i(location, v);
        *was = v;
        bytes += sizeof v;
    };
    auto setFloats = [&](GLint location, const float* values, int count, float* was) {
        if (location < 0 || (known && memcmp(values, was, count * sizeof(float)) == 0))
            return;
        if (count == 1)
            glUniform1f(location, values[0]);
        else
            glUniform4fv(location, 1, values);
        std::copy(values, values + count, was);
        bytes += count * sizeof(float);
    };
    setInt(info.preTransformed, preTransformed ? 1 : 0, &held.preTransformed);
    const float viewport[4] = {static_cast<float>(m_viewport.X), static_cast<float>(m_viewport.Y),
                               static_cast<float>(m_viewport.Width), static_cast<float>(m_viewport.Height)};
    setFloats(info.viewport, viewport, 4, held.viewport);
    const DWORD* st = m_stageStates[0];
    setInt(info.colorOp, st[D3DTSS_COLOROP], &held.stage[0]);
    setInt(info.colorArg1, st[D3DTSS_COLORARG1], &held.stage[1]);
    setInt(info.colorArg2, st[D3DTSS_COLORARG2], &held.stage[2]);
    setInt(info.alphaOp, st[D3DTSS_ALPHAOP], &held.stage[3]);
    setInt(info.alphaArg1, st[D3DTSS_ALPHAARG1], &held.stage[4]);
    setInt(info.alphaArg2, st[D3DTSS_ALPHAARG2], &held.stage[5]);
    setInt(info.alphaTest, m_renderStates[D3DRS_ALPHATESTENABLE], &held.alphaTest);
    setInt(info.alphaFunc, m_renderStates[D3DRS_ALPHAFUNC], &held.alphaFunc);
    // Kept on the 0 to 255 scale, because the shader scales alpha up to match.
    const float alphaRef = static_cast<float>(m_renderStates[D3DRS_ALPHAREF] & 0xFF);
    setFloats(info.alphaRef, &alphaRef, 1, &held.alphaRef);
    float factor[4];
    ColorToFloats(m_renderStates[D3DRS_TEXTUREFACTOR], factor);
    setFloats(info.textureFactor, factor, 4, held.textureFactor);
    bytes += UploadConstants(info.vsConstants, info.vsCount, info.vsConsecutive, m_vsConstants, &held.vsConstants);
    bytes += UploadConstants(info.psConstants, info.psCount, info.psConsecutive, m_psConstants, &held.psConstants);
    held.known = true;
    teD3DCounterSet::Add(m_counters.constantBytes, bytes);
}

// Each stage's texture is bound only when it changed; a unit holds at most one target, as the
// samplers of a program of any type may read it. Uploads bind on kScratchUnit, left active.
void teD3DDevice::BindTextures(bool fixedPixel)
{
    bool switched = false;
    for (GLuint i = 0; i < TE_D3D_MAX_SAMPLERS; ++i)
    {
        teD3DBaseTexture* t = teAsTexture(m_textures[i]);
        teBoundTexture want;
        if (t)
            want = {t->BindTarget(), t->Name()};
        else if (i == 0 && fixedPixel)
            want = {GL_TEXTURE_2D, m_whiteTexture}; // no texture reads as opaque white
        teBoundTexture& bound = m_boundTextures[i];
        if (m_texturesKnown && want == bound)
            continue;
        glActiveTexture(GL_TEXTURE0 + i);
        switched = true;
        // With an unknown mirror any of the three targets may hold a texture, so all are emptied
        // and the unit's sampler object is bound. After that the mirror can tell exactly what has
        // to be cleared.
        if (!m_texturesKnown)
        {
            glBindTexture(GL_TEXTURE_2D, 0);
            glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
            glBindTexture(GL_TEXTURE_3D, 0);
            glBindSampler(i, m_samplers[i]);
            teD3DCounterSet::Add(m_counters.textureBinds, 3);
        }
        else if (bound.target && bound.target != want.target)
        {
            glBindTexture(bound.target, 0);
            teD3DCounterSet::Add(m_counters.textureBinds);
        }
        if (want.target)
        {
            glBindTexture(want.target, want.name);
            teD3DCounterSet::Add(m_counters.textureBinds);
        }
        bound = want;
    }
    m_texturesKnown = true;
    if (switched)
        glActiveTexture(GL_TEXTURE0 + kScratchUnit);
}

// Appends caller data to a growing buffer and returns its byte offset. The buffer is used front to
// back; once the data does not fit, fresh storage is taken and writing starts at 0. The target
// stays bound afterwards, which matters for index data because that binding belongs to the vertex
// array.
GLintptr teD3DDevice::StreamUpload(teStreamBuffer* stream, GLenum target, const void* data, GLsizeiptr bytes)
{
    constexpr GLsizeiptr kMinimum = 1 << 20;
    constexpr GLsizeiptr kAlign = 16;
    glBindBuffer(target, stream->name);
    if (stream->used + bytes > stream->capacity)
    {
        // Orphaned: draws still reading the old storage keep it; the new one starts empty.
        stream->capacity = std::max(stream->capacity, std::max(kMinimum, bytes));
        glBufferData(target, stream->capacity, nullptr, GL_STREAM_DRAW);
        stream->used = 0;
    }
    const GLintptr offset = stream->used;
    // Unsynchronized mapping skips the wait for the GPU. This works because a range is written
    // once per storage: used only moves forward until the storage is replaced, so no pending draw
    // reads the bytes being filled.
    void* at = glMapBufferRange(target, offset, bytes,
                                GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (at)
    {
        memcpy(at, data, static_cast<size_t>(bytes));
        glUnmapBuffer(target);
    }
    else
        glBufferSubData(target, offset, bytes, data);
    // Rounded up to the next multiple of 16, so 100 bytes at offset 0 put the next upload at 112.
    // Index data also needs this, as its offset must be a multiple of the index size.
    stream->used = (offset + bytes + kAlign - 1) / kAlign * kAlign;
    teD3DCounterSet::Add(m_counters.bufferBytes, static_cast<unsigned long long>(bytes));
    return offset;
}

// Strips and fans share vertices, so they need a fixed extra one or two: four triangles take 12
// vertices as a list and 6 as a strip. A type it does not know gives 0, which Draw refuses.
GLsizei teD3DDevice::VertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount)
{
    switch (type)
    {
    case D3DPT_POINTLIST: return static_cast<GLsizei>(primitiveCount);
    case D3DPT_LINELIST: return static_cast<GLsizei>(primitiveCount * 2);
    case D3DPT_LINESTRIP: return static_cast<GLsizei>(primitiveCount + 1);
    case D3DPT_TRIANGLELIST: return static_cast<GLsizei>(primitiveCount * 3);
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return static_cast<GLsizei>(primitiveCount + 2);
    default: return 0;
    }
}

GLenum teD3DDevice::PrimitiveMode(D3DPRIMITIVETYPE type)
{
    switch (type)
    {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

// Common end of all four draw calls. The meaning of start depends on indexType: with 0 it is the
// first vertex, otherwise a byte offset into the index buffer. Arguments are checked before GL is
// touched, then framebuffer, states, program, attributes, uniforms, samplers and textures are
// brought up to date in that order.
HRESULT teD3DDevice::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const teBoundStream* streams, GLenum indexType,
                          GLuint indexBuffer, UINT start, INT baseVertex)
{
    GLsizei count = VertexCount(type, primitiveCount);
    if (count == 0 && type != D3DPT_POINTLIST)
        return D3DERR_INVALIDCALL;
    if (primitiveCount == 0)
        return D3D_OK;
    const std::vector<D3DVERTEXELEMENT9>* elements = CurrentElements();
    if (!elements)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    ApplyFramebuffer();
    ApplyRenderStates();
    teProgramInfo* program = CurrentProgram();
    if (!program)
        return D3DERR_INVALIDCALL;
    // POSITIONT marks vertices already in screen coordinates, for which the fixed vertex stage
    // skips the matrix and converts pixels to clip space.
    bool preTransformed = std::any_of(elements->begin(), elements->end(), [](const D3DVERTEXELEMENT9& e) {
        return e.Usage == D3DDECLUSAGE_POSITIONT;
    });
    // The write masks for every draw (the states may be unchanged while the shader changes).
    const D3DRENDERSTATETYPE writes[4] = {D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE1, D3DRS_COLORWRITEENABLE2,
                                          D3DRS_COLORWRITEENABLE3};
    for (GLuint i = 0; i < 4; ++i)
    {
        // A bound target that the program does not write would receive undefined values, so its
        // mask is closed. This has to follow ApplyRenderStates, which sets the masks from the
        // states alone.
        const DWORD w = program->writesTarget[i] ? m_renderStates[writes[i]] : 0;
        glColorMaski(i, (w & D3DCOLORWRITEENABLE_RED) != 0, (w & D3DCOLORWRITEENABLE_GREEN) != 0,
                     (w & D3DCOLORWRITEENABLE_BLUE) != 0, (w & D3DCOLORWRITEENABLE_ALPHA) != 0);
    }
    BindAttributes(*elements, streams);
    SetUniforms(*program, preTransformed);
    ApplySamplers();
    BindTextures(!m_pixelShader);
    if (indexType)
    {
        BindElementBuffer(indexBuffer);
        glDrawElementsBaseVertex(PrimitiveMode(type), count, indexType, reinterpret_cast<const void*>(uintptr_t(start)),
                                 baseVertex);
    }
    else
        glDrawArrays(PrimitiveMode(type), static_cast<GLint>(start), count);
    teD3DCounterSet::Add(m_counters.draws);
    return D3D_OK;
}

// Streams without a buffer keep an empty entry, and BindAttributes then uses defaults for the
// elements that point to them.
HRESULT teD3DDevice::DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount)
{
    teBoundStream streams[4];
    for (int i = 0; i < 4; ++i)
        if (m_streams[i].buffer)
            streams[i] = {m_streams[i].buffer->Name(), m_streams[i].offset, m_streams[i].stride};
    return Draw(primitiveType, primitiveCount, streams, 0, 0, startVertex, 0);
}

HRESULT teD3DDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT baseVertexIndex, UINT, UINT,
                                          UINT startIndex, UINT primCount)
{
    if (!m_indices)
        return D3DERR_INVALIDCALL;
    teBoundStream streams[4];
    for (int i = 0; i < 4; ++i)
        if (m_streams[i].buffer)
            streams[i] = {m_streams[i].buffer->Name(), m_streams[i].offset, m_streams[i].stride};
    // Draw expects bytes, so the start index is scaled by the index size: index 6 becomes byte 12
    // for 16-bit indices and 24 for 32-bit ones.
    bool wide = m_indices->Format() == D3DFMT_INDEX32;
    return Draw(primitiveType, primCount, streams, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, m_indices->Name(),
                startIndex * (wide ? 4u : 2u), baseVertexIndex);
}

// Draws from caller memory by copying it into the streaming buffer and presenting that as stream
// 0. The other streams are left empty, whatever is bound to them. The data may be reused by the
// caller once this returns.
HRESULT teD3DDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount,
                                     const void* vertexStreamZeroData, UINT vertexStreamZeroStride)
{
    if (!vertexStreamZeroData || vertexStreamZeroStride == 0)
        return D3DERR_INVALIDCALL;
    GLsizei count = VertexCount(primitiveType, primitiveCount);
    MakeCurrent();
    HRESULT hr = D3D_OK;
    if (count > 0)
    {
        const GLintptr at = StreamUpload(&m_upVertices, GL_ARRAY_BUFFER, vertexStreamZeroData,
                                         static_cast<GLsizeiptr>(count) * vertexStreamZeroStride);
        teBoundStream streams[4];
        streams[0] = {m_upVertices.name, static_cast<UINT>(at), vertexStreamZeroStride};
        hr = Draw(primitiveType, primitiveCount, streams, 0, 0, 0, 0);
    }
    else
    {
        // Nothing was uploaded, so Draw gets empty streams and serves to produce the return code.
        const teBoundStream none[4];
        hr = Draw(primitiveType, primitiveCount, none, 0, 0, 0, 0);
    }
    // As on Direct3D, the stream-zero binding is gone afterwards.
    SAFE_RELEASE(m_streams[0].buffer);
    m_streams[0] = Stream();
    return hr;
}

HRESULT teD3DDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT minVertexIndex, UINT numVertices,
                                            UINT primitiveCount, const void* indexData, D3DFORMAT indexDataFormat,
                                            const void* vertexStreamZeroData, UINT vertexStreamZeroStride)
{
    if (!indexData || !vertexStreamZeroData || vertexStreamZeroStride == 0 ||
        (indexDataFormat != D3DFMT_INDEX16 && indexDataFormat != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    GLsizei count = VertexCount(primitiveType, primitiveCount);
    UINT indexSize = indexDataFormat == D3DFMT_INDEX32 ? 4u : 2u;
    MakeCurrent();
    HRESULT hr = D3D_OK;
    // Indices count from the start of the caller's vertex data, so the copy has to include the
    // vertices before minVertexIndex. With minimum 10, 20 vertices and a stride of 24, that is 720
    // bytes.
    const GLsizeiptr vertexBytes = static_cast<GLsizeiptr>(minVertexIndex + numVertices) * vertexStreamZeroStride;
    if (count > 0 && vertexBytes > 0)
    {
        const GLintptr vertices = StreamUpload(&m_upVertices, GL_ARRAY_BUFFER, vertexStreamZeroData, vertexBytes);
        // The element binding belongs to the vertex array, which the mirror follows.
        const GLintptr indices = StreamUpload(&m_upIndices, GL_ELEMENT_ARRAY_BUFFER, indexData,
                                              static_cast<GLsizeiptr>(count) * indexSize);
        // StreamUpload bound the index buffer directly, so the record is corrected by hand;
        // otherwise BindElementBuffer would believe that the earlier buffer is still in place.
        m_boundElementBuffer = m_upIndices.name;
        teBoundStream streams[4];
        streams[0] = {m_upVertices.name, static_cast<UINT>(vertices), vertexStreamZeroStride};
        hr = Draw(primitiveType, primitiveCount, streams, indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                  m_upIndices.name, static_cast<UINT>(indices), 0);
    }
    else
    {
        const teBoundStream none[4];
        hr = Draw(primitiveType, primitiveCount, none, 0, 0, 0, 0);
    }
    // Direct3D leaves both the stream 0 and the index binding empty after this call, so an
    // application must set them again before its next buffered draw.
    SAFE_RELEASE(m_streams[0].buffer);
    m_streams[0] = Stream();
    SAFE_RELEASE(m_indices);
    return hr;
}

// ---------------------------------------------------------------------------------------------
// Counters and test seams

void teD3DCounterSet::Read(TeD3DCounters* out) const
{
    // Each counter is loaded atomically on its own with no ordering between them. Read while
    // another thread is working, the set may mix values from slightly different moments.
    auto get = [](const Counter& counter) { return counter.load(std::memory_order_relaxed); };
    out->draws = get(draws);
    out->copies = get(copies);
    out->targetChanges = get(targetChanges);
    out->depthChanges = get(depthChanges);
    out->clears = get(clears);
    out->programChanges = get(programChanges);
    out->constantBytes = get(constantBytes);
    out->textureBinds = get(textureBinds);
    out->bufferBytes = get(bufferBytes);
    out->waits = get(waits);
}

// The result is zeroed first, so a null device gives all zeros and not leftovers from the caller.
void TeD3DGetCounters(IDirect3DDevice9* device, TeD3DCounters* counters)
{
    if (!counters)
        return;
    *counters = TeD3DCounters();
    if (device)
        static_cast<teD3DDevice*>(device)->Counters().Read(counters);
}

// Lets a test enter the lost state without minimising a real full-screen window. The pointer must
// come from this implementation, since it is cast without a check.
void TeD3DForceDeviceLost(IDirect3DDevice9* device)
{
    if (device)
        static_cast<teD3DDevice*>(device)->ForceLost();
}

// Arms a single failure: the next Reset returns an error and disarms it, so the one after runs
// normally.
void TeD3DFailNextReset(IDirect3DDevice9* device)
{
    if (device)
        static_cast<teD3DDevice*>(device)->FailNextReset();
}
