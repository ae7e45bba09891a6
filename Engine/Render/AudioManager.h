// The audio manager: the program's one front end to the sound system. It owns the FMOD system
// and a fixed tree of channel groups, plays sound resources as effects (70 slots), as the one
// music track (slot 0 of the music table) and as short voice sounds (music-table slots 3 to 9),
// frees the slots whose sound has ended once per frame, and sets the group volumes.
//
//   master ── "Music" ── "Music <BGM>" (PlayMusic), "Music <Jingles>", "Music <Incidental>"
//          ├─ "Sound Effects" ── "Sound Effects <Player>", "<Ambience>", "<General>" (PlaySoundEffect)
//          └─ "Voices"
//
// Voices get no group of their own: they play directly under the master group, so the master
// volume applies to them and the "Voices" volume does not. Slot tables are fixed: playing is a
// scan of at most 70 bytes and allocates nothing. Main thread only; the system mixes on its own.
#pragma once

#include "Platform/Audio/FMOD.h"

class teSound;

class teAudioManager
{
public:
    /// Tunables of the slot tables.
    static constexpr int EffectSlots = 70;
    static constexpr int MusicSlots = 10;
    static constexpr int FirstVoiceSlot = 3; ///< voices use music-table slots 3..9
    static constexpr int Channels = 100;     ///< voices the sound system mixes
    static constexpr unsigned char NoMusic = 255;

    /// Every slot empty, no system: nothing plays until Initialize.
    teAudioManager();
    /// Shutdown.
    virtual ~teAudioManager();

    /// Creates the system (100 channels) and the nine groups. Any failure shows "FMOD Error" with
    /// the system's error text and leaves the manager uninitialised (silent). Once only.
    void Initialize();
    /// Once per frame: frees the slots whose sound has ended (never a paused one), then updates
    /// the system.
    void Update();

    /// Plays the sound in the lowest free effect slot under "Sound Effects <General>"; takes a
    /// reference on it until the slot is freed. Ignored for null, a sound without data, or when
    /// all 70 slots are in use.
    void PlaySoundEffect(teSound* sound);
    /// Prepares the track paused in music slot 0 under "Music <BGM>" (takes a reference); a track
    /// held there already (prepared or playing) is stopped and its reference released first.
    /// RestartMusic starts it.
    void PlayMusic(teSound* sound);
    /// Starts the prepared track from 0 ms. Nothing when no track is held.
    void RestartMusic();
    /// Plays the sound in the lowest free voice slot (3..9) under the master group; takes a
    /// reference. Ignored for null or when all seven are in use.
    void PlayVoice(teSound* sound);

    /// Master volume 0 / 1 (not the volume before muting).
    void Mute();
    void Unmute();
    float GetMasterVolume();
    float GetMusicVolume();
    float GetSoundEffectsVolume();
    float GetVoicesVolume();
    /// Volumes 0..1: absolute sets the value, else adds it to the current one; clamped.
    void SetMasterVolume(float value, bool absolute);
    void SetMusicVolume(float value, bool absolute);
    void SetSoundEffectsVolume(float value, bool absolute);
    void SetVoicesVolume(float value, bool absolute);
    void SetGroupVolume(FMOD::ChannelGroup* group, float value, bool absolute);

    /// The sound system (borrowed; null while uninitialised). Sound resources are created on it.
    FMOD::System* GetSystem() const { return m_system; }
    bool IsInitialized() const { return m_initialized != 0; }

    /// At shut-down, before the sound resources are unloaded: gives back every slot's reference,
    /// releases the slots' sound data and stops every slot in use. The slots keep their pointers.
    void StopAll();
    /// Stops the slots in use (giving back their references) and releases the system.
    void Shutdown();

    /// What a slot holds, for the profiler and tests. Out of range gives an empty slot.
    teSound* GetEffectSlotSound(int slot) const;
    bool IsEffectSlotInUse(int slot) const;
    FMOD::Channel* GetEffectSlotChannel(int slot) const;
    teSound* GetMusicSlotSound(int slot) const;
    bool IsMusicSlotInUse(int slot) const;
    FMOD::Channel* GetMusicSlotChannel(int slot) const;
    /// Effect slots in use plus music-table slots in use.
    int GetSlotsInUse() const;

private:
    void FreeFinished(teSound** sounds, FMOD::Channel** channels, unsigned char* inUse, int count, bool clearChannel);
    void StartSlot(teSound* sound, FMOD::Channel** channel, bool paused);
    float GroupVolume(FMOD::ChannelGroup* group);
    void ShowError(FMOD_RESULT result);

    FMOD::ChannelGroup* m_soundEffects = nullptr; ///< owned by the system, as every group
    FMOD::ChannelGroup* m_soundEffectsPlayer = nullptr;
    FMOD::ChannelGroup* m_soundEffectsAmbience = nullptr;
    FMOD::ChannelGroup* m_soundEffectsGeneral = nullptr;
    teSound* m_effectSounds[EffectSlots]; ///< each in-use slot holds one reference
    FMOD::Channel* m_effectChannels[EffectSlots];
    unsigned char m_effectInUse[EffectSlots];
    FMOD::ChannelGroup* m_voices = nullptr;
    unsigned char m_musicMarker = NoMusic; ///< 0 once PlayMusic has put a track into slot 0
    FMOD::ChannelGroup* m_music = nullptr;
    FMOD::ChannelGroup* m_musicBGM = nullptr;
    FMOD::ChannelGroup* m_musicJingles = nullptr;
    FMOD::ChannelGroup* m_musicIncidental = nullptr;
    teSound* m_musicSounds[MusicSlots]; ///< slot 0 holds a reference from PlayMusic on
    FMOD::Channel* m_musicChannels[MusicSlots];
    unsigned char m_musicInUse[MusicSlots];
    unsigned char m_initialized = 0;
    FMOD::System* m_system = nullptr; ///< owned
    FMOD::ChannelGroup* m_master = nullptr;
};

/// The process-wide audio manager (borrowed; set by the application object when it creates it,
/// null before and after). Sound resources reach the sound system through it.
teAudioManager* teGetAudioManager();
void teSetAudioManager(teAudioManager* manager);
