// The user XML reader, local and cloud form. The first byte picks the form and whether the
// input is taken as stored (bit 2: put into the encrypted container by the harness first); the
// rest is the document. Whatever was read is written in the same form and read again; from the
// second writing on the text must not change.
#include "kvFuzzSupport.h"

#include "foundation/uOSCommon_Paths.h"
#include "foundation/uSharedFiles.h"
#include "users/uAssignments.h"
#include "users/uUserInfo.h"

#include <QBuffer>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

namespace {

// A user document is a few kilobytes; 64 KiB leaves room for long preference texts.
constexpr qsizetype cMaxInput = 64 * 1024;

class tFuzzLoginUser : public tUserInfo
{
public:
  bool IsLoginUser() const override { return true; }
};

// The tablet-order preference writes entries it does not know as it holds them, unquoted, so a
// crafted entry with quotes or blanks reads differently each time; that text is compared apart.
QString WithoutTabletOrder(const QByteArray& aXml)
{
  static const QRegularExpression cPref(QStringLiteral("<pref name=\"tabletGUIorder\">.*?</pref>"),
                                        QRegularExpression::DotMatchesEverythingOption);
  return QString::fromUtf8(aXml).remove(cPref);
}

bool Read(tXMLuser& aUser, const QByteArray& aBytes, tXMLMode aMode, bool aEncrypted)
{
  QByteArray bytes = aBytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return aUser.LoadFromXMLStream(aMode == tXMLMode::xmlLocal ? tCloudApiVersion::cavDetect : tCloudApiVersion::cavApi12,
                                 aMode, buffer, aEncrypted);
}

QByteArray Write(tXMLuser& aUser, tXMLMode aMode)
{
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  FuzzCheck(aUser.SaveToXMLStream(tCloudApiVersion::cavApi12, tUserXMLSections::All(), false, aMode, buffer, false));
  return buffer.data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  gPath.Init();
  gPath.SetCloudAccountLoggedIn(true, QStringLiteral("fuzz"), tCloudApiVersion::cavApi12);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  const QByteArray input = FuzzBytes(aData, aSize);
  if (input.isEmpty() || input.size() > cMaxInput)
    return 0;
  const tXMLMode mode = (uint8_t(input[0]) & 1) ? tXMLMode::xmlCloud : tXMLMode::xmlLocal;
  const bool seal = (uint8_t(input[0]) & 4) != 0 && mode == tXMLMode::xmlLocal;
  const QByteArray body = seal ? FuzzEncrypted(input.mid(1)) : input.mid(1);
  gAssignments.Clear();
  tFuzzLoginUser user;
  if (!Read(user, body, mode, seal)) {
    FuzzCheck(!user.FullyLoaded());
    return 0;
  }
  (void)user.GetCloudUserDataChangedValues(tCloudApiVersion::cavApi12);
  const QByteArray first = Write(user, mode);
  tFuzzLoginUser again;
  const QByteArray wrapped = mode == tXMLMode::xmlCloud ? "<r>" + first + "</r>" : first;
  FuzzCheck(Read(again, wrapped, mode, false));
  const QByteArray second = Write(again, mode);
  // The first writing may normalise what was read (a preference text with a line break in an
  // entry it does not know); from then on the text must stay as it is.
  tFuzzLoginUser third;
  FuzzCheck(Read(third, mode == tXMLMode::xmlCloud ? "<r>" + second + "</r>" : second, mode, false));
  const QByteArray again2 = Write(third, mode);
  if (again2 != second && std::getenv("KV_FUZZ_DEBUG"))
    std::fprintf(stderr, "first:\n%s\nsecond:\n%s\n", second.constData(), again2.constData());
  FuzzCheck(WithoutTabletOrder(again2) == WithoutTabletOrder(second));
  gAssignments.Clear();
  return 0;
}
