#pragma once
// Named assets: pictures, SVG documents and small texts that the program reads by asset id
// ("AID_Guitar_Frame", "AID_FactoryPresetsXML"). A container is an owned list of assets read from
// and written to a record stream; the program's own container, gAssetContainer, is loaded at
// start-up from the bundle "Resources.dat" in the program folder, and courses keep their own
// assets in a derived container.
//
// Asset record (little-endian; records follow each other to the end of the stream, with no
// header, count or terminator):
//   name   str16 (u16 byte count, UTF-8), stored upper-cased (ASCII letters)
//   flags  u8, bit n = flag of ordinal n (tAssetFlagSet)
//   type   u8, tAssetDataType ordinal
//   size   u32, the number of data bytes that follow (0: an asset without data)
//   data   size bytes; with afZip a zlib stream whose inflation gives the asset's bytes
//
// Readers check every length against the bytes left before they allocate, and an asset inflates
// to at most cAssetMaxDataBytes. Main thread only.

#include "foundation/uEnum.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

enum class tAssetFlag : uint8_t { afWin, afMac, afIOS, afAndroid, afGeneric, afPreload, afZip };
KV_ENUM_LAST(tAssetFlag, afZip)
using tAssetFlagSet = tSet<tAssetFlag>;

enum class tAssetDataType : uint8_t { atNotSet, atGeneric, atPNG, atJPG, atSVG, atXML, atTXT };
KV_ENUM_LAST(tAssetDataType, atTXT)

// The flag letters in flag order.
inline constexpr char cAssetFlagLetters[] = "WMIA*PZ";
// The largest asset a record may hold (inflated or not).
inline constexpr int64_t cAssetMaxDataBytes = int64_t(64) << 20;
// The largest list file LoadFromProjectCSV reads.
inline constexpr int64_t cAssetListMaxBytes = int64_t(4) << 20;

QChar AssetFlagLetter(tAssetFlag aFlag);
// "Windows", "MacOS", "iOS", "Android", "Generic", "Preload", "Zip".
QString AssetFlagName(tAssetFlag aFlag);
// "NotSet", "Generic", "PNG", "JPG", "SVG", "XML", "TXT"; "?" for a code outside the range.
QString AssetDataTypeName(tAssetDataType aType);

// The 8-bit code page the string assets are stored in: code page 1252 on every machine (the
// unassigned bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D stand for the control characters of the same
// number). Encoding replaces characters outside the code page by "?".
QString DecodeCodePage1252(const QByteArray& aBytes);
QByteArray EncodeCodePage1252(const QString& aText);

class tAssetData
{
public:
  // Copies the data of aSourceStream (none when it is nullptr): the whole stream from its start
  // when aByteCount < 1, else aByteCount bytes (at most what is there) from its position.
  tAssetData(const QString& aName, tAssetDataType aDataType, tAssetFlagSet aFlags, QIODevice* aSourceStream,
             int64_t aByteCount);
  // An asset holding aData.
  tAssetData(const QString& aName, tAssetDataType aDataType, tAssetFlagSet aFlags, const QByteArray& aData);
  // A text asset (atTXT) holding aSourceString and no bytes.
  tAssetData(const QString& aName, tAssetFlagSet aFlags, const QString& aSourceString);
  tAssetData(const tAssetData&) = delete;
  tAssetData& operator=(const tAssetData&) = delete;

  const QString& Name() const { return fName; }
  tAssetDataType DataType() const { return fDataType; }
  tAssetFlagSet Flags() const { return fFlags; }
  // The asset's bytes, uncompressed; nullptr for an asset without data or made from a string.
  const QByteArray* Stream() const { return fStream.get(); }

  bool FlagSet(tAssetFlag aFlag) const { return fFlags.Contains(aFlag); }
  bool IsBitmap() const;
  bool IsSvgPath() const;
  bool IsString() const;

  // The decoded picture, made once (a picture that does not decode gives a null image). A
  // non-bitmap asset raises the assertion "tAssetData.AsBitmap: not a bitmap: DataType:<type>".
  const QImage& AsBitmap();
  // The text, decoded from the bytes with code page 1252 once; raises for a non-string asset.
  const QString& AsString();
  // AsString of an SVG asset; raises for another type.
  const QString& AsSvgPath();

  // Writes one record; returns the bytes written. A string-made asset is written as its code
  // page 1252 bytes.
  int64_t SaveToStream(QIODevice& aStream) const;
  // "Name:<id> DataType:<type> Flags:<letters> - <flag names> IsBitmap:<0|1> ", padded.
  QString PrintAssetStr() const;

  static QString UpperCaseId(const QString& aId);

private:
  QString fName;
  tAssetDataType fDataType = tAssetDataType::atNotSet;
  tAssetFlagSet fFlags;
  std::unique_ptr<QByteArray> fStream;
  std::unique_ptr<QImage> fBitmap;
  QString fString;
  bool fStringKnown = false;
};

class tAssetContainer
{
public:
  tAssetContainer();
  virtual ~tAssetContainer();
  tAssetContainer(const tAssetContainer&) = delete;
  tAssetContainer& operator=(const tAssetContainer&) = delete;

  // The list.
  int Count() const { return int(fItems.size()); }
  tAssetData* Items(int aIndex) const { return fItems[size_t(aIndex)].get(); }
  void Add(std::unique_ptr<tAssetData> aAsset) { fItems.push_back(std::move(aAsset)); }
  void Clear() { fItems.clear(); }

  // True when the asset carries the flag of this platform. The desktop build counts as the
  // platform of afWin.
  virtual bool IsAssetForPlatform(const tAssetData& aAsset) const;

  bool FileLoadFailed() const { return fFileLoadFailed; }

  // Loads "Resources.dat" of the program folder.
  bool LoadFromProgramBundle();
  bool LoadFromFile(const QString& aBinFilename);
  // Appends the file's assets; True when the file existed. A damaged file is reported under
  // "tAssetContainer.LoadFromFile" and the assets read before the damage stay.
  bool LoadFromFile(const QString& aBinFilename, tAssetFlag aPlatform, QString& aOutputString);
  // Reads records from the position to the end; lists the assets for aPlatform (all for
  // afGeneric) in aOutputString. Returns the bytes read (name, flags, type and size fields plus
  // the uncompressed data sizes). Throws eReadError for a record that ends early.
  int64_t LoadFromStream(QIODevice& aStream, tAssetFlag aPlatform, QString& aOutputString);
  // Reads one record and appends its asset; 0 at the end of the stream (or at aEndOffset when it
  // is not negative). A record that crosses the end throws eReadError. A zipped record that does
  // not inflate (or would exceed cAssetMaxDataBytes) gives an asset without data and an internal
  // warning. Returns the bytes counted as in LoadFromStream.
  int64_t ReadAsset(QIODevice& aStream, int64_t aEndOffset = -1);

  int64_t SaveToStream(QIODevice& aStream) const;
  // Both write through a temporary file that replaces the old one; False when it failed.
  bool SaveToFile(const QString& aBinFilename) const;
  bool SaveToFile(const QString& aBinFilename, tAssetFlag aPlatform, QString& aOutputString) const;

  // Build-time assembly from <aProjectRoot>/Bin/AllOS/Assets/AssetsFilelist.txt.
  bool LoadFromProjectCSV(const QString& aProjectRoot);
  bool LoadFromProjectCSV(const QString& aProjectRoot, QString& aOutputString);

  // The first asset of that id (letter case ignored), or nullptr. An asset not meant for this
  // platform raises "tAssetContainer.GetAsset: Not for this platform: <id>".
  tAssetData* GetAsset(const QString& aDataID) const;
  // The picture, or the placeholder (20 x 20 magenta with a cyan "!"); never empty.
  const QImage& GetBitmap(const QString& aDataID);
  bool GetString(const QString& aDataID, QString& aString) const;
  QString GetString(const QString& aDataID) const;
  // The SVG text, or the placeholder document (512 x 512); never empty.
  QString GetSvgPath(const QString& aDataID) const;
  bool RemoveAsset(const QString& aDataID);

  static bool FlagCharToFlag(QChar aChar, tAssetFlag& aFlag);
  static tAssetFlagSet FlagStrToFlags(const QString& aText);
  static tAssetDataType ExtensionToType(const QString& aFilename);
  static QString PlaceholderSvg();

private:
  bool IsFor(const tAssetData& aAsset, tAssetFlag aPlatform) const;

  std::vector<std::unique_ptr<tAssetData>> fItems;
  std::unique_ptr<QImage> fNotFoundBitmap;
  bool fFileLoadFailed = false;
};

// The program's assets; created and loaded at start-up, freed at shutdown.
extern std::unique_ptr<tAssetContainer> gAssetContainer;
