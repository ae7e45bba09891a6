// The engine's tagged text file: the common format of saved entity state, entity description
// files, maps, GUI layouts and the saves of several render entities.
//
//   <VivoVuruzoSave>
//   	<Group>
//   		<ID>value</ID>
//   	</Group>
//   </VivoVuruzoSave>
//
// Every line ends in CR LF, as the files were always written; every read accepts LF as well.
// Groups are flat and may repeat; IDs may repeat (a search finds the first). Value lines may also
// stand at root level, between a group end and the next group start.
//
// One teFileIO does one write (Create, BeginGroup/AddData..., EndWrite) or one read (Open,
// FindGroup/GetData..., Close). Errors are thrown as a `const char*` naming the failure
// ("NO_FILE_NAME", "FILE_NOT_FOUND", "FILE_NOT_READABLE", "BAD_FILE", "BLANK_ID_PASSED",
// "BAD_ID_PASSED"); loaders catch them. Values that the reader could not give back (a string holding "<" or longer than
// teFileIOMaxString, a blank byte) are refused on write: the line is left out, the console says
// why and WriteFailed() answers true. A read never opens the file for writing.
//
// Paths are engine paths ("Resources\Levels\a.xml"), resolved through WinResolvePath.
#pragma once

#include <fstream>
#include <iosfwd>
#include <sstream>
#include <string>
#include <type_traits>

#include "Platform/D3DX9/Math.h"
#include "Platform/Win32/Types.h"

/// Longest string value, in characters, that GetData reads back (and AddData writes).
constexpr size_t teFileIOMaxString = 63;

/// "0.5", "100", "1e+006": a float as the files hold it (six significant digits, the shorter of
/// fixed and scientific notation, a three-digit exponent).
std::string teFormatFloat(float value);
/// Float extraction that accepts both "1e+006" and "1e+06", and "inf"/"nan". On failure the
/// stream's failbit is set and value is unchanged.
std::istream& teReadFloat(std::istream& in, float& value);

/// "(x, y)". Returns the stream.
std::ostream& teWriteVector2(std::ostream& out, const D3DXVECTOR2& value);
/// Skips one character, reads x, skips one character, reads y; the closing parenthesis is left
/// unread. value is unchanged when the read fails.
std::istream& teReadVector2(std::istream& in, D3DXVECTOR2& value);
/// "(x, y, z)".
std::ostream& teWriteVector3(std::ostream& out, const D3DXVECTOR3& value);
/// Skips one character before each of x, y, z.
std::istream& teReadVector3(std::istream& in, D3DXVECTOR3& value);
/// "(bottom, left, right, top)".
std::ostream& teWriteRect(std::ostream& out, const RECT& value);
/// Skips one character before each of four integers, stored in bottom, left, right, top.
std::istream& teReadRect(std::istream& in, RECT& value);

class teFileIO
{
public:
    teFileIO();
    /// Closes both streams.
    ~teFileIO();

    teFileIO(const teFileIO&) = delete;
    teFileIO& operator=(const teFileIO&) = delete;

    /// Remembers the name after checking that the file can be read. Throws "NO_FILE_NAME" for a
    /// null name or one of 4 characters or fewer, "FILE_NOT_FOUND" when it cannot be opened,
    /// "FILE_NOT_READABLE" when it is not a regular file (a device, FIFO, folder) or over 64 MB.
    void SetFileName(const char* name);
    /// SetFileName, then Rewind: a read starts here.
    void Open(const char* name);
    /// Clears the reader's error state, forgets the current group and ID and moves the reader to
    /// the group position (opening it when closed).
    void Rewind();
    /// Moves the reader to the start, forgets the group position and closes the reader.
    void Close();

    /// Positions the read on the group. From the start of the file: throws "BAD_FILE" when the
    /// file does not begin with the root tag; other groups are skipped; true when found. From
    /// anywhere else the search first reads past the end tag of the requested group, so a second
    /// FindGroup normally answers false and rewinds: the following GetData calls then search the
    /// file from its start. The loaders rely on that.
    bool FindGroup(const std::string& name);
    /// Positions the reader just after the ID's start tag in the current group. Throws
    /// "BLANK_ID_PASSED" for an empty ID and "BAD_ID_PASSED" when the group's end tag or the end
    /// of the file comes first.
    void FindID(const std::string& id);
    /// Reads one value: back to the group position, FindID, then the value's extraction. A value
    /// that does not parse leaves value unchanged, and every later GetData throws "BAD_ID_PASSED"
    /// until the next Rewind or Open. Supported: unsigned int, unsigned long, int, bool, float,
    /// std::string, unsigned char, D3DXVECTOR2, D3DXVECTOR3, RECT, D3DXVECTOR2[4].
    template <typename T>
    void GetData(const std::string& id, T& value);

    /// Creates or empties the file, SetFileName, BeginWrite: a write starts here.
    void Create(const char* name);
    /// Opens the file to append groups: a file that does not begin with the root tag is emptied
    /// and gets the root line; otherwise new lines replace the file's closing root tag. After
    /// Open or Rewind (a read) nothing is opened: the current group and ID are only cleared, so
    /// later searches run to the end of the file.
    void BeginWrite();
    /// Ends the open group, if any, and starts a new one.
    void BeginGroup(const std::string& name);
    /// One value line, "\t\t<ID>value</ID>", in the open group or at root level. See GetData for
    /// the types; any other type is written through its operator<< (a component's summary).
    template <typename T>
    void AddData(const std::string& id, const T& value);
    void AddData(const std::string& id, const char* value);
    /// Ends the open group and the root, and closes the writer. With no writer open (a read) it
    /// writes nothing.
    void EndWrite();

    /// True once a value was refused or an output operation failed during this object's writes.
    bool WriteFailed() const { return m_writeFailed; }

    const std::string& GetFileName() const { return m_fileName; }
    const std::string& GetCurrentGroup() const { return m_currentGroup; }

private:
    enum class Mode
    {
        None,
        Reading,
        Writing,
    };

    /// Back to the group position and FindID: the common start of every GetData.
    void SeekValue(const std::string& id);
    /// Writes "\t\t<ID>text</ID>" CR LF.
    void WriteValueLine(const std::string& id, const std::string& text);
    /// Writes raw text when the writer is open; notes failures.
    void WriteRaw(const std::string& text);
    /// Prints the refusal or failure (a repeat of the last one only once) and remembers it.
    void ReportWriteError(const std::string& what);
    /// Reads the next blank-separated token; false at the end of the file.
    bool ReadToken(std::string& token);
    /// The reader's position, or the file's end when the reader has run out.
    std::streampos ReaderPosition();
    std::string ResolvedName() const;

    std::string m_rootTag = "VivoVuruzoSave";
    std::string m_fileName = "BAD_NAME";
    std::fstream m_writer;  ///< open only while writing
    std::ifstream m_reader;
    std::string m_lastTag;
    std::string m_currentGroup = "ALL";
    std::string m_currentID = "ALL";
    std::streampos m_groupPosition = 0;
    Mode m_mode = Mode::None;
    bool m_writeFailed = false;
    std::string m_lastError;
};

template <typename T>
void teFileIO::AddData(const std::string& id, const T& value)
{
    static_assert(!std::is_arithmetic<T>::value,
                  "teFileIO writes only the number types it can read back (cast the value)");
    std::ostringstream text;
    text << value;
    WriteValueLine(id, text.str());
}

template <> void teFileIO::AddData<unsigned int>(const std::string& id, const unsigned int& value);
template <> void teFileIO::AddData<unsigned long>(const std::string& id, const unsigned long& value);
template <> void teFileIO::AddData<int>(const std::string& id, const int& value);
template <> void teFileIO::AddData<bool>(const std::string& id, const bool& value);
template <> void teFileIO::AddData<float>(const std::string& id, const float& value);
template <> void teFileIO::AddData<std::string>(const std::string& id, const std::string& value);
template <> void teFileIO::AddData<unsigned char>(const std::string& id, const unsigned char& value);
template <> void teFileIO::AddData<D3DXVECTOR2>(const std::string& id, const D3DXVECTOR2& value);
template <> void teFileIO::AddData<D3DXVECTOR3>(const std::string& id, const D3DXVECTOR3& value);
template <> void teFileIO::AddData<RECT>(const std::string& id, const RECT& value);
template <> void teFileIO::AddData<D3DXVECTOR2[4]>(const std::string& id, const D3DXVECTOR2 (&value)[4]);

template <> void teFileIO::GetData<unsigned int>(const std::string& id, unsigned int& value);
template <> void teFileIO::GetData<unsigned long>(const std::string& id, unsigned long& value);
template <> void teFileIO::GetData<int>(const std::string& id, int& value);
template <> void teFileIO::GetData<bool>(const std::string& id, bool& value);
template <> void teFileIO::GetData<float>(const std::string& id, float& value);
template <> void teFileIO::GetData<std::string>(const std::string& id, std::string& value);
template <> void teFileIO::GetData<unsigned char>(const std::string& id, unsigned char& value);
template <> void teFileIO::GetData<D3DXVECTOR2>(const std::string& id, D3DXVECTOR2& value);
template <> void teFileIO::GetData<D3DXVECTOR3>(const std::string& id, D3DXVECTOR3& value);
template <> void teFileIO::GetData<RECT>(const std::string& id, RECT& value);
template <> void teFileIO::GetData<D3DXVECTOR2[4]>(const std::string& id, D3DXVECTOR2 (&value)[4]);
