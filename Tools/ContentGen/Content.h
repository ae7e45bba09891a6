// The stand-in content generator: every binary file the game reads that the repository does not
// hold as text is made here, deterministically, under the paths the game asks for. A file is only
// rewritten when its bytes change, so builds stay incremental.
//
// Some of these files are also the user's: the level editor saves over the level save files, and
// any file may be edited by hand. So the generator keeps a record of what it last wrote under the
// root (ROOT/.contentgen-record, the hash of each file's bytes) and writes a file only when it is
// missing or still holds what the record says; a file it did not write, or one changed since, is
// kept and named in one line on standard error. Removing such a file has it made again. In a tree
// without a record (filled before the generator kept one) the files at its paths are its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace content
{

/// Writes bytes to root/relative (folders made on the way) unless the file already holds them, and
/// records them. A file that holds other bytes than the record says (or that the record does not
/// know) is kept, with one line on standard error. A name ending in ".part" is a scratch file:
/// written whatever it holds and never recorded. Returns false when the file cannot be written;
/// a kept file is no failure.
bool WriteFile(const std::string& root, const std::string& relative, const std::vector<uint8_t>& bytes);
bool WriteText(const std::string& root, const std::string& relative, const std::string& text);

/// A small deterministic pseudo-random sequence (xorshift), so generated noise never changes.
class Noise
{
public:
    explicit Noise(uint32_t seed) : m_state(seed ? seed : 1) {}
    uint32_t Next();
    float Unit() { return static_cast<float>(Next() >> 8) / 16777216.f; }

private:
    uint32_t m_state;
};

// Image files: BGRA pixels, rows top-down.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& bgra);
std::vector<uint8_t> EncodeTga(int width, int height, const std::vector<uint8_t>& bgra);
/// An uncompressed A8R8G8B8 DDS; faces (6 for a cube) or depth slices follow one another.
std::vector<uint8_t> EncodeDds(int width, int height, int depth, bool cube, const std::vector<uint8_t>& bgra);

/// A text .x mesh (positions, normals, texture coordinates, one material per subset).
struct XMaterial
{
    float r, g, b, a;
    std::string texture;
};
struct XMesh
{
    std::vector<float> positions; // x y z per vertex
    std::vector<float> normals;   // x y z per vertex
    std::vector<float> uvs;       // u v per vertex
    std::vector<uint32_t> faces;  // three indices per face
    std::vector<uint32_t> faceMaterials;
    std::vector<XMaterial> materials;
};
std::string EncodeXFile(const XMesh& mesh);
XMesh MakeBox(float halfSize);
XMesh MakeSphere(float radius, int slices, int stacks);

/// 16-bit PCM WAV.
std::vector<uint8_t> EncodeWav(int sampleRate, int channels, const std::vector<int16_t>& samples);

/// Encodes mono float samples into an Ogg Vorbis file at path, bit-exactly (the same bytes on
/// every run with one FFmpeg). False when FFmpeg has no Vorbis encoder or encoding fails.
bool EncodeOggVorbis(const std::string& path, int rate, const std::vector<float>& samples);
/// Mono float samples as an Ogg Vorbis file at root/relative (through a scratch file beside it).
/// False without a Vorbis encoder or when a file cannot be written.
bool WriteOggVorbis(const std::string& root, const std::string& relative, int rate, const std::vector<float>& samples);

/// A movie (AVI unless the container says otherwise): MPEG-4 pictures and, with audioChannels
/// above 0, 16-bit PCM sound.
struct VideoSpec
{
    const char* container = "avi";
    int width = 64;
    int height = 48;
    int fps = 10;
    int frames = 10;
    int audioRate = 8000;
    int audioChannels = 0;
    /// Sound frames per packet; 0: one picture's worth. Packets follow the picture they overlap.
    int soundPacket = 0;
    /// Where the sound starts, in sound frames from the first picture; it lasts to the last one.
    int soundStart = 0;
    /// Y, U, V of pixel (x, y) of picture frame (U and V are taken at even x and y).
    std::function<void(int frame, int x, int y, uint8_t yuv[3])> pixel;
    /// The stamp of each picture in 1/fps units; none: the picture's index.
    std::function<int(int frame)> stamp;
    /// Sample of the channel at the index counted from the start of the sound.
    std::function<int16_t(int sample, int channel)> sound;
};
/// The movie's bytes; empty when an encoder is missing or encoding fails.
std::vector<uint8_t> EncodeMovie(const VideoSpec& spec);

// Each generator returns the number of files it could not write.
int GenerateTextures(const std::string& root);
int GenerateParticleTextures(const std::string& root);
int GenerateMeshes(const std::string& root);
int GenerateSounds(const std::string& root);
int GenerateVideos(const std::string& root);
int GeneratePlayerContent(const std::string& root);
int GenerateHud(const std::string& root);
int GenerateLevels(const std::string& root);
int GenerateMenus(const std::string& root);
int GenerateTriggerContent(const std::string& root);
int GenerateEditorMarkers(const std::string& root);
int GenerateObjects(const std::string& root);
int GenerateEditors(const std::string& root);
int GenerateSpawnerContent(const std::string& root);
int GenerateMoreLevels(const std::string& root);
int GenerateDemos(const std::string& root);
int GenerateBlueSphere(const std::string& root);
int GenerateCity(const std::string& root);
int GenerateRaces(const std::string& root);

} // namespace content
