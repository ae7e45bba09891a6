/*
 * Plays sounds through FMOD from two fixed slot tables, each made of parallel arrays for sound,
 * channel and in-use flag. A play call takes a reference on the sound, starts a channel and fills
 * a slot; the per-frame update gives the reference back once that channel is neither playing nor
 * paused. Music takes two steps: it is prepared paused in slot 0 and flagged in use only when
 * restarted, so the update does not reclaim it in between. Volumes act on channel groups that
 * belong to the FMOD system, so their pointers are valid only between a successful initialisation
 * and shutdown.
 */
#include "Engine/Render/AudioManager.h"

#include <algorithm>
#include <cmath>

#include "Engine/Render/Sound.h"
#include "Platform/Win32/MessageBox.h"

namespace
{
// Not owned: replacing it neither deletes the previous manager nor initialises the new one.
teAudioManager* g_audioManager = nullptr;

// Channel calls that tolerate a slot whose play request got no channel.
bool IsActive(FMOD::Channel* channel)
{
    // A slot without a channel counts as ended, so the next Update frees it and gives back its
    // reference.
    if (!channel)
        return false;
    // Both start as false, so a query that fails without writing its result reads as inactive.
    bool playing = false;
    bool paused = false;
    channel->isPlaying(&playing);
    channel->getPaused(&paused);
    return playing || paused;
}

void Stop(FMOD::Channel* channel)
{
    if (channel)
        channel->stop();
}
}

teAudioManager* teGetAudioManager()
{
    return g_audioManager;
}

void teSetAudioManager(teAudioManager* manager)
{
    g_audioManager = manager;
}

teAudioManager::teAudioManager()
{
    // The table arrays have no initialisers of their own, and Update reads the in-use flags even
    // when no system exists, so they must be cleared here.
    std::fill(std::begin(m_effectSounds), std::end(m_effectSounds), nullptr);
    std::fill(std::begin(m_effectChannels), std::end(m_effectChannels), nullptr);
    std::fill(std::begin(m_effectInUse), std::end(m_effectInUse), 0);
    std::fill(std::begin(m_musicSounds), std::end(m_musicSounds), nullptr);
    std::fill(std::begin(m_musicChannels), std::end(m_musicChannels), nullptr);
    std::fill(std::begin(m_musicInUse), std::end(m_musicInUse), 0);
}

teAudioManager::~teAudioManager()
{
    // Returns at once if Initialize failed or Shutdown has already run.
    Shutdown();
}

void teAudioManager::ShowError(FMOD_RESULT result)
{
    // The box is modal, so the caller waits until the user closes it.
    MessageBoxA(nullptr, FMOD_ErrorString(result), "FMOD Error", MB_OK | MB_ICONERROR);
}

void teAudioManager::Initialize()
{
    if (m_initialized)
        return;
    FMOD_RESULT result = FMOD::System_Create(&m_system);
    if (result != FMOD_OK)
    {
        ShowError(result);
        m_system = nullptr;
        return;
    }
    // From here on each step runs only while result is still FMOD_OK, so the first error skips the
    // rest and reaches the single failure branch below, which also releases the system.
    result = m_system->init(Channels, FMOD_INIT_NORMAL, nullptr);
    if (result == FMOD_OK)
        result = m_system->getMasterChannelGroup(&m_master);

    // Holds the address of each member pointer, so one loop can store the created groups and the
    // failure branch can null the same members.
    struct GroupToMake
    {
        const char* name;
        FMOD::ChannelGroup** group;
    };
    const GroupToMake groups[] = {
        {"Music", &m_music},
        {"Music <BGM>", &m_musicBGM},
        {"Music <Jingles>", &m_musicJingles},
        {"Music <Incidental>", &m_musicIncidental},
        {"Sound Effects", &m_soundEffects},
        {"Sound Effects <Player>", &m_soundEffectsPlayer},
        {"Sound Effects <Ambience>", &m_soundEffectsAmbience},
        {"Sound Effects <General>", &m_soundEffectsGeneral},
        {"Voices", &m_voices},
    };
    for (const GroupToMake& group : groups)
        if (result == FMOD_OK)
            result = m_system->createChannelGroup(group.name, group.group);

    struct Attachment
    {
        FMOD::ChannelGroup* parent;
        FMOD::ChannelGroup* child;
    };
    if (result == FMOD_OK)
    {
        // This table copies the group handles by value, so it can be built only after all the
        // groups exist; built earlier it would hold nulls.
        const Attachment attachments[] = {
            {m_master, m_music},
            {m_master, m_soundEffects},
            {m_master, m_voices},
            {m_music, m_musicBGM},
            {m_music, m_musicJingles},
            {m_music, m_musicIncidental},
            {m_soundEffects, m_soundEffectsPlayer},
            {m_soundEffects, m_soundEffectsAmbience},
            {m_soundEffects, m_soundEffectsGeneral},
        };
        for (const Attachment& attachment : attachments)
            if (result == FMOD_OK)
                result = attachment.parent->addGroup(attachment.child);
    }

    if (result != FMOD_OK)
    {
        ShowError(result);
        // Releasing the system takes its groups with it. The pointers are nulled so that the
        // volume functions, which test for null, do nothing afterwards.
        m_system->release();
        m_system = nullptr;
        m_master = nullptr;
        for (const GroupToMake& group : groups)
            *group.group = nullptr;
        return;
    }
    m_initialized = 1;
}

// Frees each in-use slot whose channel has ended, stopping the channel before releasing the sound
// so the data is not given up under a live channel. With clearChannel false, as for effects, the
// old channel pointer stays in the freed slot, so the in-use flag, not the pointer, tells whether
// the slot is live.
void teAudioManager::FreeFinished(teSound** sounds, FMOD::Channel** channels, unsigned char* inUse, int count,
                                  bool clearChannel)
{
    for (int i = 0; i < count; ++i)
    {
        if (!inUse[i] || IsActive(channels[i]))
            continue;
        if (channels[i])
        {
            channels[i]->stop();
            channels[i]->setChannelGroup(nullptr);
        }
        if (sounds[i])
            sounds[i]->Release();
        inUse[i] = 0;
        sounds[i] = nullptr;
        if (clearChannel)
            channels[i] = nullptr;
    }
}

void teAudioManager::Update()
{
    FreeFinished(m_effectSounds, m_effectChannels, m_effectInUse, EffectSlots, false);
    FreeFinished(m_musicSounds, m_musicChannels, m_musicInUse, MusicSlots, true);
    if (m_system)
        m_system->update();
}

// Clears the channel first, so that without a system or sound data the slot holds null and not the
// handle of its previous sound. The play result is not reported; callers test the channel instead.
void teAudioManager::StartSlot(teSound* sound, FMOD::Channel** channel, bool paused)
{
    *channel = nullptr;
    if (m_system && sound->GetSound())
        m_system->playSound(FMOD_CHANNEL_FREE, sound->GetSound(), paused, channel);
}

void teAudioManager::PlaySoundEffect(teSound* sound)
{
    if (!sound || !sound->GetSound())
        return;
    int slot = 0;
    while (slot < EffectSlots && m_effectInUse[slot])
        ++slot;
    // A full table drops the request before AddRef, so there is no reference to give back.
    if (slot == EffectSlots)
        return;
    m_effectSounds[slot] = sound;
    sound->AddRef();
    StartSlot(sound, &m_effectChannels[slot], false);
    m_effectInUse[slot] = 1;
    if (m_effectChannels[slot])
        m_effectChannels[slot]->setChannelGroup(m_soundEffectsGeneral);
}

// Slot 0 holds a reference from PlayMusic on, whether the track is only prepared or already
// playing, so whatever it holds is stopped and given back before the new track goes in.
void teAudioManager::PlayMusic(teSound* sound)
{
    if (!sound)
        return;
    if (m_musicSounds[0])
    {
        Stop(m_musicChannels[0]);
        m_musicSounds[0]->Release();
        m_musicSounds[0] = nullptr;
        m_musicChannels[0] = nullptr;
        m_musicInUse[0] = 0;
    }
    sound->AddRef();
    // Started paused, so nothing is heard until RestartMusic, which also sets the in-use flag.
    // Until then the flag is 0 and Update passes over the slot.
    StartSlot(sound, &m_musicChannels[0], true);
    // Opens the gate in RestartMusic, which does nothing while the marker still has its initial
    // 255.
    m_musicMarker = 0;
    m_musicSounds[0] = sound;
    if (m_musicChannels[0])
        m_musicChannels[0]->setChannelGroup(m_musicBGM);
}

// Calling it again while the track is held rewinds it to the start. If the track got no channel,
// the slot is still flagged in use, so the next Update releases the track.
void teAudioManager::RestartMusic()
{
    if (m_musicMarker != 0 || !m_musicSounds[0])
        return;
    if (m_musicChannels[0])
    {
        m_musicChannels[0]->setPosition(0, FMOD_TIMEUNIT_MS);
        m_musicChannels[0]->setPaused(false);
    }
    m_musicInUse[0] = 1;
}

void teAudioManager::PlayVoice(teSound* sound)
{
    if (!sound)
        return;
    // Starting at slot 3 keeps voices from displacing the track in slot 0. Unlike an effect, a
    // voice without sound data is accepted: it occupies a slot with a null channel until the next
    // Update.
    int slot = FirstVoiceSlot;
    while (slot < MusicSlots && m_musicInUse[slot])
        ++slot;
    if (slot == MusicSlots)
        return;
    m_musicSounds[slot] = sound;
    sound->AddRef();
    StartSlot(sound, &m_musicChannels[slot], false);
    m_musicInUse[slot] = 1;
}

void teAudioManager::Mute()
{
    if (m_master)
        m_master->setVolume(0.0f);
}

void teAudioManager::Unmute()
{
    // Muting overwrites the level: a master volume of 0.4 comes back as 1.0.
    if (m_master)
        m_master->setVolume(1.0f);
}

float teAudioManager::GroupVolume(FMOD::ChannelGroup* group)
{
    // A missing group reads as volume 0, so the getters return 0 while uninitialised.
    float volume = 0.0f;
    if (group)
        group->getVolume(&volume);
    return volume;
}

float teAudioManager::GetMasterVolume()
{
    return GroupVolume(m_master);
}

float teAudioManager::GetMusicVolume()
{
    return GroupVolume(m_music);
}

float teAudioManager::GetSoundEffectsVolume()
{
    return GroupVolume(m_soundEffects);
}

float teAudioManager::GetVoicesVolume()
{
    return GroupVolume(m_voices);
}

void teAudioManager::SetGroupVolume(FMOD::ChannelGroup* group, float value, bool absolute)
{
    if (!group)
        return;
    // Relative changes start from the group's current volume: 0.8 plus 0.5 makes 1.3, which is
    // clamped to 1.0 below.
    float volume = absolute ? value : GroupVolume(group) + value;
    // Tested before the clamp because std::clamp would let NaN through; infinities are also
    // ignored, not clamped.
    if (!std::isfinite(volume))
        return;
    group->setVolume(std::clamp(volume, 0.0f, 1.0f));
}

void teAudioManager::SetMasterVolume(float value, bool absolute)
{
    SetGroupVolume(m_master, value, absolute);
}

void teAudioManager::SetMusicVolume(float value, bool absolute)
{
    SetGroupVolume(m_music, value, absolute);
}

void teAudioManager::SetSoundEffectsVolume(float value, bool absolute)
{
    SetGroupVolume(m_soundEffects, value, absolute);
}

void teAudioManager::SetVoicesVolume(float value, bool absolute)
{
    SetGroupVolume(m_voices, value, absolute);
}

void teAudioManager::StopAll()
{
    auto stopTable = [](teSound** sounds, FMOD::Channel** channels, unsigned char* inUse, int count) {
        for (int i = 0; i < count; ++i)
        {
            if (sounds[i])
            {
                sounds[i]->Release();
                sounds[i]->ReleaseData();
            }
            if (inUse[i])
            {
                Stop(channels[i]);
                inUse[i] = 0;
            }
        }
    };
    stopTable(m_effectSounds, m_effectChannels, m_effectInUse, EffectSlots);
    stopTable(m_musicSounds, m_musicChannels, m_musicInUse, MusicSlots);
}

void teAudioManager::Shutdown()
{
    // The flag is set only after the whole setup succeeded, so past this point m_system is not
    // null and can be released without a test.
    if (!m_initialized)
        return;
    // The channels die with the system: the slots forget them so that nothing touches them later.
    auto stopTable = [](teSound** sounds, FMOD::Channel** channels, unsigned char* inUse, int count) {
        for (int i = 0; i < count; ++i)
        {
            if (inUse[i])
            {
                // The channel stops before the sound's reference is released, so the sound
                // outlives its playback.
                Stop(channels[i]);
                if (sounds[i])
                    sounds[i]->Release();
                inUse[i] = 0;
            }
            // Done for free slots too, because freed effect slots still carry their old channel
            // pointers.
            channels[i] = nullptr;
        }
    };
    stopTable(m_effectSounds, m_effectChannels, m_effectInUse, EffectSlots);
    stopTable(m_musicSounds, m_musicChannels, m_musicInUse, MusicSlots);
    // Must follow the loops above, which still call into channels of this system. The groups go
    // with it, so their pointers are nulled next.
    m_system->release();
    m_system = nullptr;
    m_master = nullptr;
    m_music = m_musicBGM = m_musicJingles = m_musicIncidental = nullptr;
    m_soundEffects = m_soundEffectsPlayer = m_soundEffectsAmbience = m_soundEffectsGeneral = nullptr;
    m_voices = nullptr;
    m_initialized = 0;
}

// Bounds check for the slot getters: with 10 music slots, 0 and 9 pass while -1 and 10 do not.
static bool InRange(int slot, int count)
{
    return slot >= 0 && slot < count;
}

teSound* teAudioManager::GetEffectSlotSound(int slot) const
{
    return InRange(slot, EffectSlots) ? m_effectSounds[slot] : nullptr;
}

bool teAudioManager::IsEffectSlotInUse(int slot) const
{
    return InRange(slot, EffectSlots) && m_effectInUse[slot];
}

// May return the channel of a sound that has already ended; check IsEffectSlotInUse to know
// whether it is current.
FMOD::Channel* teAudioManager::GetEffectSlotChannel(int slot) const
{
    return InRange(slot, EffectSlots) ? m_effectChannels[slot] : nullptr;
}

teSound* teAudioManager::GetMusicSlotSound(int slot) const
{
    return InRange(slot, MusicSlots) ? m_musicSounds[slot] : nullptr;
}

bool teAudioManager::IsMusicSlotInUse(int slot) const
{
    return InRange(slot, MusicSlots) && m_musicInUse[slot];
}

FMOD::Channel* teAudioManager::GetMusicSlotChannel(int slot) const
{
    return InRange(slot, MusicSlots) ? m_musicChannels[slot] : nullptr;
}

// Counts flags, not held sounds, so a track that is prepared but not yet restarted is not
// included.
int teAudioManager::GetSlotsInUse() const
{
    int count = 0;
    for (unsigned char used : m_effectInUse)
        count += used ? 1 : 0;
    for (unsigned char used : m_musicInUse)
        count += used ? 1 : 0;
    return count;
}
