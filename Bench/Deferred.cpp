// One frame of the deferred renderer (G-buffer, lights, velocity, composite, final pass) against
// the same frame drawn forward, on the real device at 640 x 360: a grid of 25 lit spheres, one
// directional and four point lights. Each frame ends with a read-back of the back buffer, so the
// time includes the GPU's work.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Bench/Support/Summary.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/RenderDevice.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Scene/World.h"
#include "Platform/D3D9/D3D9.h"
#include "Platform/Win32/Window.h"

namespace
{
constexpr UINT kWidth = 640;
constexpr UINT kHeight = 360;

LRESULT BenchProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

/// The device, the managers and a lit scene, built once for both benchmarks.
struct Scene
{
    // Returns early when the window, Direct3D or the device cannot be made, which leaves the later
    // members null for Ready() to detect. The resource device and manager are set before the
    // meshes are loaded.
    Scene()
    {
        WNDCLASSEXW wc;
        std::memset(&wc, 0, sizeof wc);
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = BenchProc;
        wc.lpszClassName = L"DeferredBench";
        RegisterClassExW(&wc);
        window = CreateWindowExW(0, L"DeferredBench", L"bench", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                 nullptr, nullptr);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (!window || !d3d)
            return;
        D3DPRESENT_PARAMETERS params;
        std::memset(&params, 0, sizeof params);
        params.BackBufferWidth = kWidth;
        params.BackBufferHeight = kHeight;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.hDeviceWindow = window;
        params.Windowed = TRUE;
        params.EnableAutoDepthStencil = TRUE;
        params.AutoDepthStencilFormat = D3DFMT_D24S8;
        if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                     &params, &device)))
            return;
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        // GetRenderTargetData copies only into a system-memory surface of the same size and format
        // as its source, so these values must stay equal to the back buffer's in params.
        device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &readBack, nullptr);
        teSetResourceDevice(device);
        manager.reset(new ResourceManager());
        teSetResourceManager(manager.get());
        renderer.reset(new teRenderer(device));
        world.reset(new teWorld());
        // x and y run from -2 to 2 at a spacing of 2.5, so the spheres span -5 to 5 on both axes
        // in the plane z = 0.
        for (int x = -2; x <= 2; ++x)
            for (int y = -2; y <= 2; ++y)
            {
                auto* mesh = new teMesh();
                mesh->LoadMesh(L"Resources\\Meshes\\Sphere\\", L"sphere.x");
                mesh->SetPosition(static_cast<float>(x) * 2.5f, static_cast<float>(y) * 2.5f, 0.f);
                // The world is handed the mesh; the scene keeps no pointer to it and deletes none
                // itself. The lights below are handed over the same way.
                world->AddEntity(mesh, ET_GENERAL);
            }
        auto* sun = new teDirectionalLight();
        sun->SetPosition(-1.f, 2.f, -3.f);
        world->AddEntity(sun, ET_LIGHT);
        for (int i = 0; i < 4; ++i)
        {
            auto* light = new tePointLight();
            // i < 2 picks the side and i % 2 the height: 0 gives (-3, 3), 1 gives (-3, -3), 2
            // gives (3, 3) and 3 gives (3, -3). At z = -1.5 they stand on the camera's side of the
            // spheres.
            light->SetPosition(i < 2 ? -3.f : 3.f, i % 2 ? -3.f : 3.f, -1.5f);
            light->SetRadius(4.f);
            light->SetColor(1.f, 0.8f, 0.6f);
            world->AddEntity(light, ET_LIGHT);
        }
        camera.reset(new teBasicCamera(CT_AIM));
        camera->SetPosition(0.f, 0.f, -14.f);
        camera->SetAim(0.f, 0.f, 0.f);
        renderer->SetCamera(camera.get());
        renderer->SetWorld(world.get());
    }
    // The world goes while the manager and the device still exist, and the renderer lets go of the
    // camera before the camera is deleted. The device is released before the Direct3D object that
    // made it. A half-built scene passes through as well: the renderer and window are tested, and
    // SAFE_RELEASE skips null pointers.
    ~Scene()
    {
        world.reset();
        if (renderer)
            renderer->SetCamera(nullptr);
        camera.reset();
        renderer.reset();
        manager.reset();
        teSetResourceManager(nullptr);
        teSetResourceDevice(nullptr);
        SAFE_RELEASE(readBack);
        SAFE_RELEASE(device);
        SAFE_RELEASE(d3d);
        if (window)
            DestroyWindow(window);
    }
    // The window and d3d need no test, since the device is created only when both exist. The
    // read-back surface does, because the constructor does not check its creation.
    bool Ready() const { return device && readBack && renderer; }

    // Both modes take the same fixed step of 0.016 s and the same calls, so the shading switch is
    // the only difference between the two timings.
    void Frame(bool deferred)
    {
        renderer->SetDeferredShading(deferred);
        camera->Update(0.016f);
        world->Update(0.016f);
        renderer->Update(0.016f);
        renderer->Draw();
        IDirect3DSurface9* back = nullptr;
        if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
        {
            device->GetRenderTargetData(back, readBack);
            // GetBackBuffer adds a reference on each call; without this release the count would
            // grow with every frame.
            back->Release();
        }
    }

    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DSurface9* readBack = nullptr;
    std::unique_ptr<ResourceManager> manager;
    std::unique_ptr<teRenderer> renderer;
    std::unique_ptr<teWorld> world;
    std::unique_ptr<teBasicCamera> camera;
};

// Benchmark functions receive only a State, so they reach the scene through this pointer. It is
// set only while main's Scene is alive.
Scene* g_scene = nullptr;
double g_seconds[2] = {0.0, 0.0}; ///< per frame: forward, deferred

void RunFrames(benchmark::State& state, bool deferred)
{
    if (!g_scene || !g_scene->Ready())
    {
        state.SkipWithError("no GL device");
        return;
    }
    g_scene->Frame(deferred); // warm: programs linked, targets touched
    for (auto _ : state)
        g_scene->Frame(deferred);
}

void BM_ForwardFrame(benchmark::State& state) { RunFrames(state, false); }
void BM_DeferredFrame(benchmark::State& state) { RunFrames(state, true); }
// Wall-clock time is measured because CPU time need not count the wait for the GPU.
BENCHMARK(BM_ForwardFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeferredFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Keeps the mean real time per iteration of each run for the summary line.
class TimeKeeper : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            // A skipped run has no usable time, and zero iterations would divide by zero below.
            if (run.iterations <= 0 || run.error_occurred)
                continue;
            // The accumulated time is the total in seconds over all iterations: 2 s over 100
            // iterations gives 0.02 s per frame.
            const double perFrame = run.real_accumulated_time / static_cast<double>(run.iterations);
            // The benchmark's name picks the slot, so a renamed deferred benchmark must keep
            // "Deferred" in its name or it would be stored as the forward time.
            if (run.benchmark_name().find("Deferred") != std::string::npos)
                g_seconds[1] = perFrame;
            else
                g_seconds[0] = perFrame;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    {
        Scene scene;
        g_scene = &scene;
        TimeKeeper reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // Cleared before the block ends, so the pointer does not outlive the scene.
        g_scene = nullptr;
    }
    benchmark::Shutdown();
    // A benchmark that was skipped or filtered out leaves its time at 0, and then no ratio is
    // printed. With 4 ms forward and 6 ms deferred the ratio is 1.5.
    if (g_seconds[0] > 0.0 && g_seconds[1] > 0.0)
        teBenchSummary("deferred/forward frame time ratio", g_seconds[1] / g_seconds[0]);
    return 0;
}
