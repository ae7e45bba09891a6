// The generator's file writing with its record of what it wrote, and the small encoders of
// images and sounds (see Content.h).
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <stb_image_write.h>

#include "Tools/ContentGen/Content.h"

namespace content
{

namespace
{
const char* const kRecordName = ".contentgen-record";

/// 64-bit FNV-1a: enough to tell one file's versions apart.
uint64_t Hash(const std::vector<uint8_t>& bytes)
{
    uint64_t hash = 14695981039346656037ull;
    for (uint8_t b : bytes)
        hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

bool IsScratch(const std::string& relative)
{
    const std::string suffix = ".part";
    return relative.size() >= suffix.size() &&
           relative.compare(relative.size() - suffix.size(), suffix.size(), suffix) == 0;
}

/// What the generator last wrote under one root: relative path -> hash of the bytes.
struct Record
{
    std::map<std::string, uint64_t> hashes;
    /// False in a tree the generator last filled before it kept a record: there every file it
    /// finds at its paths is taken as its own, as it was rewritten on every build.
    bool existed = false;
};

/// Lines "<16 hex digits> <relative path>"; a line that does not parse is dropped (its file then
/// counts as one the generator did not write, so it is kept).
Record LoadRecord(const std::filesystem::path& file)
{
    Record record;
    std::ifstream in(file);
    record.existed = static_cast<bool>(in);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.size() < 18 || line[16] != ' ')
            continue;
        const std::string digits = line.substr(0, 16);
        char* end = nullptr;
        const uint64_t hash = std::strtoull(digits.c_str(), &end, 16);
        if (end == digits.c_str() + digits.size() && std::isxdigit(static_cast<unsigned char>(digits[0])))
            record.hashes[line.substr(17)] = hash;
    }
    return record;
}

/// Written beside and renamed over, so an interrupted run leaves the old record whole.
void SaveRecord(const std::filesystem::path& file, const Record& record)
{
    const std::filesystem::path scratch = file.string() + ".part";
    {
        std::ofstream out(scratch, std::ios::trunc);
        for (const auto& entry : record.hashes)
        {
            char hex[17];
            std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(entry.second));
            out << hex << ' ' << entry.first << '\n';
        }
        if (!out)
        {
            std::fprintf(stderr, "contentgen: cannot write %s\n", scratch.string().c_str());
            return;
        }
    }
    std::error_code error;
    std::filesystem::rename(scratch, file, error);
    if (error)
        std::fprintf(stderr, "contentgen: cannot write %s: %s\n", file.string().c_str(), error.message().c_str());
}

/// The file of the record of what the generator wrote under root.
std::string RecordPath(const std::string& root)
{
    return (std::filesystem::path(root) / kRecordName).string();
}

/// The record of a root, loaded on first use and kept for the run.
Record& RecordOf(const std::string& root)
{
    static std::map<std::string, Record> records;
    auto found = records.find(root);
    if (found == records.end())
        found = records.emplace(root, LoadRecord(RecordPath(root))).first;
    return found->second;
}

bool ReadExisting(const std::filesystem::path& path, std::vector<uint8_t>* bytes)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return false;
    std::ifstream in(path, std::ios::binary);
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

/// Written beside and renamed over: a run stopped halfway leaves no half file, which would read
/// as one changed since it was made.
bool Store(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    const std::filesystem::path scratch = path.string() + ".contentgen-new";
    {
        std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
        {
            std::fprintf(stderr, "contentgen: cannot write %s\n", path.string().c_str());
            std::filesystem::remove(scratch, error);
            return false;
        }
    }
    std::filesystem::rename(scratch, path, error);
    if (error)
    {
        std::fprintf(stderr, "contentgen: cannot write %s: %s\n", path.string().c_str(), error.message().c_str());
        std::filesystem::remove(scratch, error);
        return false;
    }
    return true;
}
} // namespace

bool WriteFile(const std::string& root, const std::string& relative, const std::vector<uint8_t>& bytes)
{
    const std::filesystem::path path = std::filesystem::path(root) / relative;
    std::vector<uint8_t> old;
    const bool exists = ReadExisting(path, &old);
    if (IsScratch(relative))
        return (exists && old == bytes) || Store(path, bytes);

    Record& record = RecordOf(root);
    const uint64_t hash = Hash(bytes);
    const auto known = record.hashes.find(relative);
    if (exists && old != bytes && record.existed)
    {
        if (known == record.hashes.end())
        {
            std::fprintf(stderr, "contentgen: kept %s: the generator did not write it (remove it to have it made)\n",
                         relative.c_str());
            return true;
        }
        if (known->second != Hash(old))
        {
            std::fprintf(stderr,
                         "contentgen: kept %s: it was changed after it was made (remove it to have it made again)\n",
                         relative.c_str());
            return true;
        }
    }
    if ((!exists || old != bytes) && !Store(path, bytes))
        return false;
    if (known == record.hashes.end() || known->second != hash)
    {
        record.hashes[relative] = hash;
        SaveRecord(RecordPath(root), record);
    }
    return true;
}

bool WriteText(const std::string& root, const std::string& relative, const std::string& text)
{
    return WriteFile(root, relative, std::vector<uint8_t>(text.begin(), text.end()));
}

uint32_t Noise::Next()
{
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
}

namespace
{
void Append(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
} // namespace

std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& bgra)
{
    std::vector<uint8_t> rgba(bgra.size());
    for (size_t i = 0; i + 3 < bgra.size(); i += 4)
    {
        rgba[i] = bgra[i + 2];
        rgba[i + 1] = bgra[i + 1];
        rgba[i + 2] = bgra[i];
        rgba[i + 3] = bgra[i + 3];
    }
    std::vector<uint8_t> png;
    stbi_write_png_to_func(Append, &png, width, height, 4, rgba.data(), width * 4);
    return png;
}

std::vector<uint8_t> EncodeTga(int width, int height, const std::vector<uint8_t>& bgra)
{
    uint8_t header[18] = {};
    header[2] = 2; // uncompressed true colour
    header[12] = static_cast<uint8_t>(width);
    header[13] = static_cast<uint8_t>(width >> 8);
    header[14] = static_cast<uint8_t>(height);
    header[15] = static_cast<uint8_t>(height >> 8);
    header[16] = 32;
    header[17] = 0x28; // top-left origin, 8 alpha bits
    std::vector<uint8_t> tga(sizeof header + bgra.size());
    std::memcpy(tga.data(), header, sizeof header);
    if (!bgra.empty())
        std::memcpy(tga.data() + sizeof header, bgra.data(), bgra.size());
    return tga;
}

std::vector<uint8_t> EncodeDds(int width, int height, int depth, bool cube, const std::vector<uint8_t>& bgra)
{
    std::vector<uint8_t> dds = {'D', 'D', 'S', ' '};
    Put32(dds, 124);
    Put32(dds, 0x1007 | (depth > 1 ? 0x800000u : 0u)); // caps, height, width, pixel format (+ depth)
    Put32(dds, static_cast<uint32_t>(height));
    Put32(dds, static_cast<uint32_t>(width));
    Put32(dds, static_cast<uint32_t>(width * 4));
    Put32(dds, static_cast<uint32_t>(depth > 1 ? depth : 0));
    Put32(dds, 1);
    for (int i = 0; i < 11; ++i)
        Put32(dds, 0);
    Put32(dds, 32);
    Put32(dds, 0x41); // RGB with alpha
    Put32(dds, 0);
    Put32(dds, 32);
    Put32(dds, 0x00FF0000);
    Put32(dds, 0x0000FF00);
    Put32(dds, 0x000000FF);
    Put32(dds, 0xFF000000);
    Put32(dds, 0x1000 | (cube || depth > 1 ? 0x8u : 0u));
    Put32(dds, cube ? 0xFE00u : (depth > 1 ? 0x200000u : 0u));
    Put32(dds, 0);
    Put32(dds, 0);
    Put32(dds, 0);
    dds.insert(dds.end(), bgra.begin(), bgra.end());
    return dds;
}

std::vector<uint8_t> EncodeWav(int sampleRate, int channels, const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> wav = {'R', 'I', 'F', 'F'};
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    Put32(wav, 36 + dataBytes);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(wav, 16);
    Put16(wav, 1);
    Put16(wav, static_cast<uint16_t>(channels));
    Put32(wav, static_cast<uint32_t>(sampleRate));
    Put32(wav, static_cast<uint32_t>(sampleRate * channels * 2));
    Put16(wav, static_cast<uint16_t>(channels * 2));
    Put16(wav, 16);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    Put32(wav, dataBytes);
    for (int16_t s : samples)
        Put16(wav, static_cast<uint16_t>(s));
    return wav;
}

} // namespace content
