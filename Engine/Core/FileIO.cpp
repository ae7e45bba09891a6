/*
 * Saves values as text lines between tags and finds them again by name, with one stream for
 * writing and another for reading. After Open, FindGroup records where a group's lines begin in
 * m_groupPosition, and GetData returns to that spot before it scans for an ID, so values may be
 * read in another order than they were saved. When writing, AddData turns a value into text that
 * reaches the file through WriteValueLine and WriteRaw, while BeginWrite, BeginGroup and EndWrite
 * supply the surrounding tags. Compound values have a writer and a reader that must agree on
 * separators and member order.
 */
#include "Engine/Core/FileIO.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "Engine/Core/WindowManager.h"
#include "Platform/Win32/Path.h"

namespace
{

// Kept in m_lastTag and never written to the file: it tells BeginGroup that no group is open, so
// no end tag is due before the next start tag.
const char* const kAddEndTagMarker = "FILEIO_ADD_END_TAG";
// Both bytes are spelled out, which is why the files are opened in binary mode: a text-mode stream
// on Windows would expand the line feed again and give "\r\r\n".
const char* const kLineEnd = "\r\n";
/// Longest number text teReadFloat looks at; anything longer is no number.
constexpr size_t kMaxNumberText = 64;
/// Largest tagged file read: far beyond any description, layout or save the game writes.
constexpr uint64_t kMaxTaggedFileBytes = 64u << 20;

// Stream extraction skips these characters in the default locale, so they are what separates the
// tokens of ReadToken.
bool IsBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Besides digits, signs, point and exponent this admits the letters of "inf", "infinity" and
// "nan". It only decides where the text of a number ends; from_chars in teReadFloat judges whether
// that text is a number.
bool IsFloatCharacter(int c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E' ||
           std::strchr("infatyINFATY", c) != nullptr;
}

/// True when a tag name can stand between "<" and ">" and be found again by the reader.
bool IsTagName(const std::string& name)
{
    if (name.empty())
        return false;
    // A blank would split the tag into two tokens for ReadToken, and a ">" would cut short the
    // piece that FindID compares.
    for (char c : name)
        if (c == '<' || c == '>' || IsBlank(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// The number becomes text before it meets a stream, so the stream's locale and format flags cannot
// change its digits.
std::string FormatInteger(long long value) { return std::to_string(value); }
std::string FormatUnsigned(unsigned long long value) { return std::to_string(value); }

/// Reads one integer of type T into value; value is unchanged when the read fails.
template <typename T>
void ReadInteger(std::istream& in, T& value)
{
    // A failed extraction can store zero or a limit in its target, so the result goes to a local
    // first and the caller's default survives.
    T read{};
    if (in >> read)
        value = read;
}

// Gives "[(x, y), (x, y), (x, y), (x, y)]". ReadCorners skips the separators by count, not by
// content, so a change of spacing here has to be made there too.
void WriteCorners(std::ostream& out, const D3DXVECTOR2 (&corners)[4])
{
    // Corners go out as 0, 2, 1, 3 and come back in the same order.
    out << '[';
    teWriteVector2(out, corners[0]) << ", ";
    teWriteVector2(out, corners[2]) << ", ";
    teWriteVector2(out, corners[1]) << ", ";
    teWriteVector2(out, corners[3]) << ']';
}

void ReadCorners(std::istream& in, D3DXVECTOR2 (&corners)[4])
{
    D3DXVECTOR2 read[4] = {corners[0], corners[1], corners[2], corners[3]};
    in.get(); // "["
    teReadVector2(in, read[0]);
    for (int index : {2, 1, 3})
    {
        in.ignore(3); // "), " ending the previous pair
        teReadVector2(in, read[index]);
    }
    // All four corners are stored or none, so a list that breaks off cannot mix old and new
    // corners.
    if (in)
        for (int i = 0; i < 4; ++i)
            corners[i] = read[i];
}

} // namespace

std::string teFormatFloat(float value)
{
    // The stream's default float form is printf's %g with six digits; its exponent has at least
    // three digits, as the files have always held it ("1e+006", not "1e+06").
    char text[64];
    // to_chars ignores the locale, so the decimal point is "." everywhere. Six digits with sign,
    // point and exponent cannot fill the buffer.
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::general, 6);
    std::string formatted(text, result.ptr);
    // Text such as "0.5", "inf" or "nan" holds no "e" and is returned as it is.
    const size_t exponent = formatted.find('e');
    if (exponent != std::string::npos && exponent + 2 < formatted.size())
    {
        const size_t digits = exponent + 2; // after "e+" or "e-"
        // For 1000000 the text is "1e+06": digits is 3 and the size 5, so two digits stand there
        // and one "0" goes in at index 3, giving "1e+006".
        while (formatted.size() - digits < 3)
            formatted.insert(digits, 1, '0');
    }
    return formatted;
}

std::istream& teReadFloat(std::istream& in, float& value)
{
    // The sentry skips leading blanks, such as the one after a comma. On a stream that has failed
    // or run out it sets failbit and tests false.
    std::istream::sentry blanksSkipped(in);
    if (!blanksSkipped)
        return in;
    std::string text;
    for (;;)
    {
        // peek leaves the first foreign character, such as "," or "<", for the caller. At the end
        // of the file it sets eofbit but not failbit, so a number that ends the file still counts.
        const int c = in.peek();
        if (c == std::char_traits<char>::eof() || !IsFloatCharacter(c))
            break;
        text.push_back(static_cast<char>(in.get()));
        if (text.size() > kMaxNumberText)
            break;
    }
    float read = 0.0f;
    // The stream's extraction takes a leading "+"; from_chars does not.
    const char* begin = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
    const char* end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(begin, end, read);
    // The whole text has to be one number: in "1-2" from_chars stops at the "-", so ptr differs
    // from end and the read fails. An out-of-range number gets past this test, because from_chars
    // still reports where its text ended.
    if (text.empty() || result.ec == std::errc::invalid_argument || result.ptr != end)
    {
        in.setstate(std::ios::failbit);
        return in;
    }
    // Out of range: from_chars leaves read alone; give the infinity or zero the text means.
    if (result.ec == std::errc::result_out_of_range)
        read = static_cast<float>(std::strtod(text.c_str(), nullptr));
    value = read;
    return in;
}

std::ostream& teWriteVector2(std::ostream& out, const D3DXVECTOR2& value)
{
    return out << '(' << teFormatFloat(value.x) << ", " << teFormatFloat(value.y) << ')';
}

// In "(0.5, 100)" the first get takes "(", the float stops at ",", the second get takes the comma,
// and the next teReadFloat skips the blank itself.
std::istream& teReadVector2(std::istream& in, D3DXVECTOR2& value)
{
    D3DXVECTOR2 read = value;
    in.get();
    teReadFloat(in, read.x);
    in.get();
    teReadFloat(in, read.y);
    if (in)
        value = read;
    return in;
}

std::ostream& teWriteVector3(std::ostream& out, const D3DXVECTOR3& value)
{
    return out << '(' << teFormatFloat(value.x) << ", " << teFormatFloat(value.y) << ", "
               << teFormatFloat(value.z) << ')';
}

std::istream& teReadVector3(std::istream& in, D3DXVECTOR3& value)
{
    D3DXVECTOR3 read = value;
    in.get();
    teReadFloat(in, read.x);
    in.get();
    teReadFloat(in, read.y);
    in.get();
    teReadFloat(in, read.z);
    if (in)
        value = read;
    return in;
}

// This is not the member order of RECT: left 1, top 2, right 3, bottom 4 goes out as "(4, 1, 3,
// 2)".
std::ostream& teWriteRect(std::ostream& out, const RECT& value)
{
    return out << '(' << FormatInteger(value.bottom) << ", " << FormatInteger(value.left) << ", "
               << FormatInteger(value.right) << ", " << FormatInteger(value.top) << ')';
}

std::istream& teReadRect(std::istream& in, RECT& value)
{
    RECT read = value;
    // The order has to match teWriteRect. One get per number is enough for "(" or ",", since the
    // integer extraction skips the blank after a comma.
    for (LONG* member : {&read.bottom, &read.left, &read.right, &read.top})
    {
        in.get();
        ReadInteger(in, *member);
    }
    if (in)
        value = read;
    return in;
}

teFileIO::teFileIO() = default;

// Closing flushes what was written but adds no end tags. Those come from EndWrite, which has to
// run before the object goes away.
teFileIO::~teFileIO()
{
    if (m_writer.is_open())
        m_writer.close();
    if (m_reader.is_open())
        m_reader.close();
}

std::string teFileIO::ResolvedName() const { return WinResolvePath(m_fileName); }

void teFileIO::SetFileName(const char* name)
{
    if (name == nullptr || std::strlen(name) <= 4)
        throw "NO_FILE_NAME";
    // Rewind opens the reader only when it is closed, so one left open here would go on reading
    // the previous file.
    if (m_reader.is_open())
        m_reader.close();
    // ResolvedName works from this member, so it is set before the check and keeps the new name
    // even when the check throws.
    m_fileName = name;
    m_reader.clear();
    // Only a regular file of a tagged file's size is read: a device or FIFO would never end.
    FILE* probe = nullptr;
    const WinFileRefusal refusal = WinOpenRegularFile(ResolvedName(), kMaxTaggedFileBytes, &probe, nullptr);
    if (refusal == WinFileRefusal::NotRegular || refusal == WinFileRefusal::TooLarge)
        throw "FILE_NOT_READABLE";
    m_groupPosition = 0;
    if (refusal != WinFileRefusal::None)
        throw "FILE_NOT_FOUND";
    // The probe only shows that the file can be opened; Rewind opens it again through m_reader.
    std::fclose(probe);
}

void teFileIO::Open(const char* name)
{
    SetFileName(name);
    Rewind();
}

void teFileIO::Rewind()
{
    m_mode = Mode::Reading;
    // seekg does nothing while failbit is set, so the state is cleared before the move below.
    m_reader.clear();
    // With "ALL" as the group, FindID watches for "</ALL", so unless a group has that name the
    // search runs past group ends to the end of the file.
    m_currentGroup = "ALL";
    m_currentID = "ALL";
    m_lastTag.clear();
    if (!m_reader.is_open())
        m_reader.open(ResolvedName(), std::ios::in | std::ios::binary);
    // The group position is kept: after a successful FindGroup this returns to the group's first
    // line, after SetFileName to the start of the file.
    m_reader.seekg(m_groupPosition);
}

void teFileIO::Close()
{
    m_reader.clear();
    m_reader.seekg(0);
    m_groupPosition = 0;
    m_reader.close();
}

bool teFileIO::ReadToken(std::string& token)
{
    return static_cast<bool>(m_reader >> token);
}

std::streampos teFileIO::ReaderPosition()
{
    // tellg answers -1 on a failed stream, which is no position to seek to later.
    if (!m_reader.fail())
        return m_reader.tellg();
    // Run out: the position is the end of the file, and the reader stays failed so that the
    // following reads report the missing value.
    const std::ios::iostate state = m_reader.rdstate();
    m_reader.clear();
    m_reader.seekg(0, std::ios::end);
    const std::streampos end = m_reader.tellg();
    m_reader.setstate(state);
    return end;
}

bool teFileIO::FindGroup(const std::string& name)
{
    m_currentGroup = name;
    const std::string rootStart = "<" + m_rootTag + ">";
    const std::string rootEnd = "</" + m_rootTag + ">";
    const std::string groupStart = "<" + name + ">";
    std::string token;

    // Asking again for the same name walks through repeated groups: the first one's end tag is
    // passed here, and the loop below then stops at the next start tag of that name.
    if (m_reader.tellg() != std::streampos(0))
    {
        // Somewhere inside the file: first read past the requested group's own end tag.
        const std::string groupEnd = "</" + name + ">";
        while (ReadToken(token) && token != groupEnd)
        {
        }
        m_groupPosition = ReaderPosition();
    }
    else if (!ReadToken(token) || token != rootStart)
    {
        throw "BAD_FILE";
    }

    while (ReadToken(token))
    {
        if (token == rootEnd)
        {
            // Back at position 0, the next FindGroup starts with the root tag again.
            // m_currentGroup keeps the requested name, so later GetData calls search from the top
            // down to that group's end tag.
            m_lastTag.clear();
            m_reader.clear();
            m_reader.seekg(0);
            m_groupPosition = 0;
            return false;
        }
        if (token == groupStart)
        {
            m_groupPosition = m_reader.tellg();
            return true;
        }
        // Another group (or a value line): skip to its end tag.
        const std::string otherEnd = "</" + token.substr(1);
        // "<B>" gives "</B>" here, and the tokens before it are dropped without being compared
        // with the wanted name.
        while (ReadToken(token) && token != otherEnd)
        {
        }
    }
    // The file ran out before a closing root tag was met. The reader stays failed, so GetData
    // throws "BAD_ID_PASSED" until Rewind or Open clears it.
    return false;
}

void teFileIO::FindID(const std::string& id)
{
    if (id.empty())
        throw "BLANK_ID_PASSED";
    m_currentID = id;
    // Both texts lack the ">", because getline takes that character from the stream without
    // storing it.
    const std::string groupEnd = "</" + m_currentGroup;
    const std::string idStart = "<" + id;
    // Each piece runs up to the next ">"; pieces of any length are passed over, so a long value
    // does not stop the search.
    std::string piece;
    // A line "\t\t<Size>5</Size>" gives the pieces "\t\t<Size" and "5</Size". Without its leading
    // blanks the first equals "<Size", and the reader then stands in front of the 5.
    while (std::getline(m_reader, piece, '>'))
    {
        if (m_reader.eof())
            break; // the file ends inside a tag
        const size_t first = piece.find_first_not_of("\t\n\r ");
        piece.erase(0, first == std::string::npos ? piece.size() : first);
        if (piece == groupEnd)
            throw "BAD_ID_PASSED";
        if (piece == idStart)
            return;
    }
    throw "BAD_ID_PASSED";
}

// Starting from the group position each time makes the order of calls irrelevant, at the cost of a
// new scan per value. With a repeated ID the first one is read every time.
void teFileIO::SeekValue(const std::string& id)
{
    if (!m_reader.is_open())
        throw "BAD_ID_PASSED";
    m_reader.seekg(m_groupPosition);
    // seekg drops eofbit but not failbit, so an earlier value that failed to parse is noticed
    // here.
    if (m_reader.fail())
        throw "BAD_ID_PASSED";
    FindID(id);
}

template <>
void teFileIO::GetData<unsigned int>(const std::string& id, unsigned int& value)
{
    SeekValue(id);
    ReadInteger(m_reader, value);
}

template <>
void teFileIO::GetData<unsigned long>(const std::string& id, unsigned long& value)
{
    SeekValue(id);
    ReadInteger(m_reader, value);
}

template <>
void teFileIO::GetData<int>(const std::string& id, int& value)
{
    SeekValue(id);
    ReadInteger(m_reader, value);
}

// Without boolalpha a stream accepts only 0 and 1 for a bool; a 2 sets failbit and leaves value
// alone.
template <>
void teFileIO::GetData<bool>(const std::string& id, bool& value)
{
    SeekValue(id);
    ReadInteger(m_reader, value);
}

template <>
void teFileIO::GetData<float>(const std::string& id, float& value)
{
    SeekValue(id);
    teReadFloat(m_reader, value);
}

// Characters are taken raw, so blanks at either end belong to the value, and "<ID></ID>" gives an
// empty string, not a failure.
template <>
void teFileIO::GetData<std::string>(const std::string& id, std::string& value)
{
    SeekValue(id);
    // Everything up to the next "<" (consumed), at most teFileIOMaxString characters.
    std::string read;
    for (;;)
    {
        const int c = m_reader.get();
        if (c == std::char_traits<char>::eof())
        {
            if (read.empty())
                return; // the reader is failed: nothing was read
            // get has set failbit at the end of the file. Dropping it accepts the text read so far
            // and lets later searches seek again.
            m_reader.clear(std::ios::eofbit);
            break;
        }
        if (c == '<')
            break;
        // A "<" right after 63 characters has already ended the loop above. Another character
        // makes the value too long, and it is refused, not cut.
        if (read.size() == teFileIOMaxString)
        {
            m_reader.setstate(std::ios::failbit);
            return;
        }
        read.push_back(static_cast<char>(c));
    }
    value = read;
}

// The byte is held as a character, not as digits: "7" in the file gives 55, the code of that
// character.
template <>
void teFileIO::GetData<unsigned char>(const std::string& id, unsigned char& value)
{
    SeekValue(id);
    char read = 0;
    if (m_reader >> read)
        value = static_cast<unsigned char>(read);
}

template <>
void teFileIO::GetData<D3DXVECTOR2>(const std::string& id, D3DXVECTOR2& value)
{
    SeekValue(id);
    teReadVector2(m_reader, value);
}

template <>
void teFileIO::GetData<D3DXVECTOR3>(const std::string& id, D3DXVECTOR3& value)
{
    SeekValue(id);
    teReadVector3(m_reader, value);
}

template <>
void teFileIO::GetData<RECT>(const std::string& id, RECT& value)
{
    SeekValue(id);
    teReadRect(m_reader, value);
}

template <>
void teFileIO::GetData<D3DXVECTOR2[4]>(const std::string& id, D3DXVECTOR2 (&value)[4])
{
    SeekValue(id);
    ReadCorners(m_reader, value);
}

void teFileIO::Create(const char* name)
{
    if (name == nullptr || std::strlen(name) <= 4)
        throw "NO_FILE_NAME";
    {
        // The inner block closes this stream before SetFileName probes the file. Emptying it first
        // makes BeginWrite start with a new root tag.
        std::ofstream empty(WinResolvePath(std::string(name)),
                            std::ios::out | std::ios::trunc | std::ios::binary);
    }
    SetFileName(name);
    // Set before BeginWrite, which would return early if this object had been reading until now.
    m_mode = Mode::Writing;
    BeginWrite();
}

void teFileIO::BeginWrite()
{
    m_writer.clear();
    m_currentGroup.clear();
    m_currentID.clear();
    if (m_mode == Mode::Reading)
    {
        // A reader calls this between its reads (the entity loader does): the file stays shut
        // to writing and only the group is forgotten.
        m_lastTag = kAddEndTagMarker;
        return;
    }
    if (m_writer.is_open())
        m_writer.close();
    m_mode = Mode::Writing;

    const std::string path = ResolvedName();
    std::string content;
    {
        // The content is taken into memory first, because opening the writer with trunc below
        // discards it on disk.
        std::ifstream in(path, std::ios::in | std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t tokenStart = content.find_first_not_of(" \t\n\r\v\f");
    const size_t tokenEnd = content.find_first_of(" \t\n\r\v\f", tokenStart);
    // m_lastTag holds the file's first token just for the root test below; it is empty when the
    // file is empty or blank.
    m_lastTag = tokenStart == std::string::npos ? std::string()
                                                : content.substr(tokenStart, tokenEnd - tokenStart);

    m_writer.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!m_writer.is_open())
        ReportWriteError("the file cannot be opened for writing");
    if (m_lastTag != "<" + m_rootTag + ">")
    {
        WriteRaw("<" + m_rootTag + ">" + kLineEnd);
    }
    else
    {
        // Keep everything in front of the last closing root tag; new lines replace the tag.
        const size_t rootEnd = content.rfind("</" + m_rootTag + ">");
        // Content ending in "\t</A>\r\n</VivoVuruzoSave>\r\n" is cut to end in "\t</A>\r\n", so
        // the next group follows directly. A file without the closing tag is kept whole.
        if (rootEnd != std::string::npos)
            content.erase(rootEnd);
        WriteRaw(content);
        if (!content.empty() && content.back() != '\n')
            WriteRaw(kLineEnd);
    }
    m_writer.flush();
    m_lastTag = kAddEndTagMarker;
}

// Groups cannot nest: a start tag closes the group before it. A refused name changes nothing, so
// value lines that follow still go to the group that was open.
void teFileIO::BeginGroup(const std::string& name)
{
    if (!IsTagName(name))
    {
        ReportWriteError("the group name \"" + name + "\" cannot be read back");
        return;
    }
    if (m_lastTag == kAddEndTagMarker)
        m_lastTag.clear();
    else
        WriteRaw("\t</" + m_currentGroup + ">" + kLineEnd);
    WriteRaw("\t<" + name + ">" + kLineEnd);
    m_currentGroup = name;
}

void teFileIO::EndWrite()
{
    if (!m_writer.is_open())
        return;
    // The name is empty when no group was begun since BeginWrite; the value lines then stand
    // directly under the root.
    if (!m_currentGroup.empty())
        WriteRaw("\t</" + m_currentGroup + ">" + kLineEnd);
    WriteRaw("</" + m_rootTag + ">" + kLineEnd);
    m_writer.close();
    // close writes out what is still buffered, so a full disk may show only now.
    if (m_writer.fail())
        ReportWriteError("the file could not be written completely");
}

// Only the ID is checked here. The text goes out as given, so the string and byte forms of AddData
// test their values before they call this.
void teFileIO::WriteValueLine(const std::string& id, const std::string& text)
{
    if (!IsTagName(id))
    {
        ReportWriteError("the ID \"" + id + "\" cannot be read back");
        return;
    }
    WriteRaw("\t\t<" + id + ">" + text + "</" + id + ">" + kLineEnd);
}

void teFileIO::WriteRaw(const std::string& text)
{
    if (!m_writer.is_open())
    {
        // In read mode the text is dropped without a message, so AddData and BeginGroup leave the
        // file of a reader untouched.
        if (m_mode == Mode::Writing)
            ReportWriteError("the file is not open for writing");
        return;
    }
    m_writer.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (m_writer.fail())
        ReportWriteError("output failed");
}

// Only the last message is compared, so a disk failure that hits a hundred lines prints once,
// while two alternating messages print each time. Nothing resets m_writeFailed; it stays true for
// the life of the object.
void teFileIO::ReportWriteError(const std::string& what)
{
    if (what != m_lastError)
        WindowManager::ConsolePrintA("{f=12;}Error:{end} writing %s: %s", m_fileName.c_str(), what.c_str());
    m_writeFailed = true;
    m_lastError = what;
}

// A null pointer is saved as an empty string. Naming the std::string form sends literals through
// its length and "<" checks.
void teFileIO::AddData(const std::string& id, const char* value)
{
    AddData<std::string>(id, value ? std::string(value) : std::string());
}

template <>
void teFileIO::AddData<unsigned int>(const std::string& id, const unsigned int& value)
{
    WriteValueLine(id, FormatUnsigned(value));
}

template <>
void teFileIO::AddData<unsigned long>(const std::string& id, const unsigned long& value)
{
    WriteValueLine(id, FormatUnsigned(value));
}

template <>
void teFileIO::AddData<int>(const std::string& id, const int& value)
{
    WriteValueLine(id, FormatInteger(value));
}

template <>
void teFileIO::AddData<bool>(const std::string& id, const bool& value)
{
    WriteValueLine(id, value ? "1" : "0");
}

// Six significant digits are kept, so 0.1234567 is saved as "0.123457" and comes back as that
// value.
template <>
void teFileIO::AddData<float>(const std::string& id, const float& value)
{
    WriteValueLine(id, teFormatFloat(value));
}

template <>
void teFileIO::AddData<std::string>(const std::string& id, const std::string& value)
{
    // The reader takes a string up to the next "<": a value holding one, or longer than the
    // reader takes, would come back cut and break the lines after it.
    if (value.find('<') != std::string::npos)
    {
        ReportWriteError("the value of \"" + id + "\" holds \"<\" and is not saved");
        return;
    }
    if (value.size() > teFileIOMaxString)
    {
        ReportWriteError("the value of \"" + id + "\" is longer than " +
                         std::to_string(teFileIOMaxString) + " characters and is not saved");
        return;
    }
    WriteValueLine(id, value);
}

template <>
void teFileIO::AddData<unsigned char>(const std::string& id, const unsigned char& value)
{
    // The byte goes out as itself; the reader skips blanks, so a blank byte would not come back.
    if (IsBlank(value))
    {
        ReportWriteError("the byte value of \"" + id + "\" is a blank and is not saved");
        return;
    }
    WriteValueLine(id, std::string(1, static_cast<char>(value)));
}

// The text is finished in a local stream first, so a refused ID leaves no partial line in the
// file.
template <>
void teFileIO::AddData<D3DXVECTOR2>(const std::string& id, const D3DXVECTOR2& value)
{
    std::ostringstream text;
    teWriteVector2(text, value);
    WriteValueLine(id, text.str());
}

template <>
void teFileIO::AddData<D3DXVECTOR3>(const std::string& id, const D3DXVECTOR3& value)
{
    std::ostringstream text;
    teWriteVector3(text, value);
    WriteValueLine(id, text.str());
}

template <>
void teFileIO::AddData<RECT>(const std::string& id, const RECT& value)
{
    std::ostringstream text;
    teWriteRect(text, value);
    WriteValueLine(id, text.str());
}

// Corner 2 goes out before corner 1, and ReadCorners stores each pair at its own index, so the
// array comes back unchanged in order.
template <>
void teFileIO::AddData<D3DXVECTOR2[4]>(const std::string& id, const D3DXVECTOR2 (&value)[4])
{
    std::ostringstream text;
    WriteCorners(text, value);
    WriteValueLine(id, text.str());
}
