// The level save file: the text the level editor writes its placed objects to and the playing
// levels build their objects from. An empty file is a level without placed objects; otherwise
// the first line is "LEDSAVE" and each further line is one record:
//
//   <Pos%f,%f,%f,Scale%f,%f,%f,Rot%f,%f,%f,RECT%d,%d,%d,%d,ExtraOne%f,%f,%f,ExtraTwo%f,%f,%f,
//    Val%f,TypeToPlace%d,Type%d,ID%u,rePlace%d>        (the record part, on one line)
//   the object's own text (most objects write none; a directive trigger its path points)
//   <CT16><Size%d,%f,%f,%f...>                          (only for an object with a path component)
//   <Lines%d,%f,%f,%f...>                               (the record's path-point markers)
//
// The RECT integers are written and read in the order fourth, first, third, second. Numbers are
// C-locale "%f" (six decimals). Lines end in LF when written; CR LF lines read alike.
//
// The reader here is the file's syntax only: each record goes to a sink that builds the object and
// reads the object's own text. A line that does not hold a whole record (unknown kind, a value
// that is not a finite number, a truncated record, a marker count larger than the points that
// follow) is skipped with a console warning naming its line, and the rest of the file loads; the
// tail of a line whose object could not be built is skipped with it. Past teLevelMaxWarnings
// skipped lines the rest are only counted, and told as one line at the end.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "Editor/LevelRecord.h"
#include "Platform/D3DX9/Math.h"

/// Most path-point markers one record line may ask for (each becomes two entities).
constexpr int teLevelMaxMarkers = 4096;
/// Longest record line read, in bytes (a path of the most points a path may hold fits).
constexpr size_t teLevelMaxLineBytes = 4u << 20;
/// Most records one file may place.
constexpr int teLevelMaxRecords = 65536;
/// Skipped lines of one file that are each warned about; the rest are told as one count.
constexpr int teLevelMaxWarnings = 100;

/// The record part of a record, without line end.
std::string teFormatRecordPart(const teLevelRecord& record);
/// The marker part "<Lines%d" + ",%f,%f,%f" per point + ">".
std::string teFormatMarkerPart(const std::vector<D3DXVECTOR3>& points);

/// Parses a record part at the start of text into out (the saved fields; EntityId and Markers are
/// left alone). Returns the characters it took, or 0 with the reason in error.
size_t teParseRecordPart(const std::string& text, teLevelRecord& out, std::string& error);
/// Parses a marker part that must fill text exactly (trailing blanks allowed). False with the
/// reason in error.
bool teParseMarkerPart(const std::string& text, std::vector<D3DXVECTOR3>& points, std::string& error);

/// What the reader hands each record to.
class teLevelFileSink
{
public:
    virtual ~teLevelFileSink() = default;
    /// Builds the object of the record's values; true when it was built and listed.
    virtual bool PlaceRecord(const teLevelRecord& values) = 0;
    /// Only after PlaceRecord answered true: the object (and its path component) read their own
    /// text from the stream, which holds the line between the record part and the marker part.
    virtual void ReadObjectText(FILE* stream) = 0;
    /// Only after PlaceRecord answered true: the record's marker points, in order (maybe none).
    virtual void SetMarkers(const std::vector<D3DXVECTOR3>& points) = 0;
};

struct teLevelFileReport
{
    int lines = 0;   ///< record lines seen (header and blank lines not counted)
    int placed = 0;  ///< records built
    int skipped = 0; ///< malformed lines and records whose object could not be built
};

/// Reads the file from its current position to its end. name is used in the warnings only.
teLevelFileReport teReadLevelSaveFile(FILE* file, teLevelFileSink& sink, const std::wstring& name);
