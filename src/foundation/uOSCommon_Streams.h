#pragma once
// Binary stream primitives and file helpers.
//
// Every binary format of the program is written and read with these routines. All multi-byte
// values are little-endian with no alignment or padding:
//   u8 i8 u16 i16 u24 u32 i32 u64, f32 (IEEE single), f64 (IEEE double; also date-times as
//   days since 1899-12-30), str16 (u16 byte count, then that many UTF-8 bytes, no terminator),
//   fixed UTF-8 fields (zero-filled after the text), zlib blocks whose length the caller stores,
//   and u32 size fields written as 0 and patched once their content is written.
//
// Readers never raise on a short stream: the Boolean readers return True only when all their
// bytes were delivered (the variable is undefined otherwise), the count readers return how many
// bytes were delivered. Writers return the number of bytes the stream accepted.
//
// File helpers take full paths with "/" as delimiter; a folder argument gets a trailing "/"
// when it lacks one.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <cstdint>

class QIODevice;

// ---- Readers -------------------------------------------------------------------------------

[[nodiscard]] bool StreamReadByte(QIODevice& aStream, uint8_t& aValue);
[[nodiscard]] bool StreamReadByteToInt(QIODevice& aStream, int32_t& aValue);  // u8, zero-extended
[[nodiscard]] bool StreamReadShortInt(QIODevice& aStream, int8_t& aValue);
[[nodiscard]] bool StreamReadShortIntToInt(QIODevice& aStream, int32_t& aValue);  // i8, sign-extended
[[nodiscard]] bool StreamReadWord(QIODevice& aStream, uint16_t& aValue);
[[nodiscard]] bool StreamReadWordToInt(QIODevice& aStream, int32_t& aValue);  // u16, zero-extended
[[nodiscard]] bool StreamReadSmallInt(QIODevice& aStream, int16_t& aValue);
[[nodiscard]] bool StreamReadSmallIntToInt(QIODevice& aStream, int32_t& aValue);  // i16, sign-extended
[[nodiscard]] bool StreamReadUInt24ToInt(QIODevice& aStream, int32_t& aValue);    // u24, bits 24-31 zero
[[nodiscard]] bool StreamReadCardinal(QIODevice& aStream, uint32_t& aValue);
[[nodiscard]] bool StreamReadInteger(QIODevice& aStream, int32_t& aValue);
[[nodiscard]] bool StreamReadSingle(QIODevice& aStream, float& aValue);
[[nodiscard]] bool StreamReadUInt64(QIODevice& aStream, uint64_t& aValue);
[[nodiscard]] bool StreamReadDouble(QIODevice& aStream, double& aValue);
// Two u32; the second is read only when the first was, and is set to 0 otherwise.
[[nodiscard]] bool StreamReadCardinalPair(QIODevice& aStream, uint32_t& aValue1, uint32_t& aValue2);

// Return the number of bytes delivered (0 to 1, 2 or 4); bytes not delivered count as 0 in
// the variable.
int StreamReadByteCount(QIODevice& aStream, uint8_t& aValue);
int StreamReadWordCount(QIODevice& aStream, uint16_t& aValue);
int StreamReadCardinalCount(QIODevice& aStream, uint32_t& aValue);

// ---- Writers (each returns the number of bytes the stream accepted) ------------------------

int StreamWriteByte(QIODevice& aStream, uint8_t aValue);
int StreamWriteShortInt(QIODevice& aStream, int8_t aValue);
int StreamWriteWord(QIODevice& aStream, uint16_t aValue);
int StreamWriteSmallInt(QIODevice& aStream, int16_t aValue);
int StreamWriteUInt24(QIODevice& aStream, int32_t aValue);  // the low 24 bits
int StreamWriteCardinal(QIODevice& aStream, uint32_t aValue);
int StreamWriteInteger(QIODevice& aStream, int32_t aValue);
int StreamWriteUInt64(QIODevice& aStream, uint64_t aValue);
int StreamWriteSingle(QIODevice& aStream, float aValue);
int StreamWriteDouble(QIODevice& aStream, double aValue);

// Reads up to aCount bytes, in pieces, never reserving more memory than the stream really
// delivers (a random-access stream is asked for at most what is left in it).
QByteArray StreamReadUpTo(QIODevice& aStream, int64_t aCount);

// ---- Strings -------------------------------------------------------------------------------

// Longest text a str16 holds, in UTF-8 bytes.
inline constexpr int cStr16MaxBytes = 65535;

// Writes aText as str16 and returns 2 plus the number of text bytes written. A text whose
// UTF-8 form is longer than 65535 bytes is cut at the last whole character that fits, with an
// internal warning, so the count never wraps.
int StreamWriteString(QIODevice& aStream, const QString& aText);
// Reads a str16: True when the count and all its bytes were read (count 0: empty text, True).
// On False the text is empty.
[[nodiscard]] bool StreamReadString(QIODevice& aStream, QString& aText);
// The same read, returning the bytes consumed: 0 when the count could not be read, otherwise
// 2 plus the number of text bytes delivered. The text is decoded from a buffer of count bytes
// in which the bytes the stream did not deliver are zero.
int StreamReadStringCount(QIODevice& aStream, QString& aText);

// A fixed UTF-8 field has aHighIndex + 1 bytes. The text is the UTF-8 decoding of the bytes
// before the first zero byte, or of the whole field when it has none.
QString FixedUtf8ToString(const uint8_t* aField, int aHighIndex);
// Stores aText in a field of aHighIndex + 1 bytes: trailing characters are dropped until the
// UTF-8 form fits, the bytes are copied to the start of the field and the rest is zeroed.
// Returns the number of text bytes stored (the field size when the text fills it, then without
// a zero byte).
int StringToFixedUtf8(const QString& aText, uint8_t* aField, int aHighIndex);

// ---- Compressed blocks ---------------------------------------------------------------------

// Compresses the whole content of aSource (from its first byte, whatever its position) with
// zlib at level 9 and writes the compressed bytes to aDest at its current position. Returns
// their number (the bytes aDest accepted), which the caller stores in its own format.
int64_t StreamWriteCompressed(QIODevice& aSource, QIODevice& aDest);
// Reads exactly aCount bytes; when all were delivered, inflates them completely and writes the
// result to aDest at its current position. True when all aCount bytes were read (False, with
// nothing written, otherwise). Data that is no valid zlib stream, or that would inflate to more
// than aOutputLimit bytes (aOutputLimit < 0: below cAESContainerPlainLimit, the container's own
// limit), raises eZlibError (foundation/uAES.h).
[[nodiscard]] bool StreamReadCompressed(QIODevice& aSource, QIODevice& aDest, int64_t aCount,
                                        int64_t aOutputLimit = -1);

// ---- Patched sizes -------------------------------------------------------------------------

// Stores the current position in aPosition and writes a u32 0.
void StreamReserveCardinal(QIODevice& aStream, int64_t& aPosition);
// Writes aValue as u32 at aPosition and returns to the current position. True when both moves
// reached their positions and all four bytes were written; nothing is written when the first
// move fails.
bool StreamPatchCardinal(QIODevice& aStream, int64_t aPosition, uint32_t aValue);

// ---- Date-time encodings -------------------------------------------------------------------

// A date-time span in tenths of a second, rounded: trunc(days * 864000 + 0.5), kept within u32.
uint32_t DateTimeToDeciseconds(double aSpan);
// A date-time as 32.32 fixed point: trunc(days * 2^32), kept within the signed 64-bit range.
int64_t DateTimeToFixed32(double aDateTime);

// ---- Numbers in stored texts ---------------------------------------------------------------

// General format with up to 15 significant digits and "." as decimal separator: fixed notation
// unless the value needs more than 15 integer digits or is below 0.00001 ("1E20", "1.5E-7").
QString FloatToStrDot(double aValue);
// Parses with "." as decimal separator and, when that fails, with "," as decimal separator
// (a text holding both never parses). True when either succeeded.
bool TryStrToFloatAnySep(const QString& aText, double& aValue);

// ---- File helpers --------------------------------------------------------------------------

// Attributes for OSListFileNames: plain files always match; these let further entries match.
inline constexpr uint32_t faHidden = 0x02;     // names beginning with "."
inline constexpr uint32_t faSysFile = 0x04;    // devices, sockets, pipes
inline constexpr uint32_t faDirectory = 0x10;  // folders (never "." and "..")
inline constexpr uint32_t faAnyFile = 0x1FF;

// Appends the full path of every file of aFolder whose name matches aMask (wildcards * and ?,
// letter case ignored; "*.*" is "*"); when aRecursive, does the same in every sub-folder to any
// depth, each folder's own files first (folders reached through symbolic links are not
// entered). True when aList is not empty afterwards.
bool OSFindFiles(const QString& aFolder, const QString& aMask, QStringList& aList, bool aRecursive);
// Clears aList and fills it with the names (without folder, and without the part from the last
// "." on unless aKeepExtensions) of the entries matching the mask path ("folder/mask") and
// aAttributes, sorted by ordinal comparison of their UTF-16 code units. True when any.
bool OSListFileNames(const QString& aMaskPath, QStringList& aList, bool aKeepExtensions, uint32_t aAttributes);
bool OSDeleteFile(const QString& aPath);
// Deletes every file OSFindFiles finds, going on after a failure; True when every one was
// deleted (also when none matched). Errors are reported under "OSDeleteFiles".
bool OSDeleteFiles(const QString& aFolder, const QString& aMask, bool aRecursive);
// Copies every file OSFindFiles finds to the same relative path under aDestFolder, creating
// sub-folders and replacing existing files; stops at the first failure. True when all were
// copied (also when none matched). Errors are reported under "OSCopyFiles".
bool OSCopyFiles(const QString& aSourceFolder, const QString& aDestFolder, const QString& aMask, bool aRecursive);
// OSCopyFiles, then, when every copy succeeded, deletes the source files.
bool OSMoveFiles(const QString& aSourceFolder, const QString& aDestFolder, const QString& aMask, bool aRecursive);
// Copies one file, replacing an existing destination unless aFailIfExists. The destination is
// written to a temporary file in its folder and renamed into place. Failures are reported.
bool OSCopyFile(const QString& aSource, const QString& aDest, bool aFailIfExists);
// The name beside aFileName where a damaged file is kept: "<file>.damaged", else the first of
// "<file>.damaged2", "<file>.damaged3", ... that does not exist yet.
QString OSDamagedFileName(const QString& aFileName);
// True when the path has a file-name part and names an existing file (links followed).
bool OSFileExists(const QString& aPath);
// The file's size in bytes, -1 when it cannot be read.
int64_t OSFileSize(const QString& aPath);
// Creates an empty data file (an existing one is replaced) through the shared-file layer.
bool OSCreateEmptyFile(const QString& aPath);
// True when the folder exists or could be created with all missing parents.
bool OSForceDirectories(const QString& aFolder);
// Removes the characters : * / | \ < > ? and the double quote, then one trailing "."; cuts the
// text to aMaxLength characters when aMaxLength > 0 (-1: no limit); trims spaces and control
// characters from both ends. A result made of dots only (".", "..") is returned empty.
QString OSMakeValidFileName(const QString& aText, int aMaxLength = -1);
// Keeps the path up to its last "/" and makes the rest a valid file name without limit.
QString OSMakeValidFilePath(const QString& aPath);
// The part of aUrl after its last "/" (the whole text when it has none).
QString ExtractUrlFileName(const QString& aUrl);
// Cuts aName before its last "."; nothing happens when it has none or the only one is first.
void RemoveFileExtInPlace(QString& aName);
// Splits aText at aDelimiter (strict: spaces do not separate; empty pieces are kept; a piece
// enclosed in double quotes may contain the delimiter, two double quotes inside stand for one).
// An empty text gives no pieces. The list is cleared first and returned.
QStringList& OSSplitString(const QString& aText, QChar aDelimiter, QStringList& aList);
QStringList OSSplitString(const QString& aText, QChar aDelimiter);
// 0 for an empty text, otherwise the number of CR LF pairs plus one.
int OSLineCount(const QString& aText);
