// DirectInput's objects over the test devices: creation, acquisition and focus, device state.
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/Input/DInput.h"
#include "Platform/Input/InputTestSeam.h"
#include "Platform/Input/SdlInput.h"
#include "Platform/Win32/Window.h"

namespace
{
// No window is ever created: this made-up handle is only passed to SetCooperativeLevel, and focus
// is set through InputTestSetFocus instead.
HWND const kWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));

// Fixture that owns one DirectInput object and up to two devices. Tests get devices through
// OpenKeyboard and OpenMouse, which leave them set up but not acquired, so each test decides when
// Acquire happens and what comes before it.
class DInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This must come before DirectInput8Create so that the object is made over the test
        // devices. The switch, on here and off in TearDown, also has to bring back the starting
        // state: BackgroundDevicesReadWithoutTheFocus ends without focus and with key 1 held, yet
        // later tests acquire foreground devices and expect key 1 up.
        InputUseTestDevices(true);
        LPVOID out = nullptr;
        ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8W, &out, nullptr), DI_OK);
        m_input = static_cast<LPDIRECTINPUT8W>(out);
    }
    void TearDown() override
    {
        // A test may open one device, both or neither, so these pointers can still be null here.
        // Devices go before the object that created them, and the test devices are switched off
        // last.
        SAFE_RELEASE(m_keyboard);
        SAFE_RELEASE(m_mouse);
        SAFE_RELEASE(m_input);
        InputUseTestDevices(false);
    }

    // Uses EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions
    // that return void. The caller gets the sole reference and has to store it in a member for
    // TearDown to release it.
    LPDIRECTINPUTDEVICE8W Open(REFGUID guid, const DIDATAFORMAT& format, DWORD flags)
    {
        LPDIRECTINPUTDEVICE8W device = nullptr;
        EXPECT_EQ(m_input->CreateDevice(guid, &device, nullptr), DI_OK);
        EXPECT_EQ(device->SetDataFormat(&format), DI_OK);
        EXPECT_EQ(device->SetCooperativeLevel(kWindow, flags), DI_OK);
        return device;
    }
    void OpenKeyboard(DWORD flags = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND)
    {
        m_keyboard = Open(GUID_SysKeyboard, c_dfDIKeyboard, flags);
    }
    void OpenMouse(DWORD flags = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND)
    {
        m_mouse = Open(GUID_SysMouse, c_dfDIMouse, flags);
    }
    // Each call is a real read with side effects: it takes the movement gathered so far and any
    // press waiting to be reported, so two calls in a row can return different values.
    DIMOUSESTATE ReadMouse()
    {
        DIMOUSESTATE state;
        // The filler makes a field that GetDeviceState leaves unwritten show up as a wrong value
        // instead of a lucky zero.
        std::memset(&state, 0xCD, sizeof(state));
        EXPECT_EQ(m_mouse->GetDeviceState(sizeof(state), &state), DI_OK);
        return state;
    }

    LPDIRECTINPUT8W m_input = nullptr;
    LPDIRECTINPUTDEVICE8W m_keyboard = nullptr;
    LPDIRECTINPUTDEVICE8W m_mouse = nullptr;
};

// Runs without the fixture, as the fixture's SetUp needs a successful creation, so it turns the
// test devices on and off itself.
TEST(DirectInput8Create, RejectsOtherVersionsInterfacesAndAggregation)
{
    InputUseTestDevices(true);
    int outer = 0;
    // Each row spoils one argument and keeps the others valid, so the expected code can come from
    // that argument alone. A version below the supported one is "old", one above it is "beta";
    // GUID_SysMouse is a real GUID but not an interface; a non-null outer asks for aggregation.
    const struct
    {
        DWORD version;
        const GUID* iid;
        void* outer;
        HRESULT expected;
    } cases[] = {
        {0x0700, &IID_IDirectInput8W, nullptr, DIERR_OLDDIRECTINPUTVERSION},
        {0x0900, &IID_IDirectInput8W, nullptr, DIERR_BETADIRECTINPUTVERSION},
        {DIRECTINPUT_VERSION, &GUID_SysMouse, nullptr, DIERR_NOINTERFACE},
        {DIRECTINPUT_VERSION, &IID_IDirectInput8W, &outer, DIERR_INVALIDPARAM},
    };
    for (const auto& c : cases)
    {
        // Starts as a non-null dummy, so the check below proves that a failed creation clears the
        // pointer rather than leaving it alone.
        LPVOID out = reinterpret_cast<LPVOID>(1);
        EXPECT_EQ(DirectInput8Create(nullptr, c.version, *c.iid, &out, c.outer), c.expected);
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8W, nullptr, nullptr),
              DIERR_INVALIDPARAM);

    // With all arguments valid, the failure now comes from the layer beneath. The exact code is
    // left open; only failure and a null result are required.
    InputTestFailDirectInputCreate(true);
    LPVOID out = nullptr;
    EXPECT_TRUE(FAILED(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8W, &out, nullptr)));
    EXPECT_EQ(out, nullptr);
    InputUseTestDevices(false);
}

TEST_F(DInputTest, CreateDeviceKnowsOnlyTheSystemKeyboardAndMouse)
{
    // Preset to a non-null dummy to show that CreateDevice clears it on failure. The GUID passed
    // is a valid one that names no device.
    LPDIRECTINPUTDEVICE8W device = reinterpret_cast<LPDIRECTINPUTDEVICE8W>(1);
    EXPECT_EQ(m_input->CreateDevice(IID_IDirectInput8W, &device, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(m_input->CreateDevice(GUID_SysKeyboard, nullptr, nullptr), DIERR_INVALIDPARAM);
}

// Walks one keyboard through the order that setup demands: data format, cooperative level,
// Acquire. Each rejected call must leave the device usable, since the same object succeeds further
// down.
TEST_F(DInputTest, DeviceSetupIsValidated)
{
    LPDIRECTINPUTDEVICE8W keyboard = nullptr;
    ASSERT_EQ(m_input->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
    // Hands the reference to TearDown at once, so the device is released however the checks below
    // turn out.
    m_keyboard = keyboard;
    EXPECT_EQ(keyboard->Acquire(), DIERR_INVALIDPARAM) << "no data format yet";
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetDataFormat(nullptr), DIERR_INVALIDPARAM);
    // A valid level has exactly one of exclusive/nonexclusive and exactly one of
    // foreground/background. The five values are, in turn: nothing set, no foreground/background
    // choice, no exclusivity choice, both exclusivities, and both foreground and background.
    for (DWORD flags : {0u, DISCL_NONEXCLUSIVE, DISCL_FOREGROUND, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND,
                        DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND})
        EXPECT_EQ(keyboard->SetCooperativeLevel(kWindow, flags), DIERR_INVALIDPARAM) << flags;
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    EXPECT_EQ(keyboard->SetCooperativeLevel(kWindow, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    // Repeating Acquire or Unacquire is harmless but answers DI_NOEFFECT, which is a success code,
    // so callers that test with FAILED do not see it as an error.
    EXPECT_EQ(keyboard->Acquire(), DI_NOEFFECT);
    // The format is locked while the device is acquired, even when the same format is set again.
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
    EXPECT_EQ(keyboard->Unacquire(), DI_OK);
    EXPECT_EQ(keyboard->Unacquire(), DI_NOEFFECT);
}

TEST_F(DInputTest, KeyboardReadsTheKeysDownByScanCode)
{
    OpenKeyboard();
    BYTE keys[256];
    EXPECT_EQ(m_keyboard->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
    ASSERT_EQ(m_keyboard->Acquire(), DI_OK);

    InputTestSetKey(15, true);
    InputTestSetKey(157, true);
    std::memset(keys, 0xCD, sizeof(keys));
    ASSERT_EQ(m_keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    // All 256 bytes are checked, not just the two pressed keys: the 0xCD filler must be gone
    // everywhere, with 0x80 for a key that is down and 0 for one that is up.
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(keys[code], (code == 15 || code == 157) ? 0x80 : 0) << code;

    // The size has to match the data format; a buffer of 16 bytes is refused instead of being
    // partly filled.
    EXPECT_EQ(m_keyboard->GetDeviceState(16, keys), DIERR_INVALIDPARAM);
    EXPECT_EQ(m_keyboard->GetDeviceState(sizeof(keys), nullptr), DIERR_INVALIDPARAM);
}

TEST_F(DInputTest, ForegroundDevicesNeedTheFocus)
{
    OpenKeyboard();
    OpenMouse();
    InputTestSetFocus(false);
    EXPECT_EQ(m_keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(m_mouse->Acquire(), DIERR_OTHERAPPHASPRIO);

    InputTestSetFocus(true);
    ASSERT_EQ(m_keyboard->Acquire(), DI_OK);
    InputTestSetKey(30, true);
    // Losing focus is reported once. The first read answers DIERR_INPUTLOST and drops the
    // acquisition, so the next one answers DIERR_NOTACQUIRED even though focus is back; only a new
    // Acquire restores reading.
    InputTestSetFocus(false);
    BYTE keys[256] = {};
    EXPECT_EQ(m_keyboard->GetDeviceState(sizeof(keys), keys), DIERR_INPUTLOST);
    InputTestSetFocus(true);
    EXPECT_EQ(m_keyboard->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED) << "focus loss unacquires";
    EXPECT_EQ(m_keyboard->Acquire(), DI_OK);
}

TEST_F(DInputTest, BackgroundDevicesReadWithoutTheFocus)
{
    OpenKeyboard(DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    InputTestSetFocus(false);
    // The key goes down before Acquire but is still held at the read, so it counts.
    // PressesBeforeAcquisitionAreNotReported covers the opposite case, a key already released by
    // then.
    InputTestSetKey(1, true);
    ASSERT_EQ(m_keyboard->Acquire(), DI_OK);
    BYTE keys[256] = {};
    ASSERT_EQ(m_keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(keys[1], 0x80);
}

TEST_F(DInputTest, MouseReadTakesTheMovementSinceTheLastRead)
{
    OpenMouse();
    ASSERT_EQ(m_mouse->Acquire(), DI_OK);
    // Moves add up between reads: x is 3 + 2 = 5, y is -4 + 10 = 6 and the wheel is 0 + 240 = 240.
    InputTestMoveMouse(3, -4, 0);
    InputTestMoveMouse(2, 10, 240);
    InputTestSetMouseButton(0, true);
    InputTestSetMouseButton(3, true);

    DIMOUSESTATE state = ReadMouse();
    EXPECT_EQ(state.lX, 5);
    EXPECT_EQ(state.lY, 6);
    EXPECT_EQ(state.lZ, 240);
    const BYTE expected[4] = {0x80, 0, 0, 0x80};
    EXPECT_EQ(std::memcmp(state.rgbButtons, expected, 4), 0);

    state = ReadMouse();
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lY, 0);
    EXPECT_EQ(state.lZ, 0);
    EXPECT_EQ(state.rgbButtons[0], 0x80) << "buttons are state, not movement";
    // One byte short of the structure is already refused.
    EXPECT_EQ(m_mouse->GetDeviceState(sizeof(DIMOUSESTATE) - 1, &state), DIERR_INVALIDPARAM);
}

TEST_F(DInputTest, MovementWhileNotAcquiredIsDropped)
{
    OpenMouse();
    // This movement comes before Acquire and must not leak into the first read, which reports 1,
    // 2, 0 and not 51, 52, 120.
    InputTestMoveMouse(50, 50, 120);
    ASSERT_EQ(m_mouse->Acquire(), DI_OK);
    InputTestMoveMouse(1, 2, 0);
    const DIMOUSESTATE state = ReadMouse();
    EXPECT_EQ(state.lX, 1);
    EXPECT_EQ(state.lY, 2);
    EXPECT_EQ(state.lZ, 0);
}

TEST_F(DInputTest, WheelEventsFromTheMessagePumpReachTheMouse)
{
    OpenMouse();
    ASSERT_EQ(m_mouse->Acquire(), DI_OK);
    SDL_Event event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = 1;
    event.wheel.preciseY = 1.f;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    // The same notch is sent twice, 120 units each, so the first read must give 240. The key event
    // that follows must not touch the wheel total.
    DInputHandleSdlEvent(event);
    DInputHandleSdlEvent(event);
    SDL_Event other = {};
    other.type = SDL_KEYDOWN;
    DInputHandleSdlEvent(other);
    EXPECT_EQ(ReadMouse().lZ, 240);
    EXPECT_EQ(ReadMouse().lZ, 0);
}

TEST_F(DInputTest, TheMessagePumpHandsTheWheelOver)
{
    // SDL's event queue has to be running before SDL_PushEvent can store anything in it. The
    // matching SDL_QuitSubSystem at the end balances SDL's count of users.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    OpenMouse();
    ASSERT_EQ(m_mouse->Acquire(), DI_OK);
    SDL_Event event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = -1;
    event.wheel.preciseY = -1.f;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    MSG message;
    // The body is empty because the side effect is what counts: while emptying the queue,
    // PeekMessageW passes the wheel event on to the input layer.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
    }
    EXPECT_EQ(ReadMouse().lZ, -120);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// The pump's key-down and button-down events: a press that is over before the next read still
// reads as down once, as SDL's own state (not pressed here) would miss it.
TEST_F(DInputTest, PressEventsFromTheMessagePumpReadAsDownOnce)
{
    OpenKeyboard();
    OpenMouse();
    ASSERT_EQ(m_keyboard->Acquire(), DI_OK);
    ASSERT_EQ(m_mouse->Acquire(), DI_OK);
    SDL_Event key = {};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_SPACE;
    // An auto-repeat is not a new press, so A, which would be code 30, must stay up in the read
    // below.
    SDL_Event repeat = key;
    repeat.key.keysym.scancode = SDL_SCANCODE_A;
    repeat.key.repeat = 1;
    SDL_Event button = {};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_MIDDLE;
    // DIMOUSESTATE has four button slots and X2 has none of them, so this event must be ignored
    // and not written to another slot.
    SDL_Event unmapped = button;
    unmapped.button.button = SDL_BUTTON_X2;
    for (const SDL_Event& event : {key, repeat, button, unmapped})
        DInputHandleSdlEvent(event);

    BYTE keys[256];
    ASSERT_EQ(m_keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    // Space is code 57, and it must be the only key down.
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(keys[code], code == 57 ? 0x80 : 0) << code;
    const BYTE pressed[4] = {0, 0, 0x80, 0};
    EXPECT_EQ(std::memcmp(ReadMouse().rgbButtons, pressed, 4), 0);

    ASSERT_EQ(m_keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(keys[57], 0) << "the press is taken by the read that reported it";
    EXPECT_EQ(ReadMouse().rgbButtons[2], 0);
}

TEST_F(DInputTest, PressesBeforeAcquisitionAreNotReported)
{
    OpenKeyboard();
    OpenMouse();
    // Both presses are over before Acquire. A press made while the device was not acquired must
    // not be kept and delivered by the first read.
    InputTestSetKey(30, true);
    InputTestSetKey(30, false);
    InputTestSetMouseButton(0, true);
    InputTestSetMouseButton(0, false);
    ASSERT_EQ(m_keyboard->Acquire(), DI_OK);
    ASSERT_EQ(m_mouse->Acquire(), DI_OK);
    BYTE keys[256];
    ASSERT_EQ(m_keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(keys[30], 0);
    EXPECT_EQ(ReadMouse().rgbButtons[0], 0);
}

// AddRef and Release return the new count. A fresh object holds one reference, so each pair goes
// 2, then 1, and leaves the last one for TearDown.
TEST_F(DInputTest, ReferencesKeepObjectsAlive)
{
    EXPECT_EQ(m_input->AddRef(), 2u);
    EXPECT_EQ(m_input->Release(), 1u);
    OpenMouse();
    EXPECT_EQ(m_mouse->AddRef(), 2u);
    EXPECT_EQ(m_mouse->Release(), 1u);
}
} // namespace
