// teSound: the sound kind of Resource, the FMOD sound or stream that the audio manager plays,
// created through the audio manager's sound system, with the loop settings that music uses.
// ResourceManager::GetSound creates and registers them; the reference count and load state are
// the Resource's.
#pragma once

#include <string>

#include "Engine/Render/Resource.h"
#include "Platform/Audio/FMOD.h"

class teSound : public Resource
{
public:
    teSound();
    /// Does not release the FMOD sound: every owner unloads a resource with force before
    /// destroying it (and the system frees its sounds when it is released).
    ~teSound() override;

    /// Only when loaded and a sound exists: releases the FMOD sound (its voices stop); the state
    /// is left to Unload.
    void ReleaseData() override;

    /// Only when empty, released or failed: kind 0 software (FMOD_SOFTWARE), 1 hardware
    /// (FMOD_HARDWARE), with the extra mode bits; then Create. Test IsLoaded afterwards.
    void Load(const std::wstring& path, bool stream, int kind, FMOD_MODE extraMode);
    /// Creates the stream (stream set) or the decoded sample on the audio manager's system.
    /// Failure (no audio manager, no such file, not audio) leaves everything as it was.
    void Create(const std::wstring& path, bool stream);
    /// Only for a loaded software sound: looping on, the loop points stored and set, and the
    /// loop count (-1 for ever). The units are FMOD_TIMEUNIT_MS or FMOD_TIMEUNIT_PCM.
    void SetLoop(unsigned int loopStart, unsigned int loopEnd, int loopCount, FMOD_TIMEUNIT startUnit,
                 FMOD_TIMEUNIT endUnit);
    /// The FMOD sound (borrowed; null until created).
    FMOD::Sound* GetSound() const { return m_sound; }

private:
    FMOD::Sound* m_sound = nullptr; ///< owned
    int m_kind = 0;                 ///< 0 software, 1 hardware
    FMOD_MODE m_mode = FMOD_DEFAULT;
    int m_loopCount = -1;
    unsigned int m_loopStart = 0;
    FMOD_TIMEUNIT m_loopStartUnit = FMOD_TIMEUNIT_MS;
    unsigned int m_loopEnd = 0;
    FMOD_TIMEUNIT m_loopEndUnit = FMOD_TIMEUNIT_MS;
};
