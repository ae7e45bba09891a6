// A test of render code on the real device, headless: a hidden test device, the named content
// copied from the repository into a fresh folder that becomes the working directory, and a
// resource manager and (unless the test makes its own) a renderer on that device. Tests skip when
// no GL device can be made.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Tests/Support/TempDir.h"
#include "Tests/Support/TestDevice.h"

class RenderFixture : public ::testing::Test
{
protected:
    /// content: paths below Resources/ to copy in (for example "Textures/unknown.png"). Without
    /// withRenderer SetUp makes none: the test makes it (after staging the content it loads) or
    /// tests the resources alone.
    RenderFixture(unsigned width, unsigned height, std::initializer_list<const char*> content,
                  bool withRenderer = true);
    void SetUp() override;
    void TearDown() override;

    IDirect3DDevice9* Device() const { return device->Get(); }

    TempDir dir;
    std::unique_ptr<TestDevice> device;
    std::unique_ptr<ResourceManager> manager;
    std::unique_ptr<teRenderer> renderer;

private:
    unsigned m_width;
    unsigned m_height;
    bool m_withRenderer;
    std::vector<std::string> m_content;
};
