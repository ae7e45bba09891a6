// Video playback decoded into the video's own picture buffer (no device): opening, picture timing
// on a fake clock, sound through the mixer, the end of the movie and rewinding, texture names,
// and damaged or vanishing files.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Engine/Render/Texture.h"
#include "Tests/Engine/Frame/VideoFixture.h"
#include "Tests/Support/TempDir.h"

namespace
{

class VideoTest : public VideoFixture
{
protected:
    void SetUp() override
    {
        VideoFixture::SetUp();
        teVideo::UseCpuFrames(true);
    }
    void TearDown() override
    {
        teVideo::UseCpuFrames(false);
        VideoFixture::TearDown();
    }

    /// The picture the video shows now (-1 before the first).
    static int Shown(const teVideo& video)
    {
        const uint8_t* pixels = video.GetFramePixels();
        if (!pixels)
            return -1;
        const size_t width = static_cast<size_t>(video.GetWidth());
        const size_t centre = ((video.GetHeight() / 2) * width + width / 2) * 4;
        return PictureNumber(pixels[centre + 2]);
    }
};

std::vector<char> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(VideoTest, OpenFindsTheStreamsOrSaysWhyNot)
{
    struct Case
    {
        const char* path;
        bool withAudio;
        bool opens;
        bool audio;
        const char* message;
    };
    const Case cases[] = {
        {"Videos/test.avi", true, true, true, "Movie opened successfully\n"},
        {"Videos/test.avi", false, true, false, "Movie opened successfully\n"},
        {"Videos/Test/silent.avi", true, true, false, "No recognized audio stream in movie file\n"},
        {"Videos/drovik.avi", true, true, true, "Movie opened successfully\n"},
        {"Videos/drovikd.avi", true, true, true, "Movie opened successfully\n"},
        {"Sound/Test/tone.wav", true, false, false, "No recognized video stream in movie file\n"},
        {"Videos/missing.avi", true, false, false, "Movie: Problem when opening movie file\n"},
    };
    for (const Case& c : cases)
    {
        teVideo video;
        const bool opened = video.Open(MoviePath(c.path).c_str(), c.withAudio);
        const std::string output = WinTakeCapturedDebugOutput();
        EXPECT_EQ(opened, c.opens) << c.path;
        EXPECT_EQ(video.IsOpened(), c.opens) << c.path;
        EXPECT_EQ(video.IsAudioEnabled(), c.audio) << c.path;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.path << ": " << output;
        if (c.opens)
        {
            EXPECT_GT(video.GetWidth(), 0);
            EXPECT_GT(video.GetHeight(), 0);
            EXPECT_TRUE(video.GetTexture()->IsLoaded());
        }
        else
        {
            video.Play();
            video.Update();
            EXPECT_FALSE(video.IsPlaying()) << "a video that did not open does not play";
            EXPECT_FALSE(video.GetTexture()->IsLoaded());
        }
    }
}

TEST_F(VideoTest, PicturesWithoutSoundFollowTheirStampsAndTheEndRewinds)
{
    teVideo video;
    ASSERT_TRUE(video.Open(MoviePath("Videos/Test/silent.avi").c_str(), false));
    EXPECT_EQ(Shown(video), -1) << "opening decodes nothing";
    for (int run = 0; run < 2; ++run)
    {
        video.Play();
        ASSERT_TRUE(video.IsPlaying());
        EXPECT_FALSE(video.IsWaitingForAudio());
        Step(video);
        EXPECT_EQ(Shown(video), 0) << "the first picture comes with the first update";
        int steps = 1;
        for (int picture = 0; picture < 20; ++picture)
        {
            // Picture n is due once the movie's clock has passed n tenths of a second.
            while (steps < picture * 10 + 5)
            {
                Step(video);
                ++steps;
            }
            EXPECT_EQ(Shown(video), picture) << "run " << run << " at " << steps * kStep << " s";
            EXPECT_EQ(video.IsPlaying(), picture < 19) << "the movie ends as soon as its last picture is shown";
        }
        EXPECT_EQ(video.GetFramesShown(), 0u) << "rewinding clears the counts";
        EXPECT_TRUE(video.IsOpened()) << "the end rewinds; the next Play starts from the beginning";
    }
    EXPECT_EQ(WinTakeCapturedDebugOutput().find("Frame dropped"), std::string::npos);
}

TEST_F(VideoTest, PicturesStampedMoreThanASecondAheadShowAtOnce)
{
    // Pictures 0-4 are stamped 0.0-0.4 s, pictures 5-9 3.0-3.4 s.
    teVideo video;
    ASSERT_TRUE(video.Open(MoviePath("Videos/Test/stamp_jump.mkv").c_str(), false));
    video.Play();
    for (int i = 0; i < 35; ++i)
        Step(video);
    ASSERT_EQ(Shown(video), 3);
    ASSERT_TRUE(StepUntil(video, 10, [&] { return Shown(video) == 4; }));
    for (int picture = 5; picture < 10; ++picture)
    {
        Step(video);
        EXPECT_EQ(Shown(video), picture) << "one picture an update while they lie ahead";
    }
    Step(video);
    EXPECT_FALSE(video.IsPlaying());
}

TEST_F(VideoTest, PlayWhilePlayingChangesNothingAndStopRewinds)
{
    teVideo video;
    ASSERT_TRUE(video.Open(MoviePath("Videos/Test/silent.avi").c_str(), false));
    video.Play();
    for (int i = 0; i < 35; ++i)
        Step(video);
    ASSERT_EQ(Shown(video), 3);
    video.Play();
    Step(video);
    EXPECT_EQ(Shown(video), 3) << "Play while playing does not restart";
    EXPECT_EQ(video.GetFramesShown(), 4u);
    video.Stop();
    EXPECT_FALSE(video.IsPlaying());
    video.Play();
    Step(video);
    EXPECT_EQ(Shown(video), 0);
}

TEST_F(VideoTest, SoundFillsTwoSecondsFirstThenPicturesAndSoundKeepTime)
{
    teVideo video;
    ASSERT_TRUE(video.Open(MoviePath("Videos/test.avi").c_str(), true));
    ASSERT_TRUE(video.IsAudioEnabled());
    video.Play();
    EXPECT_TRUE(video.IsWaitingForAudio());
    int waited = 0;
    while (video.IsWaitingForAudio() && waited < 200)
    {
        Step(video);
        ++waited;
        EXPECT_EQ(video.GetFramesShown(), 0u) << "no picture while the sound fills its buffer";
        EXPECT_FLOAT_EQ(left, 0.f) << "no sound before the buffer is full";
    }
    ASSERT_FALSE(video.IsWaitingForAudio());
    // Two seconds are 20 sound packets, read one packet an update between the pictures' packets.
    EXPECT_GE(waited, 20);
    EXPECT_LT(waited, 60);

    // From here on the movie's clock and the sound both run from 0. Every update is checked except
    // the two next to a tenth-second boundary, where the stamps and the mixer's resampling meet.
    for (int steps = 1; steps < 390; ++steps)
    {
        Step(video);
        if (steps % 10 < 2)
            continue;
        const int picture = steps / 10;
        const float t = static_cast<float>(steps * kStep);
        ASSERT_EQ(Shown(video), picture) << "at " << t << " s";
        ASSERT_NEAR(left, SoundLevel(picture), 0.002f) << "at " << t << " s";
        ASSERT_NEAR(right, -SoundLevel(picture), 0.002f) << "at " << t << " s";
    }
    EXPECT_TRUE(StepUntil(video, 30, [&] { return !video.IsPlaying(); }));
    EXPECT_EQ(video.GetFramesDropped(), 0u);
}

TEST_F(VideoTest, SurroundSoundIsMixedDownToStereo)
{
    teVideo video;
    ASSERT_TRUE(video.Open(MoviePath("Videos/Test/surround.avi").c_str(), true));
    ASSERT_TRUE(video.IsAudioEnabled());
    video.Play();
    ASSERT_TRUE(StepUntil(video, 300, [&] { return !video.IsWaitingForAudio(); }));
    for (int i = 0; i < 20; ++i)
        Step(video);
    EXPECT_GT(left, 0.05f) << "front left lands on the left";
    EXPECT_LT(right, -0.05f) << "front right lands on the right";
    EXPECT_NEAR(left, -right, 0.01f);
}

TEST_F(VideoTest, SoundThatIsNeverPlayedDoesNotHoldTheMovie)
{
    // The buffer's cursors never move when nothing mixes: the sound cannot drain, yet the pictures
    // play and the movie ends.
    mixing = false;
    teVideo video;
    ASSERT_TRUE(video.Open(MoviePath("Videos/test.avi").c_str(), true));
    video.Play();
    ASSERT_TRUE(StepUntil(video, 300, [&] { return !video.IsWaitingForAudio(); }));
    EXPECT_TRUE(StepUntil(video, 1000, [&] { return !video.IsPlaying(); }));
    EXPECT_FALSE(video.IsPlaying());
}

TEST_F(VideoTest, SoundLateInTheFileIsReadPastAFullPictureQueue)
{
    // 600 picture packets come before the first sound packet: reading goes on while the sound
    // fills its buffer, so the sound starts with two full seconds, and the pictures follow.
    teVideo video;
    ASSERT_TRUE(video.Open(MoviePath("Videos/Test/late_sound.mkv").c_str(), true));
    ASSERT_TRUE(video.IsAudioEnabled());
    video.Play();
    ASSERT_TRUE(StepUntil(video, 1000, [&] { return !video.IsWaitingForAudio(); }));
    for (int i = 0; i < 10; ++i)
        Step(video);
    EXPECT_NEAR(left, 4000.f / 32768.f, 0.002f) << "the buffer starts full of sound";
    EXPECT_GT(video.GetFramesShown(), 5u);
    EXPECT_TRUE(StepUntil(video, 1500, [&] { return !video.IsPlaying(); }));
}

TEST_F(VideoTest, EveryVideoKeepsItsOwnTextureNameAndId)
{
    teVideo first;
    teVideo second;
    EXPECT_EQ(second.GetNumber(), first.GetNumber() + 1);
    EXPECT_GT(first.GetNumber(), 0xF0000000u);
    ASSERT_TRUE(first.Open(MoviePath("Videos/Test/silent.avi").c_str(), false));
    {
        teVideo later; // made after the first opened: changes nothing of the first's
        ASSERT_TRUE(later.Open(MoviePath("Videos/Test/silent.avi").c_str(), false));
    }
    ASSERT_TRUE(second.Open(MoviePath("Videos/Test/silent.avi").c_str(), false));
    const std::wstring firstName = L"movie_" + std::to_wstring(first.GetNumber());
    const std::wstring secondName = L"movie_" + std::to_wstring(second.GetNumber());
    ASSERT_NE(first.GetTexture()->GetName(), nullptr);
    EXPECT_EQ(first.GetTexture()->GetName(), firstName);
    EXPECT_EQ(second.GetTexture()->GetName(), secondName);
    EXPECT_EQ(first.GetTexture()->GetId(), static_cast<int>(first.GetNumber()));
    EXPECT_EQ(second.GetTexture()->GetId(), static_cast<int>(second.GetNumber()));

    teVideo::ReleaseAllTextures();
    EXPECT_FALSE(first.GetTexture()->IsLoaded());
    EXPECT_FALSE(second.GetTexture()->IsLoaded());
    teVideo::RecreateAllTextures();
    EXPECT_EQ(first.GetTexture()->GetName(), firstName) << "the name survives a reset";
    EXPECT_EQ(second.GetTexture()->GetName(), secondName);
    first.Close();
    ASSERT_TRUE(first.Open(MoviePath("Videos/Test/silent.avi").c_str(), false));
    EXPECT_EQ(first.GetTexture()->GetName(), firstName) << "and a new Open";
}

TEST_F(VideoTest, DamagedFilesFailToOpenOrPlayToAnEnd)
{
    const std::vector<char> movie = ReadFile(MoviePath("Videos/test.avi"));
    ASSERT_GT(movie.size(), 10000u);
    struct Case
    {
        const char* name;
        std::vector<char> bytes;
        bool shows; ///< some pictures get through
    };
    std::vector<char> scrambled = movie;
    uint32_t noise = 12345;
    for (size_t i = movie.size() * 2 / 5; i < movie.size() * 2 / 5 + 4000; ++i)
    {
        noise = noise * 1103515245u + 12345u;
        scrambled[i] = static_cast<char>(noise >> 24);
    }
    std::vector<char> garbage(5000);
    for (char& c : garbage)
    {
        noise = noise * 1103515245u + 12345u;
        c = static_cast<char>(noise >> 24);
    }
    const Case cases[] = {
        {"empty.avi", {}, false},
        {"header.avi", std::vector<char>(movie.begin(), movie.begin() + 300), false},
        {"garbage.avi", garbage, false},
        {"third.avi", std::vector<char>(movie.begin(), movie.begin() + movie.size() / 3), true},
        {"half.avi", std::vector<char>(movie.begin(), movie.begin() + movie.size() / 2), true},
        {"scrambled.avi", scrambled, true},
    };
    TempDir dir;
    for (const Case& c : cases)
    {
        dir.Write(c.name, std::string(c.bytes.begin(), c.bytes.end()));
        for (bool withAudio : {false, true})
        {
            teVideo video;
            const bool opened = video.Open(dir.File(c.name).c_str(), withAudio);
            if (!opened)
            {
                EXPECT_FALSE(c.shows) << c.name;
                EXPECT_FALSE(WinTakeCapturedDebugOutput().empty()) << c.name << ": the reason is given";
                continue;
            }
            video.Play();
            unsigned shown = 0;
            EXPECT_TRUE(StepUntil(video, 1500, [&] {
                shown = std::max(shown, video.GetFramesShown());
                return !video.IsPlaying();
            })) << c.name << " plays to an end";
            if (c.shows)
            {
                EXPECT_GT(shown, 3u) << c.name << (withAudio ? " with sound" : "");
            }
        }
    }
}

TEST_F(VideoTest, AMovieThatVanishesClosesWhenItRewinds)
{
    TempDir dir;
    const std::vector<char> movie = ReadFile(MoviePath("Videos/test.avi"));
    dir.Write("gone.avi", std::string(movie.begin(), movie.end()));
    teVideo video;
    ASSERT_TRUE(video.Open(dir.File("gone.avi").c_str(), true));
    video.Play();
    for (int i = 0; i < 50; ++i)
        Step(video);
    std::filesystem::remove(dir.File("gone.avi"));
    WinTakeCapturedDebugOutput();
    video.Stop();
    EXPECT_FALSE(video.IsPlaying());
    EXPECT_FALSE(video.IsOpened()) << "a file that cannot be opened again leaves the video closed";
    EXPECT_FALSE(video.GetTexture()->IsLoaded());
    EXPECT_NE(WinTakeCapturedDebugOutput().find("Movie: Problem when opening movie file\n"), std::string::npos);
    video.Play();
    video.Update();
    EXPECT_FALSE(video.IsPlaying());
}

} // namespace

namespace
{

TEST_F(VideoTest, APlaylistInPlaceOfAMovieIsRefused)
{
    // An HLS playlist named like a movie, naming a real movie by its absolute path.
    TempDir dir;
    const std::string movie = std::filesystem::absolute(MoviePath("Videos/test.avi")).string();
    dir.Write("playlist.avi", "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4.0,\n" + movie + "\n#EXT-X-ENDLIST\n");
    teVideo video;
    EXPECT_FALSE(video.Open(dir.File("playlist.avi").c_str(), false));
    EXPECT_FALSE(video.IsOpened());
    EXPECT_NE(WinTakeCapturedDebugOutput().find("Movie: Problem when opening movie file\n"), std::string::npos);
}

} // namespace
