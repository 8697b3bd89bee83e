#include "kvSungMaterial.h"

// The test support's spawn-and-wait (header-only: this library links no test support).
#include "../tests/support/kvChildProcess.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <map>
#include <memory>
#include <numbers>

namespace {

constexpr int cSpeechRate = 22050;  // espeak-ng's rate: the singing is made at it and then doubled
constexpr int cHop = 110;           // frames of 5 ms
constexpr int cLpcWindow = 551;     // 25 ms
constexpr int cOrder = 24;
constexpr double cPreEmphasis = 0.94;
constexpr double cLagWindowHertz = 120.0;
constexpr qint64 cMaxSpeechBytes = 20LL * cSpeechRate * 2;  // 20 s of speech per syllable at most
constexpr double cFrameSeconds = static_cast<double>(cHop) / cSpeechRate;
constexpr double cBreathyRelease = 0.12;  // s of whispered vowel after a note that ends on a breath
constexpr double cBreathyOnset = 0.07;    // s of whispered vowel before a note that starts on a breath

// Deterministic noise (xorshift and Box-Muller: the same figures with every standard library).
class tNoise
{
public:
  explicit tNoise(uint32_t aSeed) : fState(aSeed * 2654435761u + 0x9e3779b9u)
  {
    if (fState == 0)
      fState = 1;
  }
  double Uniform()  // (0, 1)
  {
    fState ^= fState << 13;
    fState ^= fState >> 17;
    fState ^= fState << 5;
    return (static_cast<double>(fState) + 0.5) / 4294967296.0;
  }
  double Gauss()
  {
    if (fHasSpare) {
      fHasSpare = false;
      return fSpare;
    }
    const double radius = std::sqrt(-2.0 * std::log(Uniform()));
    const double angle = 2.0 * std::numbers::pi * Uniform();
    fSpare = radius * std::sin(angle);
    fHasSpare = true;
    return radius * std::cos(angle);
  }

private:
  uint32_t fState;
  double fSpare = 0.0;
  bool fHasSpare = false;
};

// ---------------------------------------------------------------------------------------------
// Speaking a syllable

// Runs sh with aArguments, its errors into the file aErrorPath, and waits for it at most aSeconds
// (then it and whatever it started are killed). Gives sh's exit status, -1 when it could not be
// started, -2 when it timed out, -3 when it was killed by a signal.
int RunShell(const QStringList& aArguments, const QString& aErrorPath, int aSeconds)
{
  tChildProcess::tOptions options;
  options.fErrorPath = aErrorPath;
  // Its own process group, so that a timeout ends the espeak-ng and sox it started too.
  options.fOwnGroup = true;
  tChildProcess shell(QStringList{QStringLiteral("sh")} + aArguments, options);
  if (!shell.Started())
    return -1;
  if (!shell.WaitFor(std::chrono::seconds(aSeconds))) {
    shell.Stop(SIGKILL, std::chrono::milliseconds(0));
    return -2;
  }
  return shell.ExitCode();
}

QByteArray ReadErrors(const QString& aPath)
{
  QFile file(aPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Speaks each of aTexts with espeak-ng (all at once, from one shell) and has sox hand the samples
// over without a header: 16-bit little-endian mono at the speech rate.
bool Speak(const QString& aVoice, const QStringList& aTexts, std::vector<std::vector<float>>& aSamples, QString& aError)
{
  QTemporaryDir folder;
  if (!folder.isValid()) {
    aError = QStringLiteral("no temporary folder");
    return false;
  }
  const QString script =
      QStringLiteral("voice=$1; dir=$2; shift 2; i=0\n"
                     "for text in \"$@\"; do\n"
                     "  (espeak-ng -v \"$voice\" -s 100 -z --stdout \"$text\" |\n"
                     "   sox -t wav - -t raw -e signed-integer -b 16 -L -c 1 -r %1 \"$dir/$i.raw\") &\n"
                     "  i=$((i + 1))\n"
                     "done\n"
                     "wait\n")
          .arg(cSpeechRate);
  const QString errorPath = folder.filePath(QStringLiteral("errors"));
  const int finished = RunShell(
      QStringList{QStringLiteral("-c"), script, QStringLiteral("sh"), aVoice, folder.path()} + aTexts, errorPath, 60);
  if (finished != 0) {
    const QString why = finished > 0     ? QStringLiteral("sh ended with status %1").arg(finished)
                        : finished == -2 ? QStringLiteral("no end within 60 s")
                        : finished == -3 ? QStringLiteral("sh was killed")
                                         : QStringLiteral("sh could not be started");
    aError = QStringLiteral("espeak-ng and sox did not finish: %1: %2")
                 .arg(why, QString::fromLocal8Bit(ReadErrors(errorPath)));
    return false;
  }
  aSamples.assign(static_cast<size_t>(aTexts.size()), {});
  for (qsizetype t = 0; t < aTexts.size(); ++t) {
    QFile file(folder.filePath(QString::number(t) + QStringLiteral(".raw")));
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.read(cMaxSpeechBytes + 1) : QByteArray();
    if (bytes.size() > cMaxSpeechBytes || bytes.size() < 2 * cLpcWindow) {
      aError = QStringLiteral("espeak-ng and sox gave %1 bytes for \"%2\": %3")
                   .arg(bytes.size())
                   .arg(aTexts[t], QString::fromLocal8Bit(ReadErrors(errorPath)));
      return false;
    }
    std::vector<float>& samples = aSamples[static_cast<size_t>(t)];
    samples.resize(static_cast<size_t>(bytes.size() / 2));
    for (size_t i = 0; i < samples.size(); ++i) {
      const auto low = static_cast<uint8_t>(bytes[static_cast<qsizetype>(2 * i)]);
      const auto high = static_cast<uint8_t>(bytes[static_cast<qsizetype>(2 * i + 1)]);
      samples[i] = static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)))) / 32768.0f;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Analysing a spoken syllable

struct tFrame
{
  std::array<double, cOrder + 1> fReflection{};  // [1..cOrder]
  double fGain = 0.0;                            // of the excitation (RMS 1) that gives the frame
  bool fVoiced = false;
};

// The frames [fFirst, fNucleusStart) are the unvoiced onset, [fNucleusStart, fNucleusEnd) the
// voiced nucleus, [fNucleusEnd, fLast) the unvoiced coda.
struct tSyllable
{
  std::vector<tFrame> fFrames;
  int fFirst = 0;
  int fNucleusStart = 0;
  int fNucleusEnd = 0;
  int fLast = 0;

  double OnsetSeconds() const { return (fNucleusStart - fFirst) * cFrameSeconds; }
  double CodaSeconds() const { return (fLast - fNucleusEnd) * cFrameSeconds; }
};

// The frame's level (RMS under the analysis window).
double FrameRms(const std::vector<float>& aSpeech, int aCentre)
{
  const int from = aCentre - cLpcWindow / 2;
  double windowEnergy = 0.0;
  double energy = 0.0;
  for (int i = 0; i < cLpcWindow; ++i) {
    const int at = from + i;
    const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (i + 0.5) / cLpcWindow);
    windowEnergy += w * w;
    if (at >= 0 && at < static_cast<int>(aSpeech.size()))
      energy += static_cast<double>(aSpeech[static_cast<size_t>(at)]) * aSpeech[static_cast<size_t>(at)] * w * w;
  }
  return std::sqrt(energy / windowEnergy);
}

// The frame's filter, gain and voicing (frames too quiet to matter are left silent).
tFrame AnalyseFrame(const std::vector<float>& aSpeech, const std::vector<double>& aEmphasised, int aCentre)
{
  tFrame frame;
  const int from = aCentre - cLpcWindow / 2;
  std::array<double, cLpcWindow> windowed{};
  double windowEnergy = 0.0;
  for (int i = 0; i < cLpcWindow; ++i) {
    const int at = from + i;
    const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (i + 0.5) / cLpcWindow);
    windowEnergy += w * w;
    if (at >= 0 && at < static_cast<int>(aSpeech.size()))
      windowed[static_cast<size_t>(i)] = w * aEmphasised[static_cast<size_t>(at)];
  }

  // Reflection coefficients by Levinson-Durbin on the autocorrelation.
  std::array<double, cOrder + 1> r{};
  for (int lag = 0; lag <= cOrder; ++lag)
    for (int i = lag; i < cLpcWindow; ++i)
      r[static_cast<size_t>(lag)] += windowed[static_cast<size_t>(i)] * windowed[static_cast<size_t>(i - lag)];
  if (r[0] <= 1e-12)
    return frame;
  // A Gaussian lag window (120 Hz) widens the formants and keeps the filter from modelling the
  // spoken voice's own harmonics; the factor on r[0] keeps it well conditioned.
  for (int lag = 1; lag <= cOrder; ++lag) {
    const double x = 2.0 * std::numbers::pi * cLagWindowHertz * lag / cSpeechRate;
    r[static_cast<size_t>(lag)] *= std::exp(-0.5 * x * x);
  }
  r[0] *= 1.0001;
  std::array<double, cOrder + 1> a{};
  std::array<double, cOrder + 1> previous{};
  double error = r[0];
  for (int i = 1; i <= cOrder; ++i) {
    double acc = r[static_cast<size_t>(i)];
    for (int j = 1; j < i; ++j)
      acc += a[static_cast<size_t>(j)] * r[static_cast<size_t>(i - j)];
    const double k = std::clamp(-acc / error, -0.999, 0.999);
    previous = a;
    for (int j = 1; j < i; ++j)
      a[static_cast<size_t>(j)] = previous[static_cast<size_t>(j)] + k * previous[static_cast<size_t>(i - j)];
    a[static_cast<size_t>(i)] = k;
    frame.fReflection[static_cast<size_t>(i)] = k;
    error *= 1.0 - k * k;
  }
  frame.fGain = std::sqrt(std::max(error, 0.0) / windowEnergy);

  // Voiced: the speech (at half rate) repeats within 60 to 500 Hz.
  constexpr int cHalfWindow = 331;
  std::array<double, cHalfWindow> decimated{};
  for (int i = 0; i < cHalfWindow; ++i) {
    const int at = aCentre - cHalfWindow + 2 * i;
    if (at >= 0 && at + 1 < static_cast<int>(aSpeech.size()))
      decimated[static_cast<size_t>(i)] =
          0.5 * (static_cast<double>(aSpeech[static_cast<size_t>(at)]) + aSpeech[static_cast<size_t>(at + 1)]);
  }
  double best = 2.0;
  for (int lag = cSpeechRate / 2 / 500; lag <= cSpeechRate / 2 / 60; ++lag) {
    double difference = 0.0;
    double sum = 0.0;
    for (int i = 0; i + lag < cHalfWindow; ++i) {
      const double x = decimated[static_cast<size_t>(i)];
      const double y = decimated[static_cast<size_t>(i + lag)];
      difference += (x - y) * (x - y);
      sum += x * x + y * y;
    }
    if (sum > 0.0)
      best = std::min(best, difference / sum);
  }
  frame.fVoiced = best < 0.35;
  return frame;
}

bool AnalyseSyllable(const std::vector<float>& aSpeech, tSyllable& aSyllable)
{
  std::vector<double> emphasised(aSpeech.size());
  for (size_t i = 0; i < aSpeech.size(); ++i)
    emphasised[i] = aSpeech[i] - (i > 0 ? cPreEmphasis * aSpeech[i - 1] : 0.0);
  const int count = static_cast<int>(aSpeech.size()) / cHop;
  std::vector<double> levels(static_cast<size_t>(count));
  double loudest = 0.0;
  for (int i = 0; i < count; ++i) {
    levels[static_cast<size_t>(i)] = FrameRms(aSpeech, i * cHop);
    loudest = std::max(loudest, levels[static_cast<size_t>(i)]);
  }
  if (loudest <= 0.0)
    return false;
  aSyllable.fFrames.assign(static_cast<size_t>(count), tFrame{});
  for (int i = 0; i < count; ++i)
    if (levels[static_cast<size_t>(i)] >= loudest * std::pow(10.0, -60.0 / 20.0))
      aSyllable.fFrames[static_cast<size_t>(i)] = AnalyseFrame(aSpeech, emphasised, i * cHop);
  std::vector<bool> voiced(static_cast<size_t>(count)), active(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const tFrame& frame = aSyllable.fFrames[static_cast<size_t>(i)];
    active[static_cast<size_t>(i)] = levels[static_cast<size_t>(i)] >= loudest * std::pow(10.0, -45.0 / 20.0);
    voiced[static_cast<size_t>(i)] =
        frame.fVoiced && levels[static_cast<size_t>(i)] >= loudest * std::pow(10.0, -40.0 / 20.0);
  }
  // The nucleus: the longest stretch of voiced frames, where unvoiced gaps of up to 30 ms
  // (a frame whose pitch moved too fast) do not count.
  int bestStart = -1, bestLength = 0;
  for (int i = 0; i < count;) {
    if (!voiced[static_cast<size_t>(i)]) {
      ++i;
      continue;
    }
    int end = i + 1;  // one past the last voiced frame of the stretch
    for (int next = end; next < count && next <= end + 6; ++next)
      if (voiced[static_cast<size_t>(next)])
        end = next + 1;
    if (end - i > bestLength) {
      bestStart = i;
      bestLength = end - i;
    }
    i = end;
  }
  if (bestLength < 8)
    return false;
  aSyllable.fNucleusStart = bestStart;
  aSyllable.fNucleusEnd = bestStart + bestLength;
  // Onset and coda: the sounding frames before and after it, across silences (a closure) of up
  // to 40 ms.
  const auto reach = [&](int aFrom, int aStep) {
    int edge = aFrom;
    int quiet = 0;
    for (int i = aFrom + aStep; i >= 0 && i < count && quiet < 8; i += aStep) {
      if (active[static_cast<size_t>(i)]) {
        edge = i;
        quiet = 0;
      } else {
        ++quiet;
      }
    }
    return edge;
  };
  aSyllable.fFirst = reach(aSyllable.fNucleusStart, -1);
  aSyllable.fLast = reach(aSyllable.fNucleusEnd - 1, 1) + 1;
  return true;
}

// The spoken and analysed syllables, by voice and text, made once per process.
QMutex gSyllablesMutex;
std::map<QString, std::unique_ptr<tSyllable>> gSyllables;

QString SyllableKey(const QString& aVoice, const QString& aText)
{
  return aVoice + QLatin1Char('|') + aText;
}

// Speaks and analyses those of aTexts not yet known.
bool LearnSyllables(const QString& aVoice, const QStringList& aTexts, QString& aError)
{
  QMutexLocker lock(&gSyllablesMutex);
  QStringList missing;
  for (const QString& text : aTexts)
    if (!missing.contains(text) && gSyllables.find(SyllableKey(aVoice, text)) == gSyllables.end())
      missing.append(text);
  if (missing.isEmpty())
    return true;
  std::vector<std::vector<float>> speech;
  if (!Speak(aVoice, missing, speech, aError))
    return false;
  for (qsizetype t = 0; t < missing.size(); ++t) {
    auto syllable = std::make_unique<tSyllable>();
    if (!AnalyseSyllable(speech[static_cast<size_t>(t)], *syllable)) {
      aError = QStringLiteral("no voiced part found in \"%1\"").arg(missing[t]);
      return false;
    }
    gSyllables.emplace(SyllableKey(aVoice, missing[t]), std::move(syllable));
  }
  return true;
}

const tSyllable* KnownSyllable(const QString& aVoice, const QString& aText)
{
  QMutexLocker lock(&gSyllablesMutex);
  const auto found = gSyllables.find(SyllableKey(aVoice, aText));
  return found != gSyllables.end() ? found->second.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Singing

// The glottal flow derivative (Rosenberg pulse) at phase aPhase (0..1 of a period), RMS 1.
constexpr double cOpening = 0.55;
constexpr double cClosing = 0.3;
double GlottalDerivative(double aPhase)
{
  static const double rms = std::sqrt(std::numbers::pi * std::numbers::pi / 8.0 * (1.0 / cOpening + 1.0 / cClosing));
  double value = 0.0;
  if (aPhase < cOpening)
    value = 0.5 * std::numbers::pi / cOpening * std::sin(std::numbers::pi * aPhase / cOpening);
  else if (aPhase < cOpening + cClosing)
    value = -std::numbers::pi / (2.0 * cClosing) * std::sin(std::numbers::pi * (aPhase - cOpening) / (2.0 * cClosing));
  return value / rms;
}
// The step at the closure of the glottis (up to 0 from the lowest value), RMS units.
double ClosureStep()
{
  return GlottalDerivative(cOpening + cClosing - 1e-9) * -1.0;
}

struct tPlacedNote
{
  const tSyllable* fSyllable = nullptr;
  tSungPhraseNote fNote;
  double fVoicedStart = 0.0;
  double fVoicedEnd = 0.0;
  bool fLegato = false;      // joined to the note before
  bool fLegatoNext = false;  // the note after is joined to it
  double fGlideCents = 0.0;  // a legato note starts this far from its pitch
  double fDriftPhase = 0.0;
};

double NoteHertz(const tPlacedNote& aNote, double aSeconds)
{
  const double dt = aSeconds - aNote.fVoicedStart;
  double cents = 0.0;
  if (aNote.fLegato)
    cents += aNote.fGlideCents * std::exp(-dt / 0.03);
  else if (aNote.fNote.fScoopCents > 0.0)
    cents -= aNote.fNote.fScoopCents * std::exp(-dt / 0.04);
  if (aNote.fNote.fVibratoCents > 0.0 && dt > 0.2)
    cents += aNote.fNote.fVibratoCents * std::min(1.0, (dt - 0.2) / 0.25) *
             std::sin(2.0 * std::numbers::pi * aNote.fNote.fVibratoHertz * (dt - 0.2));
  cents += 5.0 * std::sin(2.0 * std::numbers::pi * 0.7 * dt + aNote.fDriftPhase);
  const double droopFrom = aNote.fVoicedEnd - 0.1;
  if (aNote.fNote.fDroop && !aNote.fLegatoNext && aSeconds > droopFrom)
    cents -= 70.0 * std::pow((aSeconds - droopFrom) / 0.1, 2.0);
  return aNote.fNote.fHertz * std::pow(2.0, cents / 1200.0);
}

// The frame position (fractional) of the nucleus aSeconds into a voiced part of aLength seconds:
// the attack and the release at their spoken speed, the vowel between them stretched.
double NucleusPosition(const tSyllable& aSyllable, bool aLegatoNext, double aSeconds, double aLength)
{
  const int frames = aSyllable.fNucleusEnd - aSyllable.fNucleusStart;
  const int attack = std::min(static_cast<int>(std::lround(0.35 * frames)), 16);
  const int release = std::min(static_cast<int>(std::lround(0.25 * frames)), 14);
  const double start = aSyllable.fNucleusStart;
  const double end = aSyllable.fNucleusEnd - 1;
  const double attackSeconds = attack * cFrameSeconds;
  const double releaseSeconds = aLegatoNext ? 0.0 : release * cFrameSeconds;
  if (aLength < attackSeconds + releaseSeconds + 0.02)
    return start + (end - start) * aSeconds / aLength;
  if (aSeconds < attackSeconds)
    return start + aSeconds / cFrameSeconds;
  const double middleEnd = end - release;
  if (aSeconds > aLength - releaseSeconds)
    return end - (aLength - aSeconds) / cFrameSeconds;
  const double share = (aSeconds - attackSeconds) / (aLength - attackSeconds - releaseSeconds);
  return start + attack + share * (middleEnd - start - attack);
}

// Filter parameters and gain at a fractional frame position.
void FrameAt(const tSyllable& aSyllable, double aPosition, std::array<double, cOrder + 1>& aReflection, double& aGain)
{
  const double clamped = std::clamp(aPosition, 0.0, static_cast<double>(aSyllable.fFrames.size() - 1));
  const auto low = static_cast<size_t>(clamped);
  const size_t high = std::min(low + 1, aSyllable.fFrames.size() - 1);
  const double share = clamped - static_cast<double>(low);
  const tFrame& a = aSyllable.fFrames[low];
  const tFrame& b = aSyllable.fFrames[high];
  for (size_t m = 1; m <= cOrder; ++m)
    aReflection[m] = a.fReflection[m] + share * (b.fReflection[m] - a.fReflection[m]);
  aGain = a.fGain + share * (b.fGain - a.fGain);
}

// Doubles the rate (windowed-sinc interpolation of the odd samples; the even ones are kept).
std::vector<float> DoubleRate(const std::vector<double>& aSamples)
{
  constexpr int cTaps = 24;
  std::array<double, 2 * cTaps> kernel{};
  for (int j = -cTaps + 1; j <= cTaps; ++j) {
    const double t = j - 0.5;
    const double window =
        0.42 + 0.5 * std::cos(std::numbers::pi * t / cTaps) + 0.08 * std::cos(2 * std::numbers::pi * t / cTaps);
    kernel[static_cast<size_t>(j + cTaps - 1)] = std::sin(std::numbers::pi * t) / (std::numbers::pi * t) * window;
  }
  const auto count = static_cast<int>(aSamples.size());
  std::vector<float> out(2 * aSamples.size());
  int lastSound = -cTaps;  // the last sample that is not 0
  for (int n = 0; n < count; ++n) {
    out[static_cast<size_t>(2 * n)] = static_cast<float>(aSamples[static_cast<size_t>(n)]);
    for (int ahead = std::max(n, lastSound + 1); ahead <= std::min(n + cTaps, count - 1); ++ahead)
      if (aSamples[static_cast<size_t>(ahead)] != 0.0)
        lastSound = ahead;
    if (lastSound < n - cTaps + 1)
      continue;  // only zeros within the kernel's reach
    double sum = 0.0;
    for (int j = -cTaps + 1; j <= cTaps; ++j) {
      const int at = n + j;
      if (at >= 0 && at < count)
        sum += aSamples[static_cast<size_t>(at)] * kernel[static_cast<size_t>(j + cTaps - 1)];
    }
    out[static_cast<size_t>(2 * n + 1)] = static_cast<float>(sum);
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

double tSungTake::HertzAt(double aSeconds) const
{
  const double at = std::floor(aSeconds * fRate);
  if (at < 0 || at >= static_cast<double>(fHertz.size()))
    return 0.0;
  return fHertz[static_cast<size_t>(at)];
}

bool tSungTake::UnvoicedAround(double aSeconds, double aMargin) const
{
  const auto from = static_cast<int64_t>(std::floor((aSeconds - aMargin) * fRate));
  const auto to = static_cast<int64_t>(std::ceil((aSeconds + aMargin) * fRate));
  for (int64_t i = std::max<int64_t>(from, 0); i <= to && i < static_cast<int64_t>(fHertz.size()); ++i)
    if (fHertz[static_cast<size_t>(i)] > 0.0f)
      return false;
  return true;
}

QStringList SungSyllables()
{
  return {"laa", "taa", "saa",  "maa",  "kaa", "faa", "naa",  "shaa", "haa",  "loo", "see",
          "too", "paa", "chaa", "thaa", "mee", "noo", "lass", "mass", "hiss", "mat"};
}

std::vector<tSungPhraseNote> MakeSungMelody(const tSungMelodyOptions& aOptions)
{
  tNoise random(aOptions.fSeed);
  const QStringList syllables = SungSyllables();
  const QStringList voicedOnsets = {"laa", "maa", "naa", "loo", "mee", "noo"};
  const auto pick = [&](const QStringList& aList) {
    return aList[static_cast<qsizetype>(random.Uniform() * static_cast<double>(aList.size())) % aList.size()];
  };
  std::vector<tSungPhraseNote> notes;
  int tone = (aOptions.fLowTone + aOptions.fHighTone) / 2;
  for (int i = 0; i < aOptions.fNotes; ++i) {
    tSungPhraseNote note;
    const int step = static_cast<int>(std::lround(random.Gauss() * 2.5));
    tone = std::clamp(tone + (step == 0 ? 2 : step), aOptions.fLowTone, aOptions.fHighTone);
    note.fHertz = 440.0 * std::pow(2.0, (tone - 69) / 12.0);
    note.fLegato = i > 0 && random.Uniform() < aOptions.fLegatoShare;
    note.fSyllable = note.fLegato ? pick(voicedOnsets) : pick(syllables);
    note.fSeconds = 0.3 + 0.8 * random.Uniform();
    note.fGapBefore = 0.12 + 0.5 * random.Uniform();
    note.fBreathBefore = note.fGapBefore > 0.3 && random.Uniform() < aOptions.fBreathShare;
    note.fScoopCents = random.Uniform() < 0.5 ? aOptions.fScoopCents * random.Uniform() : 0.0;
    note.fVibratoCents = note.fSeconds > 0.5 ? aOptions.fVibratoCents * (0.5 + 0.5 * random.Uniform()) : 0.0;
    note.fVibratoHertz = 5.0 + 1.2 * random.Uniform();
    note.fDroop = random.Uniform() < 0.3;
    note.fBreathyRelease = random.Uniform() < aOptions.fBreathyReleaseShare;
    note.fBreathyOnset = random.Uniform() < aOptions.fBreathyOnsetShare;
    notes.push_back(note);
  }
  return notes;
}

namespace {

// A track at the speech rate: what excites the vocal tract at each sample (0 nothing, 1 noise,
// 2 glottal pulses at fHertz), through which syllable's filter at which frame position, and an
// envelope on the syllable's gain.
struct tTrack
{
  explicit tTrack(size_t aCount)
      : fKind(aCount, 0), fSyllable(aCount, nullptr), fPosition(aCount, 0.0), fEnvelope(aCount, 1.0),
        fHertz(aCount, 0.0)
  {}
  std::vector<uint8_t> fKind;
  std::vector<const tSyllable*> fSyllable;
  std::vector<double> fPosition;
  std::vector<double> fEnvelope;
  std::vector<double> fHertz;

  // Fills the samples of [aFrom, aTo) seconds; aSet(n, seconds) sets what differs per sample.
  template <typename F>
  void Fill(double aFrom, double aTo, uint8_t aKind, const tSyllable* aSyllable, const F& aSet)
  {
    const auto from = static_cast<size_t>(std::max(0.0, std::ceil(aFrom * cSpeechRate)));
    const auto to = std::min(fKind.size(), static_cast<size_t>(std::max(0.0, std::ceil(aTo * cSpeechRate))));
    for (size_t n = from; n < to; ++n) {
      fKind[n] = aKind;
      fSyllable[n] = aSyllable;
      fEnvelope[n] = 1.0;
      aSet(n, static_cast<double>(n) / cSpeechRate);
    }
  }
};

std::vector<double> Render(const tTrack& aTrack, tNoise& aNoise)
{
  // The excitation: glottal pulses with a little aspiration noise in the voiced parts, noise in
  // the unvoiced ones. The step at each closure of the glottis is band-limited (polyBLEP).
  const size_t count = aTrack.fKind.size();
  std::vector<double> source(count, 0.0);
  const double closureStep = ClosureStep();
  constexpr double cClosure = cOpening + cClosing;
  double phase = 0.0;
  for (size_t n = 0; n < count; ++n) {
    if (aTrack.fKind[n] != 2) {
      phase = 0.0;
      source[n] = aTrack.fKind[n] == 1 ? aNoise.Gauss() : 0.0;
      continue;
    }
    const double increment = aTrack.fHertz[n] / cSpeechRate;
    double next = phase + increment;
    double correction = 0.0;
    if (phase < cClosure && next >= cClosure) {
      const double after = (next - cClosure) / increment;  // of a sample, past the step
      correction = -closureStep * (1.0 - after) * (1.0 - after) / 2.0;
      if (n > 0 && aTrack.fKind[n - 1] == 2)
        source[n - 1] += closureStep * after * after / 2.0;
    }
    if (next >= 1.0)
      next -= 1.0;
    phase = next;
    source[n] = GlottalDerivative(phase) + correction + 0.06 * aNoise.Gauss();
  }

  // The vocal tract: a lattice filter on the interpolated reflection coefficients.
  std::vector<double> out(count, 0.0);
  std::array<double, cOrder + 1> reflection{};
  std::array<double, cOrder + 1> backward{};
  double ringing = 0.0;  // the filter's recent output, to skip silence once it has died away
  for (size_t n = 0; n < count; ++n) {
    double gain = 0.0;
    if (aTrack.fKind[n] != 0) {
      FrameAt(*aTrack.fSyllable[n], aTrack.fPosition[n], reflection, gain);
      gain *= aTrack.fEnvelope[n];
    } else if (ringing < 1e-9) {
      if (ringing > 0.0)
        backward.fill(0.0);
      ringing = 0.0;
      continue;
    }
    double forward = source[n] * gain;
    for (size_t m = cOrder; m >= 1; --m) {
      forward -= reflection[m] * backward[m - 1];
      backward[m] = backward[m - 1] + reflection[m] * forward;
    }
    backward[0] = forward;
    out[n] = forward;
    ringing = 0.99 * ringing + std::abs(forward);
  }
  return out;
}

// A small room: a feedback delay network of eight lines (Householder feedback) whose decay gives
// aSeconds to fall by 60 dB, with some damping of the highs; the wet signal only.
std::vector<float> RoomReverb(const std::vector<float>& aDry, int aRate, double aSeconds)
{
  constexpr std::array<int, 8> cLengths = {1031, 1327, 1523, 1709, 1951, 2113, 2339, 2557};
  std::array<std::vector<double>, 8> lines;
  std::array<size_t, 8> at{};
  std::array<double, 8> gains{};
  std::array<double, 8> damped{};
  for (size_t i = 0; i < 8; ++i) {
    lines[i].assign(static_cast<size_t>(cLengths[i]), 0.0);
    gains[i] = std::pow(10.0, -3.0 * cLengths[i] / (aSeconds * aRate));
  }
  std::vector<float> wet(aDry.size());
  for (size_t n = 0; n < aDry.size(); ++n) {
    std::array<double, 8> outs{};
    double sum = 0.0;
    for (size_t i = 0; i < 8; ++i) {
      outs[i] = lines[i][at[i]];
      sum += outs[i];
    }
    wet[n] = static_cast<float>(sum / 8.0);
    for (size_t i = 0; i < 8; ++i) {
      const double feedback = outs[i] - sum / 4.0;  // Householder: I - 2/N * ones
      damped[i] = 0.7 * (feedback * gains[i]) + 0.3 * damped[i];
      lines[i][at[i]] = damped[i] + aDry[n];
      at[i] = (at[i] + 1) % lines[i].size();
    }
  }
  return wet;
}

}  // namespace

tSungTake MakeSungTake(const std::vector<tSungPhraseNote>& aPhrase, const tSungTakeOptions& aOptions)
{
  tSungTake take;
  if (aPhrase.empty())
    return take;
  QStringList texts = {QStringLiteral("haa")};  // its "h" is the shape of the breaths
  for (const tSungPhraseNote& note : aPhrase)
    texts.append(note.fSyllable);
  if (!LearnSyllables(aOptions.fVoice, texts, take.fError))
    return take;
  const tSyllable* breathShape = KnownSyllable(aOptions.fVoice, QStringLiteral("haa"));

  // Placing the notes.
  std::vector<tPlacedNote> placed;
  struct tSpan
  {
    double fStart, fEnd;
  };
  std::vector<tSpan> breaths;
  double previousEnd = 0.3;
  double previousTail = 0.0;  // coda or breathy release of the note before
  for (size_t i = 0; i < aPhrase.size(); ++i) {
    tPlacedNote note;
    note.fNote = aPhrase[i];
    note.fSyllable = KnownSyllable(aOptions.fVoice, note.fNote.fSyllable);
    note.fDriftPhase = static_cast<double>(i);
    if (note.fSyllable->OnsetSeconds() > 0.0 || (note.fNote.fLegato && i > 0))
      note.fNote.fBreathyOnset = false;
    const double onset = note.fSyllable->OnsetSeconds() + (note.fNote.fBreathyOnset ? cBreathyOnset : 0.0);
    note.fLegato = note.fNote.fLegato && i > 0 && onset == 0.0 && previousTail == 0.0;
    if (note.fLegato) {
      placed.back().fLegatoNext = true;
      note.fVoicedStart = previousEnd;
      note.fGlideCents = 1200.0 * std::log2(NoteHertz(placed.back(), previousEnd - 1e-6) / note.fNote.fHertz);
    } else {
      const double breath = note.fNote.fBreathBefore ? 0.2 : 0.0;
      const double gap = std::max(note.fNote.fGapBefore, previousTail + onset + breath + 0.08);
      note.fVoicedStart = previousEnd + gap;
      if (note.fNote.fBreathBefore) {
        const double from = previousEnd + previousTail + 0.03;
        const double to = note.fVoicedStart - onset - 0.03;
        if (to - from >= 0.12)
          breaths.push_back({std::max(from, to - 0.4), to});
      }
    }
    note.fVoicedEnd = note.fVoicedStart + note.fNote.fSeconds;
    previousEnd = note.fVoicedEnd;
    const double coda = note.fSyllable->CodaSeconds();
    previousTail = coda > 0.0 ? coda : (note.fNote.fBreathyRelease ? cBreathyRelease : 0.0);
    placed.push_back(note);
  }
  // A legato note's predecessor has no breathy release.
  for (size_t i = 0; i + 1 < placed.size(); ++i)
    if (placed[i + 1].fLegato)
      placed[i].fNote.fBreathyRelease = false;
  const double total = previousEnd + previousTail + 0.6;
  const auto speechCount = static_cast<size_t>(std::ceil(total * cSpeechRate));

  // The voice: unvoiced onset, voiced nucleus, unvoiced coda or a breathy release.
  tTrack voice(speechCount);
  for (const tPlacedNote& note : placed) {
    const tSyllable* syllable = note.fSyllable;
    const double length = note.fVoicedEnd - note.fVoicedStart;
    const bool breathyRelease = note.fNote.fBreathyRelease && syllable->CodaSeconds() == 0.0;
    voice.Fill(note.fVoicedStart - syllable->OnsetSeconds(), note.fVoicedStart, 1, syllable,
               [&](size_t aN, double aSeconds) {
                 voice.fPosition[aN] = syllable->fNucleusStart - (note.fVoicedStart - aSeconds) / cFrameSeconds;
               });
    if (note.fNote.fBreathyOnset) {
      // The breath starts before the voice: the first vowel shape whispered, rising.
      const double vowel = NucleusPosition(*syllable, false, std::min(0.1, length), length);
      voice.Fill(note.fVoicedStart - cBreathyOnset, note.fVoicedStart, 1, syllable, [&](size_t aN, double aSeconds) {
        voice.fPosition[aN] = vowel;
        voice.fEnvelope[aN] = 0.25 * (1.0 - (note.fVoicedStart - aSeconds) / cBreathyOnset);
      });
    }
    voice.Fill(note.fVoicedStart, note.fVoicedEnd, 2, syllable, [&](size_t aN, double aSeconds) {
      voice.fPosition[aN] =
          NucleusPosition(*syllable, note.fLegatoNext || breathyRelease, aSeconds - note.fVoicedStart, length);
      voice.fHertz[aN] = NoteHertz(note, aSeconds);
    });
    if (breathyRelease) {
      // The voice stops while the breath goes on: the vowel whispered, fading.
      const double steady = NucleusPosition(*syllable, true, length, length);
      voice.Fill(note.fVoicedEnd, note.fVoicedEnd + cBreathyRelease, 1, syllable, [&](size_t aN, double aSeconds) {
        voice.fPosition[aN] = steady;
        voice.fEnvelope[aN] = 0.3 * (1.0 - (aSeconds - note.fVoicedEnd) / cBreathyRelease);
      });
    } else {
      voice.Fill(note.fVoicedEnd, note.fVoicedEnd + syllable->CodaSeconds(), 1, syllable,
                 [&](size_t aN, double aSeconds) {
                   voice.fPosition[aN] = syllable->fNucleusEnd + (aSeconds - note.fVoicedEnd) / cFrameSeconds;
                 });
    }
  }
  // Breaths: the "h" of the voice, stretched, rising and falling.
  tTrack breath(speechCount);
  const double breathFrom = breathShape->fFirst;
  const double breathTo = breathShape->fNucleusStart > breathShape->fFirst ? breathShape->fNucleusStart - 1
                                                                           : breathShape->fNucleusStart + 4;
  for (const tSpan& span : breaths)
    breath.Fill(span.fStart, span.fEnd, 1, breathShape, [&](size_t aN, double aSeconds) {
      const double share = (aSeconds - span.fStart) / (span.fEnd - span.fStart);
      breath.fPosition[aN] = breathFrom + share * (breathTo - breathFrom);
      const double rise = std::sin(std::numbers::pi * share);
      breath.fEnvelope[aN] = rise * rise;
    });

  tNoise noise(aOptions.fSeed * 7u + 3u);
  const std::vector<double> sungSpeech = Render(voice, noise);
  const std::vector<double> breathSpeech = Render(breath, noise);

  // To the microphone's rate, with the truth.
  take.fSamples = DoubleRate(sungSpeech);
  const std::vector<float> breathSamples = DoubleRate(breathSpeech);
  const size_t count = take.fSamples.size();
  take.fHertz.assign(count, 0.0f);
  for (const tPlacedNote& note : placed) {
    const auto from = static_cast<size_t>(std::ceil(note.fVoicedStart * take.fRate));
    const auto to = std::min(count, static_cast<size_t>(std::ceil(note.fVoicedEnd * take.fRate)));
    for (size_t n = from; n < to; ++n)
      take.fHertz[n] = static_cast<float>(NoteHertz(note, static_cast<double>(n) / take.fRate));
    take.fNotes.push_back({note.fVoicedStart, note.fVoicedEnd, note.fNote.fHertz, !note.fLegato, note.fNote.fSyllable});
  }

  // Levels: the voiced parts at fVoicedDbfs, each breath fBreathDb below them.
  double sum = 0.0;
  size_t voicedCount = 0;
  for (size_t n = 0; n < count; ++n)
    if (take.fHertz[n] > 0.0f) {
      sum += static_cast<double>(take.fSamples[n]) * take.fSamples[n];
      ++voicedCount;
    }
  const double voicedRms = std::pow(10.0, aOptions.fVoicedDbfs / 20.0);
  const double scale =
      voicedRms / std::sqrt(std::max(sum / static_cast<double>(std::max<size_t>(voicedCount, 1)), 1e-20));
  for (float& sample : take.fSamples)
    sample = static_cast<float>(sample * scale);
  for (const tSpan& span : breaths) {
    const auto from = static_cast<size_t>(span.fStart * take.fRate);
    const auto to = std::min(count, static_cast<size_t>(span.fEnd * take.fRate));
    double energy = 0.0;
    for (size_t n = from; n < to; ++n)
      energy += static_cast<double>(breathSamples[n]) * breathSamples[n];
    const double rms = std::sqrt(energy / static_cast<double>(std::max<size_t>(to - from, 1)));
    const double factor = rms > 0.0 ? voicedRms * std::pow(10.0, aOptions.fBreathDb / 20.0) / rms : 0.0;
    // The filter rings on a little after the span.
    for (size_t n = from; n < std::min(count, to + take.fRate / 50); ++n)
      take.fSamples[n] += static_cast<float>(breathSamples[n] * factor);
  }

  // The room: reverberation of everything sung and breathed, then its noise.
  if (aOptions.fReverbSeconds > 0.0) {
    const std::vector<float> wet = RoomReverb(take.fSamples, take.fRate, aOptions.fReverbSeconds);
    double dryEnergy = 0.0, wetEnergy = 0.0;
    for (size_t n = 0; n < count; ++n) {
      dryEnergy += static_cast<double>(take.fSamples[n]) * take.fSamples[n];
      wetEnergy += static_cast<double>(wet[n]) * wet[n];
    }
    const double factor =
        wetEnergy > 0.0 ? std::sqrt(dryEnergy / wetEnergy) * std::pow(10.0, aOptions.fReverbDb / 20.0) : 0.0;
    for (size_t n = 0; n < count; ++n)
      take.fSamples[n] += static_cast<float>(wet[n] * factor);
  }
  if (aOptions.fRoomNoiseDbfs > -120.0) {
    tNoise roomNoise(aOptions.fSeed * 31u + 11u);
    std::vector<double> pink(count);
    double b0 = 0, b1 = 0, b2 = 0, energy = 0.0;
    for (size_t n = 0; n < count; ++n) {
      const double white = roomNoise.Gauss();
      b0 = 0.99765 * b0 + white * 0.0990460;
      b1 = 0.96300 * b1 + white * 0.2965164;
      b2 = 0.57000 * b2 + white * 1.0526913;
      pink[n] = b0 + b1 + b2 + white * 0.1848;
      energy += pink[n] * pink[n];
    }
    const double factor =
        std::pow(10.0, aOptions.fRoomNoiseDbfs / 20.0) / std::sqrt(energy / static_cast<double>(count));
    for (size_t n = 0; n < count; ++n)
      take.fSamples[n] += static_cast<float>(pink[n] * factor);
  }

  if (aOptions.fHumDbfs > -120.0) {
    // A fan or transformer: a hum of six harmonics whose pitch wanders a little.
    tNoise wander(aOptions.fSeed * 17u + 7u);
    std::vector<double> hum(count);
    double phase = 0.0, drift = 0.0, energy = 0.0;
    for (size_t n = 0; n < count; ++n) {
      if (n % 441 == 0)
        drift = 0.98 * drift + 0.02 * wander.Gauss();
      phase += aOptions.fHumHertz * (1.0 + 0.004 * drift) / take.fRate;
      phase -= std::floor(phase);
      for (int k = 1; k <= 6; ++k)
        hum[n] += std::sin(2.0 * std::numbers::pi * k * phase) / k;
      energy += hum[n] * hum[n];
    }
    const double factor = std::pow(10.0, aOptions.fHumDbfs / 20.0) / std::sqrt(energy / static_cast<double>(count));
    for (size_t n = 0; n < count; ++n)
      take.fSamples[n] += static_cast<float>(hum[n] * factor);
  }

  if (aOptions.fOverdriveDb > 0.0) {
    const auto overdrive = static_cast<float>(std::pow(10.0, aOptions.fOverdriveDb / 20.0));
    for (float& sample : take.fSamples)
      sample = std::clamp(sample * overdrive, -1.0f, 1.0f);
  }
  return take;
}
