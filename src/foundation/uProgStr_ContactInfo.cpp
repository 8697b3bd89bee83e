// The program's outside addresses (tContactInfo).

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"

// Builds the web and mail addresses the program links to from the host constants of tContactInfo
// and three flags that Init() resets. GetURL tries up to four sources in order, each only while
// the result is still empty: regional partner pages, language-specific pages of the online
// service, lines of the language file, then built-in defaults. A last pass rewrites web addresses
// for the regional network. The cloud server and API addresses pick their host from the same
// flags.
tContactInfo gContactInfo;

namespace {

const QString cHttps = QStringLiteral("https://");

QString WebPage(const char* aPath)
{
  return cHttps + QLatin1String(tContactInfo::cWebHost) + QLatin1String(aPath);
}

// The regional partner's page for a page key.
QString PartnerPage(const char* aPageKey)
{
  return cHttps + QLatin1String(tContactInfo::cPartnerHostRegional) +
         QStringLiteral("/redirect/?product=Korvane&referer=") + QLatin1String(aPageKey);
}

// The regional partner's page key of a link id; nullptr when the partner has no such page.
const char* PartnerPageKey(uint8_t aUrlID)
{
  // Only these six ids have partner pages; any other id falls through to the later steps of
  // GetURL.
  switch (aUrlID) {
    case 7: return "Help_support";
    case 9: return "More_info";
    case 12: return "Korvane_Online_Music_Theory";
    case 13: return "Interval_theory";
    case 14: return "Chrod_theory";
    case 15: return "Scale_and_mode_theory";
    default: return nullptr;
  }
}

// The languages for which the online service has pages of their own.
bool HasCloudPagesInLanguage(const QString& aLanguageCode)
{
  // Built once on the first call; a code must match one entry exactly.
  static const QStringList cCodes = {QStringLiteral("da"), QStringLiteral("de"), QStringLiteral("es"),
                                     QStringLiteral("fr"), QStringLiteral("ja"), QStringLiteral("zh")};
  return cCodes.contains(aLanguageCode);
}

}  // namespace

void tContactInfo::Init()
{
  fInsideFirewallChina = false;
  fForceCJMarketingLinks = false;
  fUseBetaCloudApi = false;
  fKorvaneCloudUrlVersion = QStringLiteral("1.2");
}

QString tContactInfo::GetURL(uint8_t aUrlID) const
{
  QString result;

  // 1. The regional partner's pages.
  if (fForceCJMarketingLinks) {
    // Id 0 takes the regional feedback mail address instead of a partner page.
    if (aUrlID == 0)
      result = QLatin1String(cFeedbackMailRegional);
    else if (const char* key = PartnerPageKey(aUrlID))
      result = PartnerPage(key);
  }

  // 2. Pages of the online service in the user's language.
  if (result.isEmpty() && (aUrlID == 8 || aUrlID == 9)) {
    const QString code = gProgStr.LanguageCode();
    const bool inLanguage = HasCloudPagesInLanguage(code);
    if (aUrlID == 8)
      result = cHttps + QLatin1String(cCloudHost) + (inLanguage ? QStringLiteral("/?useLang=") + code : QString());
    else
      result = inLanguage ? WebPage("/") + code + QStringLiteral("/cloud/") : WebPage("/cloud/");
  }

  // 3. Addresses the language file overrides.
  if (result.isEmpty() && aUrlID == 7)
    result = gProgStr.Lines(5099);
  // An empty language line for id 7 or 10 leaves the result empty, so the default below applies.
  if (result.isEmpty() && aUrlID == 10)
    result = gProgStr.Lines(4165);

  // 4. The defaults.
  if (result.isEmpty()) {
    switch (aUrlID) {
      case 0: result = QLatin1String(cFeedbackMail); break;
      case 7: result = WebPage("/support/"); break;
      case 10: result = WebPage("/cloud/userpw-reset"); break;
      case 12: result = WebPage("/music-theory-online/course-introduction.html"); break;
      case 13: result = WebPage("/music-theory-online/ch04/chapter-4-5.html"); break;
      case 14: result = WebPage("/music-theory-online/ch05/chapter-5-1.html"); break;
      case 15: result = WebPage("/music-theory-online/ch04/chapter-4-2.html"); break;
      // An unknown id still gets the home page, after an internal assertion.
      default:
        result = WebPage("/");
        kvAssert(false, OSFormat(QStringLiteral("_WARNINTERNAL_tContactInfo.GetURL_Default: Unsupported UrlID:%d"),
                                 {static_cast<int>(aUrlID)}));
        break;
    }
  }

  // 5. Web addresses inside the regional network.
  if (fInsideFirewallChina && !result.contains(u'@')) {
    result.replace(QStringLiteral("http://"), cHttps);
    if (!result.startsWith(cHttps))
      result.prepend(cHttps);
    result.replace(QLatin1String(cCloudHost), QLatin1String(cCloudHostRegional));
  }
  return result;
}

QString tContactInfo::UrlCloudServerFront() const
{
  return cHttps + QLatin1String(fInsideFirewallChina ? cCloudHostRegional : cCloudHost);
}

QString tContactInfo::UrlKorvaneCloudApi() const
{
  const char* host = cCloudHost;
  // The regional flag wins over the beta flag.
  if (fInsideFirewallChina)
    host = cCloudHostRegional;
  else if (fUseBetaCloudApi)
    host = cCloudHostBeta;
  return cHttps + QLatin1String(host) + QStringLiteral("/api/") + fKorvaneCloudUrlVersion;
}
