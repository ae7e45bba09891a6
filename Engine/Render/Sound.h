// teSound: a sound resource, the FMOD sound or stream that the audio manager plays, created
// through the audio manager's sound system, with the loop settings that music uses.
//
// This is the sound kind on its own for now: the resource base class and the resource manager's
// getter come with the resource system, which then takes over the reference count and the load
// state kept here (AddRef, Release, Unload, IsLoaded, GetName keep their names and meanings).
#pragma once

#include <string>

#include "Platform/Audio/FMOD.h"

class teSound
{
public:
    teSound();
    /// Does not release the FMOD sound: every owner unloads a resource with force before
    /// destroying it (and the system frees its sounds when it is released).
    virtual ~teSound();

    /// Only when loaded and a sound exists: releases the FMOD sound (its voices stop); the state
    /// is left to Unload.
    virtual void ReleaseData();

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

    /// One more user; only while loaded. Returns true in every case.
    bool AddRef();
    /// One user fewer; only while loaded and above 0. Never unloads.
    void Release();
    /// Only when loaded, and only with no users or with force: releases the data, state released.
    void Unload(bool force);
    bool IsLoaded() const { return m_state == 1; }
    unsigned int GetReferenceCount() const { return m_references; }
    /// The path the sound was created from (empty until then).
    const std::wstring& GetName() const { return m_name; }

private:
    // Resource state: 0 empty, 1 loaded, 2 released, -1 failed.
    int m_state = 0;
    unsigned int m_references = 0;
    std::wstring m_name;

    FMOD::Sound* m_sound = nullptr; ///< owned
    int m_kind = 0;                 ///< 0 software, 1 hardware
    FMOD_MODE m_mode = FMOD_DEFAULT;
    int m_loopCount = -1;
    unsigned int m_loopStart = 0;
    FMOD_TIMEUNIT m_loopStartUnit = FMOD_TIMEUNIT_MS;
    unsigned int m_loopEnd = 0;
    FMOD_TIMEUNIT m_loopEndUnit = FMOD_TIMEUNIT_MS;
};
