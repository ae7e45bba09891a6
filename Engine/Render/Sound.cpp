/*
 * Wraps an FMOD sound as a resource. Load checks the state and turns the kind into mode bits,
 * Create makes the FMOD object and marks the resource loaded, and SetLoop and ReleaseData act only
 * after that.
 */
#include "Engine/Render/Sound.h"

#include "Engine/Core/FilePath.h"
#include "Engine/Render/AudioManager.h"
#include "Platform/Win32/WideFormat.h"

teSound::teSound() = default;

teSound::~teSound() = default;

void teSound::ReleaseData()
{
    if (!IsLoaded() || !m_sound)
        return;
    m_sound->release();
    m_sound = nullptr;
    // Both inherited pointers alias the FMOD sound, so they are cleared with it.
    m_dataBegin = m_dataCursor = nullptr;
}

void teSound::Load(const std::wstring& path, bool stream, int kind, FMOD_MODE extraMode)
{
    // Create sets state 1, so loading an already loaded sound does nothing.
    if (m_state != 0 && m_state != 2 && m_state != -1)
        return;
    m_kind = kind;
    m_mark = false;
    m_memoryBacked = true;
    m_com = false;
    m_ownsData = true;
    // Any other kind leaves m_mode as it was.
    if (kind == 0)
        m_mode = extraMode | FMOD_SOFTWARE;
    else if (kind == 1)
        m_mode = extraMode | FMOD_HARDWARE;
    Create(path, stream);
}

void teSound::Create(const std::wstring& path, bool stream)
{
    teAudioManager* audio = teGetAudioManager();
    FMOD::System* system = audio ? audio->GetSystem() : nullptr;
    // A path that fails the confinement check for the Sound folder never reaches FMOD.
    if (!system || !teIsContentPathConfined(path, L"Sound"))
        return;
    // The multibyte form of the path is UTF-8, what the file system takes.
    std::string name = WinWideToUtf8(path);
    FMOD::Sound* sound = nullptr;
    FMOD_RESULT result = stream ? system->createStream(name.c_str(), m_mode, nullptr, &sound)
                                : system->createSound(name.c_str(), m_mode | FMOD_CREATESAMPLE, nullptr, &sound);
    if (result != FMOD_OK || !sound)
        return;
    // The old sound is released only once its replacement exists, so a failed creation keeps it.
    if (m_sound)
        m_sound->release();
    m_sound = sound;
    m_dataBegin = m_dataCursor = sound;
    SetName(path);
    m_state = 1;
}

void teSound::SetLoop(unsigned int loopStart, unsigned int loopEnd, int loopCount, FMOD_TIMEUNIT startUnit,
                      FMOD_TIMEUNIT endUnit)
{
    if (!IsLoaded() || !m_sound || m_kind != 0)
        return;
    m_sound->setMode(FMOD_LOOP_NORMAL);
    m_loopStart = loopStart;
    m_loopEnd = loopEnd;
    m_loopStartUnit = startUnit;
    m_loopEndUnit = endUnit;
    m_loopCount = loopCount;
    m_sound->setLoopCount(loopCount);
    m_sound->setLoopPoints(loopStart, startUnit, loopEnd, endUnit);
}
