// The audio manager over the real mixer, rendered on the test's thread: the group routing and
// levels, the slot tables and their freeing, music preparation and restart, and shut-down.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Render/AudioManager.h"
#include "Engine/Core/Strings.h"
#include "Engine/Render/Sound.h"
#include "Platform/Audio/Mixer.h"
#include "Platform/Win32/MessageBox.h"
#include "Tests/Support/SoundFiles.h"

namespace
{
// The test files are written at the mixer's own rate, so a number of file frames and a number of
// mixed frames mean the same time: kRate / 10 is 100 ms in both.
constexpr int kRate = FMOD_MIX_RATE;
// A sine's RMS is its amplitude divided by the square root of two, here about 0.354.
constexpr double kToneRms = 0.5 / 1.4142135623730951; // a sine of amplitude 0.5

class AudioManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Chosen before Initialize. From then on sound time passes only when a test mixes, which
        // makes the results independent of the machine's speed.
        AudioSetManualMixing(true);
        audio = std::make_unique<teAudioManager>();
        // Set before any sound is loaded, because Load is not given a manager.
        teSetAudioManager(audio.get());
        audio->Initialize();
        ASSERT_TRUE(audio->IsInitialized());
        tonePath = TestFile("tone.wav");
        WriteWav16(tonePath, kRate, 1, SineTone16(kRate, 1, kRate, 480.0, 0.5)); // one second
        shortPath = TestFile("short.wav");
        WriteWav16(shortPath, kRate, 1, SineTone16(kRate, 1, kRate / 10, 480.0, 0.5)); // 100 ms
    }
    void TearDown() override
    {
        // The order matters: stopping first gives back the references the slots hold, then the
        // sounds go while the system still exists, and the global pointer is cleared before the
        // manager is destroyed. Some tests have already shut the manager down, so StopAll and
        // Shutdown must also bear being called after that.
        audio->StopAll();
        sounds.clear();
        audio->Shutdown();
        teSetAudioManager(nullptr);
        audio.reset();
        AudioSetManualMixing(false);
    }

    teSound* Sound(const std::string& path, bool stream = false)
    {
        // Held through unique_ptr so that the returned pointer stays valid when the vector grows.
        // The sounds live until TearDown, longer than the slots need them.
        sounds.push_back(std::make_unique<teSound>());
        sounds.back()->Load(teStringToWString(path), stream, 0, FMOD_DEFAULT);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(sounds.back()->IsLoaded()) << path;
        return sounds.back().get();
    }

    std::vector<float> Mix(unsigned int frames)
    {
        // Two interleaved floats for each frame. Mixing also moves every unpaused sound on by that
        // time.
        std::vector<float> out(2 * static_cast<size_t>(frames));
        AudioMix(out.data(), frames);
        return out;
    }

    /// RMS of the next 100 ms, in units of the tone's own RMS.
    double Level()
    {
        // 100 ms hold 48 whole periods of the 480 Hz tone, so the RMS has no error from a cut
        // period. The call uses up that time: a tone of one second lasts for ten calls, the short
        // file for one.
        std::vector<float> out = Mix(kRate / 10);
        return StereoRms(out, 0, kRate / 10) / kToneRms;
    }

    std::unique_ptr<teAudioManager> audio;
    std::vector<std::unique_ptr<teSound>> sounds;
    std::string tonePath;
    std::string shortPath;
};

struct Volumes
{
    float master, music, effects, voices;
    // The expected results, relative to the tone at full volume.
    double effectLevel, voiceLevel, musicLevel;
};

class AudioManagerLevels : public AudioManagerTest, public ::testing::WithParamInterface<Volumes>
{
};

// GoogleTest finds this by its name and the argument's namespace, and prints it for a failing
// parameter instead of raw bytes.
void PrintTo(const Volumes& v, std::ostream* out)
{
    *out << "master " << v.master << " music " << v.music << " effects " << v.effects << " voices " << v.voices;
}

// Effects play under "Sound Effects <General>", music under "Music <BGM>"; voices play directly
// under the master group, so the "Voices" volume does not reach them.
TEST_P(AudioManagerLevels, EachKindMixesAtItsGroupsVolume)
{
    const Volumes& v = GetParam();
    audio->SetMasterVolume(v.master, true);
    audio->SetMusicVolume(v.music, true);
    audio->SetSoundEffectsVolume(v.effects, true);
    audio->SetVoicesVolume(v.voices, true);

    audio->PlaySoundEffect(Sound(tonePath));
    EXPECT_NEAR(Level(), v.effectLevel, 0.01);
    // The kinds are measured one at a time, so whatever still plays must be stopped before the
    // next starts or the levels would add up.
    audio->StopAll();

    audio->PlayVoice(Sound(tonePath));
    EXPECT_NEAR(Level(), v.voiceLevel, 0.01);
    audio->StopAll();

    audio->PlayMusic(Sound(tonePath, true));
    // PlayMusic only prepares a paused channel; nothing is heard until RestartMusic lets it run.
    EXPECT_NEAR(Level(), 0.0, 1e-6); // prepared, paused
    audio->RestartMusic();
    EXPECT_NEAR(Level(), v.musicLevel, 0.01);
}

INSTANTIATE_TEST_SUITE_P(GroupVolumes, AudioManagerLevels,
                         ::testing::Values(Volumes{1.0f, 1.0f, 1.0f, 1.0f, 1.0, 1.0, 1.0},
                                           Volumes{1.0f, 1.0f, 0.5f, 1.0f, 0.5, 1.0, 1.0},
                                           Volumes{1.0f, 1.0f, 0.25f, 1.0f, 0.25, 1.0, 1.0},
                                           Volumes{0.5f, 1.0f, 0.25f, 1.0f, 0.125, 0.5, 0.5},
                                           Volumes{0.5f, 0.25f, 1.0f, 0.0f, 0.5, 0.5, 0.125},
                                           Volumes{1.0f, 0.0f, 0.0f, 0.0f, 0.0, 1.0, 0.0},
                                           Volumes{0.0f, 1.0f, 1.0f, 1.0f, 0.0, 0.0, 0.0}));

TEST_F(AudioManagerTest, EffectSlotIsFreedAfterItsSoundEndsAndNeverWhilePaused)
{
    teSound* blip = Sound(shortPath);
    audio->PlaySoundEffect(blip);
    audio->PlaySoundEffect(blip);
    EXPECT_TRUE(audio->IsEffectSlotInUse(0));
    EXPECT_TRUE(audio->IsEffectSlotInUse(1));
    // Each slot that plays the sound holds one reference, so the count tells how many slots still
    // keep it.
    EXPECT_EQ(blip->GetReferenceCount(), 2u);
    audio->GetEffectSlotChannel(1)->setPaused(true);

    // 50 ms of a sound that lasts 100 ms, so this update must not free the slot.
    Mix(kRate / 20);
    audio->Update();
    EXPECT_TRUE(audio->IsEffectSlotInUse(0)); // still sounding

    // With another 200 ms the sound in slot 0 is over. Mixing alone does not free the slot; that
    // happens in Update.
    Mix(kRate / 5);
    audio->Update();
    EXPECT_FALSE(audio->IsEffectSlotInUse(0));
    EXPECT_EQ(audio->GetEffectSlotSound(0), nullptr);
    EXPECT_TRUE(audio->IsEffectSlotInUse(1)); // paused: kept however long
    EXPECT_EQ(blip->GetReferenceCount(), 1u);

    // The paused channel has not advanced, so it still has its full 100 ms to play and the 200 ms
    // mixed next are enough.
    audio->GetEffectSlotChannel(1)->setPaused(false);
    Mix(kRate / 5);
    audio->Update();
    EXPECT_FALSE(audio->IsEffectSlotInUse(1));
    EXPECT_EQ(blip->GetReferenceCount(), 0u);
    EXPECT_EQ(AudioSystemVoicesPlaying(audio->GetSystem()), 0);

    audio->PlaySoundEffect(blip); // the lowest free slot is taken again
    EXPECT_TRUE(audio->IsEffectSlotInUse(0));
}

TEST_F(AudioManagerTest, FullTablesDropFurtherRequests)
{
    teSound* tone = Sound(tonePath);
    for (int i = 0; i < teAudioManager::EffectSlots; ++i)
        audio->PlaySoundEffect(tone);
    EXPECT_EQ(audio->GetSlotsInUse(), 70);
    EXPECT_EQ(AudioSystemVoicesPlaying(audio->GetSystem()), 70);
    // One request more than there are slots. Neither the reference count nor the number of voices
    // may rise, so a dropped request leaves nothing behind.
    audio->PlaySoundEffect(tone);
    EXPECT_EQ(audio->GetSlotsInUse(), 70);
    EXPECT_EQ(tone->GetReferenceCount(), 70u);
    EXPECT_EQ(AudioSystemVoicesPlaying(audio->GetSystem()), 70);

    teSound* voice = Sound(shortPath);
    // Eight requests for seven voice slots. The slots below FirstVoiceSlot are never given to
    // voices, even when all the others are taken.
    for (int i = 0; i < 8; ++i)
        audio->PlayVoice(voice);
    EXPECT_EQ(voice->GetReferenceCount(), 7u);
    for (int slot = 0; slot < teAudioManager::MusicSlots; ++slot)
        EXPECT_EQ(audio->IsMusicSlotInUse(slot), slot >= teAudioManager::FirstVoiceSlot) << slot;
    // The 70 effects and the 7 accepted voices.
    EXPECT_EQ(AudioSystemVoicesPlaying(audio->GetSystem()), 77);
}

TEST_F(AudioManagerTest, NullOrEmptySoundsAreIgnored)
{
    teSound empty; // never loaded: no FMOD sound
    audio->PlaySoundEffect(nullptr);
    audio->PlaySoundEffect(&empty);
    audio->PlayMusic(nullptr);
    audio->PlayVoice(nullptr);
    EXPECT_EQ(audio->GetSlotsInUse(), 0);
    // A voice without a sound takes its slot until the next update.
    audio->PlayVoice(&empty);
    EXPECT_TRUE(audio->IsMusicSlotInUse(3));
    audio->Update();
    EXPECT_FALSE(audio->IsMusicSlotInUse(3));
}

TEST_F(AudioManagerTest, RestartBeforeAnyMusicDoesNothing)
{
    audio->RestartMusic();
    EXPECT_EQ(audio->GetSlotsInUse(), 0);
    EXPECT_EQ(AudioSystemVoicesPlaying(audio->GetSystem()), 0);
}

TEST_F(AudioManagerTest, NewMusicReplacesThePlayingTrack)
{
    teSound* a = Sound(tonePath, true);
    teSound* b = Sound(shortPath, true);
    audio->PlayMusic(a);
    audio->RestartMusic();
    FMOD::Channel* first = audio->GetMusicSlotChannel(0);
    // Replacing stops the old track at once, without waiting for an update. Only the reference
    // shows that the new one is held, since a prepared track does not count as a slot in use.
    audio->PlayMusic(b);
    // Starts as true so that the check fails if the call leaves it untouched.
    bool playing = true;
    first->isPlaying(&playing);
    EXPECT_FALSE(playing);
    EXPECT_EQ(a->GetReferenceCount(), 0u);
    EXPECT_EQ(b->GetReferenceCount(), 1u);
    EXPECT_FALSE(audio->IsMusicSlotInUse(0)); // b waits for the next restart
    EXPECT_NEAR(Level(), 0.0, 1e-6);
    audio->RestartMusic();
    // The short file lasts exactly the 100 ms that Level mixes, so full level also shows that the
    // track started from its beginning.
    EXPECT_NEAR(Level(), 1.0, 0.01);
}

TEST_F(AudioManagerTest, NewMusicReplacesAPreparedTrackWithoutLeakingIt)
{
    teSound* a = Sound(tonePath, true);
    teSound* b = Sound(tonePath);
    audio->PlayMusic(a);
    FMOD::Channel* prepared = audio->GetMusicSlotChannel(0);
    // The first track was never started and its slot is not marked as in use, so clean-up that
    // looks only at that mark would leave its channel and reference behind.
    audio->PlayMusic(b);
    bool playing = true;
    prepared->isPlaying(&playing);
    EXPECT_FALSE(playing);
    EXPECT_EQ(a->GetReferenceCount(), 0u);
    EXPECT_EQ(b->GetReferenceCount(), 1u);
    // Paused channels count as voices, so a leaked one would make this 2.
    EXPECT_EQ(AudioSystemVoicesPlaying(audio->GetSystem()), 1);
    EXPECT_EQ(audio->GetMusicSlotSound(0), b);
}

TEST_F(AudioManagerTest, MusicThatEndsByItselfIsFreedLikeAVoice)
{
    teSound* track = Sound(shortPath, true);
    audio->PlayMusic(track);
    audio->RestartMusic();
    EXPECT_TRUE(audio->IsMusicSlotInUse(0));
    Mix(kRate / 5);
    audio->Update();
    EXPECT_FALSE(audio->IsMusicSlotInUse(0));
    // An ended track has its pointers cleared, unlike one stopped by StopAll, whose sound pointer
    // stays.
    EXPECT_EQ(audio->GetMusicSlotSound(0), nullptr);
    EXPECT_EQ(audio->GetMusicSlotChannel(0), nullptr);
    EXPECT_EQ(track->GetReferenceCount(), 0u);
    audio->RestartMusic(); // nothing held any more
    EXPECT_FALSE(audio->IsMusicSlotInUse(0));
}

TEST_F(AudioManagerTest, LoopedMusicKeepsItsSlot)
{
    teSound* track = Sound(shortPath, true);
    // -1 loops without end between 20 and 80 ms.
    track->SetLoop(20, 80, -1, FMOD_TIMEUNIT_MS, FMOD_TIMEUNIT_MS);
    audio->PlayMusic(track);
    audio->RestartMusic();
    // Ten times the length of the file: without the loop the track would have ended and the update
    // would free its slot.
    Mix(kRate);
    audio->Update();
    EXPECT_TRUE(audio->IsMusicSlotInUse(0));
    // The loop of 60 ms holds 28.8 periods, so the wave jumps where it wraps. That shifts the RMS
    // a little and explains the wider tolerance.
    EXPECT_NEAR(Level(), 1.0, 0.05);
}

TEST_F(AudioManagerTest, VolumeChangesAreClamped)
{
    struct Case
    {
        float start, value;
        bool absolute;
        float expected;
    };
    // A relative change is added to the start value before clamping: 0.9 + 0.3 becomes 1 and 0.5 -
    // 0.75 becomes 0. An absolute one replaces the start value and is clamped the same way.
    const Case cases[] = {
        {0.9f, 0.3f, false, 1.0f}, {0.5f, -2.0f, true, 0.0f}, {0.5f, 0.25f, false, 0.75f},
        {0.5f, -0.75f, false, 0.0f}, {0.5f, 3.0f, true, 1.0f}, {0.5f, 0.2f, true, 0.2f},
    };
    using Setter = void (teAudioManager::*)(float, bool);
    using Getter = float (teAudioManager::*)();
    // Setter and getter pointers let the same cases run over all four groups; a new group needs
    // only a row here.
    const std::pair<Setter, Getter> groups[] = {
        {&teAudioManager::SetMasterVolume, &teAudioManager::GetMasterVolume},
        {&teAudioManager::SetMusicVolume, &teAudioManager::GetMusicVolume},
        {&teAudioManager::SetSoundEffectsVolume, &teAudioManager::GetSoundEffectsVolume},
        {&teAudioManager::SetVoicesVolume, &teAudioManager::GetVoicesVolume},
    };
    for (const auto& group : groups)
        for (const Case& c : cases)
        {
            (audio.get()->*group.first)(c.start, true);
            (audio.get()->*group.first)(c.value, c.absolute);
            EXPECT_FLOAT_EQ((audio.get()->*group.second)(), c.expected) << c.start << " " << c.value;
        }
    audio->SetMasterVolume(0.3f, true);
    audio->Mute();
    EXPECT_FLOAT_EQ(audio->GetMasterVolume(), 0.0f);
    // Unmuting goes to full volume, not back to the 0.3 set before, so a caller who wants the old
    // level must set it again.
    audio->Unmute();
    EXPECT_FLOAT_EQ(audio->GetMasterVolume(), 1.0f);
}

TEST_F(AudioManagerTest, StopAllGivesBackEveryReferenceAndTheSoundData)
{
    teSound* effect = Sound(tonePath);
    teSound* voice = Sound(tonePath);
    teSound* music = Sound(tonePath, true);
    audio->PlaySoundEffect(effect);
    audio->PlayVoice(voice);
    audio->PlayMusic(music); // prepared only
    audio->StopAll();
    for (teSound* sound : {effect, voice, music})
    {
        EXPECT_EQ(sound->GetReferenceCount(), 0u);
        // Giving back the last reference also releases the FMOD sound, so these objects must be
        // loaded again before they can play.
        EXPECT_EQ(sound->GetSound(), nullptr);
    }
    EXPECT_EQ(audio->GetSlotsInUse(), 0);
    // The slot still names its last sound although it is free, so ask whether a slot is in use
    // before relying on its pointer.
    EXPECT_EQ(audio->GetEffectSlotSound(0), effect); // the pointers stay
    EXPECT_EQ(AudioSystemVoicesPlaying(audio->GetSystem()), 0);
    // Their data is already gone; unloading once more has to be accepted.
    for (teSound* sound : {effect, voice, music})
        sound->Unload(false);
    audio->Shutdown();
    EXPECT_FALSE(audio->IsInitialized());
    EXPECT_EQ(audio->GetSystem(), nullptr);
    audio->Update(); // harmless after shut-down
}

TEST_F(AudioManagerTest, ShutdownReleasesTheSlotsInUse)
{
    teSound* effect = Sound(tonePath);
    audio->PlaySoundEffect(effect);
    // Two slots hold the same sound, so shutting down has to give back two references, without a
    // StopAll before it.
    audio->PlaySoundEffect(effect);
    audio->Shutdown();
    EXPECT_EQ(effect->GetReferenceCount(), 0u);
    EXPECT_EQ(audio->GetSlotsInUse(), 0);
    // A sound still held after the system is gone unloads without touching the freed system.
    effect->AddRef();
    // The argument true unloads in spite of the reference just added; with false a sound in use
    // stays loaded.
    effect->Unload(true);
    EXPECT_FALSE(effect->IsLoaded());
}

TEST_F(AudioManagerTest, SoundResourceLoadsAndLoops)
{
    teSound missing;
    // A missing file is not fatal: the object stays usable and simply reports that it is not
    // loaded.
    missing.Load(L"no_such_sound.wav", false, 0, FMOD_DEFAULT);
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(missing.GetSound(), nullptr);

    teSound* loop = Sound(tonePath, true);
    loop->SetLoop(100, 200, 3, FMOD_TIMEUNIT_MS, FMOD_TIMEUNIT_MS);
    FMOD_MODE mode = 0;
    int count = 0;
    unsigned int start = 0, end = 0;
    loop->GetSound()->getMode(&mode);
    loop->GetSound()->getLoopCount(&count);
    // Points are set and read back in milliseconds, so they must survive any conversion to samples
    // in between.
    loop->GetSound()->getLoopPoints(&start, FMOD_TIMEUNIT_MS, &end, FMOD_TIMEUNIT_MS);
    EXPECT_TRUE(mode & FMOD_LOOP_NORMAL);
    EXPECT_TRUE(mode & FMOD_SOFTWARE);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(start, 100u);
    EXPECT_EQ(end, 200u);

    // Loaded by hand because the Sound helper always passes 0 for the third argument, and this
    // case needs 1.
    sounds.push_back(std::make_unique<teSound>());
    teSound* hardware = sounds.back().get();
    hardware->Load(teStringToWString(tonePath), false, 1, FMOD_DEFAULT);
    ASSERT_TRUE(hardware->IsLoaded());
    hardware->SetLoop(100, 200, 3, FMOD_TIMEUNIT_MS, FMOD_TIMEUNIT_MS);
    // mode still holds the looping bits read from the other sound, so the next check also fails if
    // this call does not overwrite it.
    hardware->GetSound()->getMode(&mode);
    EXPECT_FALSE(mode & FMOD_LOOP_NORMAL);

    loop->AddRef();
    loop->Unload(false); // in use: stays
    EXPECT_TRUE(loop->IsLoaded());
    loop->Release();
    loop->Unload(false);
    EXPECT_FALSE(loop->IsLoaded());
    EXPECT_EQ(loop->GetSound(), nullptr);
}

// On the SDL device (the dummy driver in tests) the device's thread mixes and the manager's
// update frees what it finished.
TEST(AudioManagerOnDevice, FreesEffectsTheDeviceFinished)
{
    // This test does not use the fixture, so it selects device mixing itself before Initialize.
    AudioSetManualMixing(false);
    teAudioManager audio;
    teSetAudioManager(&audio);
    audio.Initialize();
    ASSERT_TRUE(audio.IsInitialized());
    std::string path = TestFile("blip.wav");
    WriteWav16(path, kRate, 1, SineTone16(kRate, 1, kRate / 20, 480.0, 0.1));
    {
        // The inner scope ends the sound's life before Shutdown, and StopAll comes first so that
        // no slot still plays it.
        teSound blip;
        blip.Load(teStringToWString(path), false, 0, FMOD_DEFAULT);
        ASSERT_TRUE(blip.IsLoaded());
        audio.PlaySoundEffect(&blip);
        // Real time passes here, so the test polls, for up to about five seconds with a sound of
        // 50 ms. Update has to be called in the loop because the device's thread does not free
        // slots.
        for (int i = 0; i < 500 && audio.IsEffectSlotInUse(0); ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            audio.Update();
        }
        EXPECT_FALSE(audio.IsEffectSlotInUse(0));
        EXPECT_EQ(blip.GetReferenceCount(), 0u);
        audio.StopAll();
        blip.Unload(false);
    }
    audio.Shutdown();
    teSetAudioManager(nullptr);
}

// With no audio output at all the manager reports it once and stays silent.
TEST(AudioManagerWithoutOutput, ShowsTheErrorAndStaysSilent)
{
    AudioSetManualMixing(false);
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the text getenv returned; afterwards the pointer serves
    // only to tell whether the variable was set.
    std::string saved = previous ? previous : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // Earlier tests may have shown boxes too, so only the difference counts.
    int boxes = WinMessageBoxCount();
    {
        teAudioManager audio;
        teSetAudioManager(&audio);
        audio.Initialize();
        EXPECT_FALSE(audio.IsInitialized());
        EXPECT_EQ(audio.GetSystem(), nullptr);
        EXPECT_EQ(WinMessageBoxCount(), boxes + 1);
        EXPECT_EQ(WinLastMessageBox().caption, L"FMOD Error");
        EXPECT_EQ(WinLastMessageBox().text, teStringToWString(FMOD_ErrorString(FMOD_ERR_OUTPUT_INIT)));

        teSound sound;
        // Without a system nothing can be loaded, and the calls below show that each request is
        // then dropped without a crash or a second box.
        sound.Load(L"anything.wav", false, 0, FMOD_DEFAULT);
        EXPECT_FALSE(sound.IsLoaded());
        audio.PlaySoundEffect(&sound);
        audio.PlayMusic(&sound);
        audio.RestartMusic();
        audio.PlayVoice(&sound);
        audio.SetMasterVolume(0.5f, true);
        audio.Mute();
        // The volume is still tracked as a number although there is no channel group to apply it
        // to.
        EXPECT_FLOAT_EQ(audio.GetMasterVolume(), 0.0f);
        audio.Update();
        EXPECT_EQ(audio.GetSlotsInUse(), 0);
        audio.StopAll();
        audio.Shutdown();
        teSetAudioManager(nullptr);
    }
    // The environment belongs to the whole process, so later tests need it back as it was; a
    // variable that was not set is removed, not set to an empty text.
    if (previous)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}
}
