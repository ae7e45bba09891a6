// A window manager (client area, mouse position), an input manager on the input layer's test
// devices, and frames that capture the injected input and run a container once.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "Engine/Core/InputManager.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Gui/GuiContainer.h"
#include "Engine/Gui/GuiServices.h"
#include "Platform/Input/InputTestSeam.h"
#include "Platform/Win32/Time.h"
#include "Platform/Win32/Window.h"
#include "Tests/Support/TempDir.h"

class GuiFixture : public ::testing::Test
{
protected:
    /// The fake clock is on before the members of derived fixtures make their timers.
    GuiFixture() { WinUseFakeClock(true); }
    void SetUp() override
    {
        InputUseTestDevices(true);
        m_dir.Write("Resources/Config/engine.ini", "[Graphics]\r\nResolution_X=1280\r\nResolution_Y=1024\r\n");
        m_dir.Enter();
        m_window = new WindowManager;
        teSetWindowManager(m_window);
        m_input = new InputManager(GetModuleHandleW(nullptr));
        m_input->CreateDevice(m_window->GetHWND(), TEID_KEYBOARD);
        m_input->CreateDevice(m_window->GetHWND(), TEID_MOUSE);
        teGuiSetInputManager(m_input);
        m_input->Update();
    }
    void TearDown() override
    {
        m_container.reset(); // the widgets go before the device
        teGuiSetInputManager(nullptr);
        m_input->ReleaseDevices();
        delete m_input;
        m_window->Release();
        delete m_window;
        teSetWindowManager(nullptr);
        InputUseTestDevices(false);
        WinUseFakeClock(false);
    }

    void MoveMouse(int x, int y) { WindowManager::WindowProc(m_window->GetHWND(), WM_MOUSEMOVE, 0, MAKELONG(x, y)); }
    void SetLeftButton(bool down) { InputTestSetMouseButton(0, down); }
    /// Pad 0 connected with these buttons and left stick x.
    void SetPad(WORD buttons, SHORT stickX = 0)
    {
        XINPUT_GAMEPAD pad = {};
        pad.wButtons = buttons;
        pad.sThumbLX = stickX;
        InputTestSetPad(0, &pad);
    }
    /// Captures this frame's input; then the container's update (when given).
    void Frame(teGuiContainer* container = nullptr)
    {
        m_input->Update();
        if (container)
            container->Update(1.f / 60.f);
    }

    std::unique_ptr<teGuiContainer> m_container{new teGuiContainer};
    teGuiContainer& container = *m_container;
    TempDir m_dir;
    WindowManager* m_window = nullptr;
    InputManager* m_input = nullptr;
};
