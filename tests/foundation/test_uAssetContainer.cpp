// The asset container: records against bytes written by hand from the record layout, lookups,
// loading damaged and hostile files, the build-time list, and the placeholders.
#include "foundation/uAssetContainer.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "support/kvReports.h"
#include "support/kvStreamBytes.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using enum tAssetFlag;
using enum tAssetDataType;

// "AID_A", flags W and *, PNG, three bytes "abc".
const char* const cRecordA = "05 00 41 49 44 5F 41  11  02  03 00 00 00  61 62 63";
// "AID_Z", flags W and Z, TXT, the zlib stream (level 9) of "abc".
const char* const cRecordZ = "05 00 41 49 44 5F 5A  41  06  0B 00 00 00  78 DA 4B 4C 4A 06 00 02 4D 01 27";
// "AID_E", flag W, XML, no data.
const char* const cRecordE = "05 00 41 49 44 5F 45  01  05  00 00 00 00";

// The report is thrown away. The result is what LoadFromStream returns, which the tests compare
// with header bytes plus the data size after inflation.
int64_t Load(tAssetContainer& aContainer, const QByteArray& aBytes)
{
  tReader reader(aBytes);
  QString report;
  return aContainer.LoadFromStream(reader.Buffer, afGeneric, report);
}

// SaveToStream's returned count must equal the bytes that really reached the buffer.
QByteArray Saved(const tAssetContainer& aContainer)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  const int64_t written = aContainer.SaveToStream(buffer);
  EXPECT_EQ(written, buffer.data().size());
  return buffer.data();
}

// Only eAssertionFailed is caught, and its message is returned. A call that throws nothing gives
// an empty string, and other exceptions pass through to the test.
QString AssertionText(const std::function<void()>& aCall)
{
  try {
    aCall();
  } catch (const eAssertionFailed& e) {
    return QString::fromUtf8(e.what());
  }
  return QString();
}

QByteArray Deflated(const QByteArray& aPlain)
{
  // compressBound gives the largest size zlib may need. compress2 at level 9 then stores the real
  // size, and the array is cut to it. compress2's return code is not checked.
  uLongf size = compressBound(uLong(aPlain.size()));
  QByteArray out(qsizetype(size), '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(aPlain.constData()),
            uLong(aPlain.size()), 9);
  out.resize(qsizetype(size));
  return out;
}

// Builds a record as the reader expects it: a two-byte little-endian name length, the name, a
// flags byte, a type byte, a four-byte little-endian data size, then the data. For example, a
// five-byte name with six data bytes gives 2 + 5 + 1 + 1 + 4 + 6 = 19 bytes.
QByteArray Record(const QByteArray& aName, uint8_t aFlags, uint8_t aType, const QByteArray& aData)
{
  QByteArray bytes;
  bytes.append(char(aName.size() & 0xFF)).append(char(aName.size() >> 8)).append(aName);
  bytes.append(char(aFlags)).append(char(aType));
  const uint32_t size = uint32_t(aData.size());
  for (int i = 0; i < 4; ++i)
    bytes.append(char((size >> (8 * i)) & 0xFF));
  return bytes + aData;
}

}  // namespace

TEST(AssetRecords, ReadAndWrittenAsLaidOut)
{
  tAssetContainer container;
  EXPECT_EQ(Load(container, Hex(cRecordA)), 16);  // 2 + 5 + 1 + 1 + 4 + 3
  ASSERT_EQ(container.Count(), 1);
  tAssetData& a = *container.Items(0);
  EXPECT_EQ(a.Name(), "AID_A");
  EXPECT_EQ(a.Flags(), (tAssetFlagSet{afWin, afGeneric}));
  EXPECT_EQ(a.DataType(), atPNG);
  ASSERT_NE(a.Stream(), nullptr);
  EXPECT_EQ(*a.Stream(), "abc");
  EXPECT_TRUE(a.IsBitmap());
  // Writing the container again must give back exactly the hand-written bytes.
  EXPECT_EQ(Saved(container), Hex(cRecordA));
  // Each field of the printed line has a fixed width: the name is padded to 40 characters and the
  // platform list to 32.
  EXPECT_EQ(a.PrintAssetStr(), "Name:" + QString("AID_A").leftJustified(40) + " DataType:PNG     Flags:W*    - " +
                                   QString("Windows,Generic").leftJustified(32) + " IsBitmap:1 ");
}

TEST(AssetRecords, ZippedInflatesEmptyHasNoDataAndBothWriteBack)
{
  tAssetContainer container;
  const QByteArray bytes = Hex(cRecordZ) + Hex(cRecordE) + Hex(cRecordA);
  // Zipped: the inflated size counts, not the stored one; the empty record is read right after.
  EXPECT_EQ(Load(container, bytes), (2 + 5 + 6 + 3) + (2 + 5 + 6) + 16);
  ASSERT_EQ(container.Count(), 3);
  EXPECT_EQ(container.Items(0)->Flags(), (tAssetFlagSet{afWin, afZip}));
  EXPECT_EQ(*container.Items(0)->Stream(), "abc");
  EXPECT_EQ(container.Items(0)->AsString(), "abc");
  // A record of size 0 has no stream at all, not an empty one. AsString still gives an empty
  // string.
  EXPECT_EQ(container.Items(1)->Stream(), nullptr);
  EXPECT_EQ(container.Items(1)->AsString(), "");
  EXPECT_EQ(container.Items(2)->Name(), "AID_A");
  // Written again: compressed again, the empty asset with size 0.
  EXPECT_EQ(Saved(container), bytes);
}

TEST(AssetRecords, TextsUseCodePage1252BothWays)
{
  // 0x80 is the euro sign; a UTF-8 byte-order mark stays as three characters.
  tAssetContainer container;
  Load(container, Record("AID_T", 0x01, 6, Hex("80 E9 EF BB BF 9D")));
  // The lookup matches the name regardless of case: "aid_t" finds "AID_T".
  EXPECT_EQ(container.GetString("aid_t"), QString::fromUtf8("\u20AC\u00E9\u00EF\u00BB\u00BF\u009D"));

  // A string-made asset is written as those bytes, type TXT, and reads back equal.
  tAssetContainer made;
  made.Add(
      std::make_unique<tAssetData>("AID_S", tAssetFlagSet{afWin, afZip}, QString::fromUtf8("Gr\u00FC\u00DFe \u2026")));
  made.Add(std::make_unique<tAssetData>("AID_U", tAssetFlagSet{afWin}, QString::fromUtf8("\u4E2D")));
  tAssetContainer back;
  Load(back, Saved(made));
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.Items(0)->DataType(), atTXT);
  EXPECT_EQ(back.GetString("AID_S"), QString::fromUtf8("Gr\u00FC\u00DFe \u2026"));
  // A character the code page cannot hold is written as "?", so it does not read back equal.
  EXPECT_EQ(back.GetString("AID_U"), "?");  // outside the code page
}

TEST(AssetLookup, CaseDuplicatesTypesAndWrongKinds)
{
  tAssetContainer container;
  container.Add(std::make_unique<tAssetData>("Aid_Mixed", atPNG, tAssetFlagSet{afWin}, QByteArray("1")));
  container.Add(std::make_unique<tAssetData>("AID_MIXED", atPNG, tAssetFlagSet{afWin}, QByteArray("2")));
  container.Add(std::make_unique<tAssetData>("AID_SVG", atSVG, tAssetFlagSet{afWin}, QByteArray("<svg/>")));
  container.Add(std::make_unique<tAssetData>("AID_A", atPNG, tAssetFlagSet{afMac, afGeneric}, QByteArray("x")));

  // With two names that differ only in case, the lookup gives the one added first. Removing it
  // makes the second visible.
  ASSERT_NE(container.GetAsset("aid_mixed"), nullptr);
  EXPECT_EQ(*container.GetAsset("aid_mixed")->Stream(), "1");
  EXPECT_TRUE(container.RemoveAsset("aid_MIXED"));
  ASSERT_NE(container.GetAsset("AID_MIXED"), nullptr);
  EXPECT_EQ(*container.GetAsset("AID_MIXED")->Stream(), "2");
  EXPECT_TRUE(container.RemoveAsset("AID_MIXED"));
  // RemoveAsset gives False once no asset matches the name.
  EXPECT_FALSE(container.RemoveAsset("AID_MIXED"));
  EXPECT_EQ(container.Count(), 2);

  EXPECT_TRUE(AssertionText([&] {
                container.GetAsset("AID_SVG")->AsBitmap();
              }).startsWith("tAssetData.AsBitmap: not a bitmap: DataType:SVG"));
  // An asset flagged for Mac and generic raises an assertion on lookup. This container's lookup
  // does not accept it.
  EXPECT_TRUE(AssertionText([&] {
                container.GetAsset("AID_A");
              }).startsWith("tAssetContainer.GetAsset: Not for this platform: AID_A"));
  EXPECT_EQ(container.GetSvgPath("AID_SVG"), "<svg/>");
  QString text;
  // GetString also returns an SVG asset's text. It gives False only when the name is absent.
  EXPECT_TRUE(container.GetString("AID_SVG", text));
  EXPECT_FALSE(container.GetString("AID_NONE", text));

  struct tCase
  {
    const char* File;
    tAssetDataType Type;
  };
  // Extensions are matched regardless of case, and only the part after the file name's last dot
  // counts. ".jpeg" is not JPG, and a dot in a folder name gives no type.
  for (const tCase& c :
       {tCase{"a/b.PNG", atPNG}, tCase{"x.jpg", atJPG}, tCase{"x.jpeg", atGeneric}, tCase{"x.Svg", atSVG},
        tCase{"x.xml", atXML}, tCase{"x.txt", atTXT}, tCase{"x.dir/noext", atGeneric}})
    EXPECT_EQ(tAssetContainer::ExtensionToType(c.File), c.Type) << c.File;
  // W, Z and * become flags, while the space and "q" are ignored.
  EXPECT_EQ(tAssetContainer::FlagStrToFlags("WZ q*"), (tAssetFlagSet{afWin, afGeneric, afZip}));
}

class tAssetFileTest : public tTempRootTest
{
protected:
  // The catcher lives as long as each test in this fixture, so any warning raised during a test
  // can be checked with Contains.
  tWarnCatcher fWarnings;
};

TEST_F(tAssetFileTest, EmptyBundleGivesPlaceholdersWithWarnings)
{
  const QString file = fRoot->FilePath("Resources.dat");
  ASSERT_TRUE(WriteFileBytes(file, QByteArray()));
  tAssetContainer container;
  QString report;
  // An empty file still counts as loaded. The report line gives FileExists' result, the container
  // stays empty and the load is not marked failed.
  EXPECT_TRUE(container.LoadFromFile(file, afGeneric, report));
  EXPECT_EQ(report, "tAssetContainer.LoadFromFile: FileExists aBinFilename:" + file + " returned:1\r\n");
  EXPECT_EQ(container.Count(), 0);
  EXPECT_FALSE(container.FileLoadFailed());

  const QImage& placeholder = container.GetBitmap("AID_X");
  EXPECT_TRUE(fWarnings.Contains("tAssetContainer.GetBitmap: Did not find AID_X"));
  ASSERT_EQ(placeholder.size(), QSize(20, 20));
  // The bitmap placeholder is 20 by 20 with magenta corners. The cyan count only needs to show
  // that some mark is drawn on it.
  EXPECT_EQ(placeholder.pixel(0, 0), 0xFFFF00FFu);
  EXPECT_EQ(placeholder.pixel(19, 19), 0xFFFF00FFu);
  int cyan = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      cyan += placeholder.pixel(x, y) == 0xFF00FFFFu ? 1 : 0;
  EXPECT_GT(cyan, 10);
  // Any missing name gives the same placeholder object, made on first use.
  EXPECT_EQ(&container.GetBitmap("AID_Y"), &placeholder);  // made once

  // The SVG placeholder: 512 x 512, magenta square with a cyan mark.
  const QString svg = container.GetSvgPath("AID_X");
  EXPECT_TRUE(fWarnings.Contains("tAssetContainer.GetSvgPath: Did not find AID_X"));
  QSvgRenderer renderer(svg.toUtf8());
  ASSERT_TRUE(renderer.isValid());
  EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 512, 512));
  QImage image(64, 64, QImage::Format_ARGB32);
  image.fill(0);
  QPainter painter(&image);
  renderer.render(&painter);
  painter.end();
  // Rendered at 64 by 64, a pixel near the corner shows the magenta square, and the two centre
  // pixels show the cyan bar and dot.
  EXPECT_EQ(image.pixel(2, 2), 0xFFFF00FFu);
  EXPECT_EQ(image.pixel(32, 20), 0xFF00FFFFu);  // the bar
  EXPECT_EQ(image.pixel(32, 55), 0xFF00FFFFu);  // the dot
}

TEST_F(tAssetFileTest, DamagedBundlesKeepWhatWasRead)
{
  const QByteArray good = Hex(cRecordA) + Hex(cRecordZ);
  const QByteArray third = Record("AID_C", 0x01, 2, QByteArray(100, 'c'));
  const QString file = fRoot->FilePath("Resources.dat");

  // Cut inside the third record's (unzipped) data.
  ASSERT_TRUE(WriteFileBytes(file, good + third.left(third.size() - 40)));
  tAssetContainer container;
  QStringList reports;
  {
    // While this reporter lives it takes the exception report that the failed load raises.
    tReports exceptions;  // records instead of the warning catcher while it lives
    EXPECT_TRUE(container.LoadFromFile(file));
    reports = exceptions.Take();
  }
  EXPECT_EQ(container.Count(), 2);
  // The load returns True and keeps the two whole records, but it is marked failed.
  EXPECT_TRUE(container.FileLoadFailed());
  ASSERT_EQ(reports.size(), 1);
  EXPECT_TRUE(reports[0].contains(": tAssetContainer.LoadFromFile | ")) << reports[0].toStdString();
  fWarnings.Clear();
  container.GetBitmap("AID_C");
  // After a failed load, looking up an absent asset gives no "Did not find" warning.
  EXPECT_FALSE(fWarnings.Contains("Did not find"));

  // A size of 0xFFFFFFFF in a 20-byte file: a read error, no large allocation.
  const QByteArray huge = Hex("05 00 41 49 44 5F 48  01  02  FF FF FF FF  01 02 03 04 05 06 07");
  ASSERT_EQ(huge.size(), 20);
  tAssetContainer big;
  tReader reader(huge);
  QString report;
  // The size is checked against the bytes left before any memory is taken, so the read throws and
  // nothing is added.
  EXPECT_THROW(big.LoadFromStream(reader.Buffer, afGeneric, report), eReadError);
  EXPECT_EQ(big.Count(), 0);
  // A name count past the end, and a header cut short.
  for (const char* bytes : {"FF FF 41 42", "05 00 41 49 44 5F 41 11 02 03"}) {
    tReader cut(Hex(bytes));
    EXPECT_THROW(big.ReadAsset(cut.Buffer), eReadError) << bytes;
  }
  // A record crossing the caller's end offset.
  tReader bounded(Hex(cRecordA) + Hex(cRecordA));
  // The end offset limits each read. The first record ends exactly at 16. A read that starts at 16
  // with end 16 returns 0. With end 30, the second record would end at 32, so it throws.
  EXPECT_EQ(big.ReadAsset(bounded.Buffer, 16), 16);
  EXPECT_EQ(big.ReadAsset(bounded.Buffer, 16), 0);
  EXPECT_THROW(big.ReadAsset(bounded.Buffer, 30), eReadError);

  // Missing file: the warning, the line, False.
  tAssetContainer missing;
  report.clear();
  // A missing file gives False, a "returned:0" line in the report, a warning and a failed load.
  EXPECT_FALSE(missing.LoadFromFile(fRoot->FilePath("none.dat"), afGeneric, report));
  EXPECT_TRUE(report.endsWith("returned:0\r\n"));
  EXPECT_TRUE(fWarnings.Contains("tAssetContainer.LoadFromFile: FileExists aBinFilename:"));
  EXPECT_TRUE(missing.FileLoadFailed());
}

TEST_F(tAssetFileTest, ZippedRecordsThatDoNotInflateGiveEmptyAssetsAndReadingGoesOn)
{
  // Not a zlib stream; a stream inflating past the limit; then a good record.
  const QByteArray bomb = Deflated(QByteArray(cAssetMaxDataBytes + 1, '\0'));
  const QByteArray bytes = Record("AID_BAD", 0x41, 6, "not zlib at all") + Record("AID_BOMB", 0x41, 1, bomb) +
                           Hex(cRecordA) + Record("AID_CUT", 0x41, 6, Deflated("abcdef").left(5));
  tAssetContainer container;
  tReader reader(bytes.left(bytes.size() - 3));  // the last, zipped record ends early
  QString report;
  container.LoadFromStream(reader.Buffer, afGeneric, report);
  ASSERT_EQ(container.Count(), 4);
  EXPECT_EQ(container.Items(0)->Stream(), nullptr);
  EXPECT_EQ(container.Items(1)->Stream(), nullptr);
  EXPECT_EQ(*container.Items(2)->Stream(), "abc");
  EXPECT_EQ(container.Items(3)->Name(), "AID_CUT");
  EXPECT_EQ(container.Items(3)->Stream(), nullptr);
  EXPECT_TRUE(fWarnings.Contains("tAssetContainer.ReadAsset: AID_BAD does not inflate"));
  EXPECT_TRUE(fWarnings.Contains("tAssetContainer.ReadAsset: AID_BOMB does not inflate"));
}

TEST_F(tAssetFileTest, ProjectListAndBundleRoundTrip)
{
  const QString root = fRoot->FilePath("project") + "/";
  ASSERT_TRUE(WriteFileBytes(root + "Art/a.png", QByteArray("PNGDATA")));
  ASSERT_TRUE(WriteFileBytes(root + "Art/b.xml", QByteArray("<x/>")));
  ASSERT_TRUE(WriteFileBytes(root + "Art/m.svg", QByteArray("<svg/>")));
  // The list mixes CRLF and LF line ends, comment lines that begin with ";" even after spaces, a
  // blank line, and padding around the items.
  const QByteArray list = "; the program's assets\r\n"
                          "\r\n"
                          "  W*, AID_One, Art/a.png  \r\n"
                          "WZ,AID_Two,Art/b.xml\n"
                          "   ; indented comment\n"
                          "M,AID_Mac,Art/m.svg\n";
  ASSERT_TRUE(WriteFileBytes(root + "Bin/AllOS/Assets/AssetsFilelist.txt", list));
  tAssetContainer container;
  QString report;
  EXPECT_TRUE(container.LoadFromProjectCSV(root, report));
  ASSERT_EQ(container.Count(), 3);
  // Names are stored in upper case, and the type comes from the file's extension.
  EXPECT_EQ(container.Items(0)->Name(), "AID_ONE");
  EXPECT_EQ(container.Items(0)->DataType(), atPNG);
  EXPECT_EQ(container.Items(1)->Flags(), (tAssetFlagSet{afWin, afZip}));
  EXPECT_EQ(container.Items(2)->Flags(), tAssetFlagSet{afMac});

  // Saved for this platform: the Mac asset is left out; the zipped one comes back unzipped.
  const QString bundle = fRoot->FilePath("out/Resources.dat");
  ASSERT_TRUE(QDir().mkpath(fRoot->FilePath("out")));
  report.clear();
  // Saving for afWin leaves out the Mac-only asset. The report has one line for each of the two
  // assets written.
  EXPECT_TRUE(container.SaveToFile(bundle, afWin, report));
  EXPECT_EQ(report.count("\r\n"), 2);
  tAssetContainer back;
  EXPECT_TRUE(back.LoadFromFile(bundle));
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.GetString("aid_two"), "<x/>");
  EXPECT_EQ(*back.GetAsset("AID_ONE")->Stream(), "PNGDATA");

  // The third listed file missing: two assets, False, the line in the report.
  ASSERT_TRUE(QFile::remove(root + "Art/m.svg"));
  tAssetContainer partial;
  report.clear();
  EXPECT_FALSE(partial.LoadFromProjectCSV(root, report));
  EXPECT_EQ(partial.Count(), 2);
  // A missing file stops only its own asset. The others load, the result is False, and the report
  // names the asset and the path.
  EXPECT_EQ(report, "Asset:AID_Mac File does not exist:" + root + "Art/m.svg\r\n");
  EXPECT_TRUE(fWarnings.Contains("tAssetContainer.LoadFromProjectCSV: FileExists:0 Asset:AID_Mac"));

  // A line of fewer than three items is reported like a missing file; a missing list is False.
  ASSERT_TRUE(WriteFileBytes(root + "Bin/AllOS/Assets/AssetsFilelist.txt", "W,AID_One,Art/a.png\nW,AID_Short\n"));
  tAssetContainer shortLine;
  report.clear();
  EXPECT_FALSE(shortLine.LoadFromProjectCSV(root, report));
  EXPECT_EQ(shortLine.Count(), 1);
  EXPECT_TRUE(report.startsWith("Asset:AID_Short File does not exist:"));
  tAssetContainer noList;
  // A list that cannot be found gives False and a warning.
  EXPECT_FALSE(noList.LoadFromProjectCSV(fRoot->FilePath("nowhere")));
  EXPECT_TRUE(fWarnings.Contains("tAssetContainer.LoadFromProjectCSV: FileExists:0 lFilename:"));
}

TEST_F(tAssetFileTest, PicturesDecodeOnceAndBrokenOnesGiveThePlaceholder)
{
  QImage picture(3, 2, QImage::Format_ARGB32);
  picture.fill(0xFF102030);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(picture.save(&buffer, "PNG"));
  tAssetContainer container;
  container.Add(std::make_unique<tAssetData>("AID_P", atPNG, tAssetFlagSet{afWin}, png));
  container.Add(std::make_unique<tAssetData>("AID_BROKEN", atPNG, tAssetFlagSet{afWin}, QByteArray("no png")));
  const QImage& decoded = container.GetBitmap("aid_p");
  EXPECT_EQ(decoded.size(), QSize(3, 2));
  EXPECT_EQ(decoded.pixel(1, 1), 0xFF102030u);
  // The PNG is decoded once. Later lookups, in any case, get the same image object.
  EXPECT_EQ(&container.GetBitmap("AID_P"), &decoded);
  // Data that does not decode gives the 20 by 20 placeholder and a "not a picture" warning.
  EXPECT_EQ(container.GetBitmap("AID_BROKEN").size(), QSize(20, 20));
  EXPECT_TRUE(fWarnings.Contains("tAssetContainer.GetBitmap: not a picture: AID_BROKEN"));
}
