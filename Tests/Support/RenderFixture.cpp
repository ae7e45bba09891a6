/*
 * Builds what a render test stands on in order of dependence: device, staged content, resource
 * manager, renderer. The resource globals point at the current test's objects and are cleared
 * again in TearDown.
 */
#include "Tests/Support/NoDevice.h"
#include "Tests/Support/RenderFixture.h"

#include <filesystem>

#include "Engine/Render/RenderDevice.h"
#include "Engine/Render/RendererLinks.h"

RenderFixture::RenderFixture(unsigned width, unsigned height, std::initializer_list<const char*> content,
                             bool withRenderer)
    : m_width(width), m_height(height), m_withRenderer(withRenderer), m_content(content.begin(), content.end())
{
}

void RenderFixture::SetUp()
{
    device.reset(new TestDevice(m_width, m_height));
    // The macro returns from SetUp. GoogleTest then leaves out the test body but still calls
    // TearDown, which therefore has to work with a null manager and renderer.
    if (!device->Get())
        TE_SKIP_WITHOUT_DEVICE() << "no GL device";
    for (const std::string& file : m_content)
    {
        const std::filesystem::path to = std::filesystem::path(dir.Path()) / "Resources" / file;
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(std::filesystem::path(TE_SOURCE_DIR) / "Resources" / file, to);
    }
    // The folder is entered before the manager and renderer are built, so relative paths they open
    // resolve to the staged copies.
    dir.Enter();
    teSetResourceDevice(device->Get());
    manager.reset(new ResourceManager());
    teSetResourceManager(manager.get());
    if (m_withRenderer)
        renderer.reset(new teRenderer(device->Get()));
}

void RenderFixture::TearDown()
{
    // Reverse order of SetUp: the renderer goes while its device still exists.
    renderer.reset();
    teSetRendererLinks(teDefaultRendererLinks());
    manager.reset();
    teSetResourceManager(nullptr);
    teSetResourceDevice(nullptr);
    device.reset();
}
