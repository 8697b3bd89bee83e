// The screen tour: the microphone wizard, and the singer behind the tour's microphone.

#include "kv_screentour.h"

#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uCtrlSkinBtn.h"
#include "foundation/uProgStr.h"
#include "kernel/frCustomMessageBox.h"
#include "screens/setup/frMicTuningWizard.h"
#include "sound/uAudioInput.h"

#include <QPushButton>
#include <QTextBrowser>
#include <QAction>
#include <QDir>
#include <QFile>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvScreenTour {

// ---------------------------------------------------------------------------------------------
// The singer

tSinger::~tSinger()
{
  {
    std::lock_guard lock(fLock);
    fStop = true;
  }
  fWake.notify_all();
  if (fThread.joinable())
    fThread.join();
  if (fPipe >= 0)
    ::close(fPipe);
}

bool tSinger::Open(const QString& aTakes, const QString& aHome)
{
  for (int midi = 36; midi <= 84; ++midi) {
    QFile file(QDir(aTakes).filePath(QStringLiteral("tone-%1.raw").arg(midi)));
    if (!file.open(QIODevice::ReadOnly))
      return false;
    const QByteArray bytes = file.readAll();
    std::vector<int16_t>& take = fTakes[size_t(midi - 36)];
    take.resize(size_t(bytes.size() / 2));
    std::memcpy(take.data(), bytes.constData(), take.size() * 2);
  }
  const QString pipe = QDir(aHome).filePath(QStringLiteral("microphone.pipe"));
  if (::mkfifo(pipe.toLocal8Bit().constData(), 0600) != 0)
    return false;
  // Read and write: the device's opens never wait for a writer, and the pipe is never closed
  // under the device.
  fPipe = ::open(pipe.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fPipe < 0)
    return false;
  fcntl(fPipe, F_SETPIPE_SZ, 4 * cChunkFrames * 2);
  fHome = aHome;
  fPipePath = pipe;
  if (!WriteConfig(true))
    return false;
  fThread = std::thread([this] { Loop(); });
  return true;
}

bool tSinger::WriteConfig(bool aCapture)
{
  // The default device: no playback (as on a machine without a sound card), capture from the
  // pipe, at the format, channels and rate the program records (no converting plugin between);
  // or, without a microphone, no capture either. (ALSA reads the file again when it changed.)
  QFile config(QDir(fHome).filePath(QStringLiteral(".asoundrc")));
  if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  if (aCapture)
    config.write("pcm.!default {\n  type asym\n  playback.pcm \"hw:0\"\n  capture.pcm {\n    type file\n"
                 "    slave.pcm { type null }\n    file \"/dev/null\"\n    infile \"" +
                 fPipePath.toUtf8() + "\"\n    format \"raw\"\n  }\n}\n");
  else
    config.write("pcm.!default {\n  type asym\n  playback.pcm \"hw:0\"\n  capture.pcm \"hw:0\"\n}\n");
  return config.error() == QFileDevice::NoError;
}

bool tSinger::SetCaptureDevice(bool aPresent)
{
  return IsOpen() && WriteConfig(aPresent);
}

void tSinger::SingNotes(const std::vector<std::pair<int, int>>& aNotes)
{
  std::vector<int16_t> samples;
  for (const auto& [midi, ms] : aNotes) {
    const size_t count = size_t(std::max(0, ms)) * cRate / 1000;
    const size_t sung = count > size_t(cRate / 25) ? count - size_t(cRate / 25) : 0;
    const std::vector<int16_t>* take = midi >= 36 && midi <= 84 ? &fTakes[size_t(midi - 36)] : nullptr;
    const size_t fade = size_t(cRate / 50);
    for (size_t i = 0; i < count; ++i) {
      double value = 0;
      if (take && !take->empty() && i < sung) {
        // A note longer than the take holds on in its last second, read back and forth.
        size_t at = i;
        const size_t loop = size_t(cRate);
        if (take->size() > 2 * loop && at >= take->size() - loop / 4) {
          const size_t start = take->size() - loop - loop / 4;
          const size_t pos = (at - start) % (2 * loop);
          at = start + (pos < loop ? pos : 2 * loop - pos);
        }
        value = (*take)[std::min(at, take->size() - 1)];
        if (sung - i < fade)
          value *= double(sung - i) / double(fade);
      }
      samples.push_back(int16_t(value));
    }
  }
  std::lock_guard lock(fLock);
  fQueue.assign(samples.begin(), samples.end());
}

void tSinger::Hush()
{
  std::lock_guard lock(fLock);
  fQueue.clear();
  char drain[16384];
  while (fPipe >= 0 && ::read(fPipe, drain, sizeof drain) > 0) {
  }
}

void tSinger::Loop()
{
  using clock = std::chrono::steady_clock;
  const auto period = std::chrono::microseconds(int64_t(cChunkFrames) * 1000000 / cRate);
  auto due = clock::now();
  std::vector<int16_t> chunk(cChunkFrames);
  std::unique_lock lock(fLock);
  while (!fStop) {
    for (int16_t& sample : chunk) {
      sample = fQueue.empty() ? int16_t(0) : fQueue.front();
      if (!fQueue.empty())
        fQueue.pop_front();
    }
    int waiting = 0;
    if (::ioctl(fPipe, FIONREAD, &waiting) == 0 && waiting <= cChunkFrames * 2)
      (void)!::write(fPipe, chunk.data(), chunk.size() * 2);
    due += period;
    fWake.wait_until(lock, due, [this] { return fStop; });
  }
}

// ---------------------------------------------------------------------------------------------
// The microphone wizard

void tTour::MicWizard()
{
  GoHome();
  auto shown = [] { return tMicTuningFrame::Instance() && tMicTuningFrame::Instance()->Rectangle_Main->isVisible(); };
  auto close = [this] {
    fSinger.Hush();
    // The wizard's own Close.
    if (tMicTuningFrame* wizard = tMicTuningFrame::Instance(); wizard && wizard->Label_Skip->isVisible())
      Click(wizard->Label_Skip);
    WaitFor([this] { return Form()->Rectangle_PopUp()->isHidden(); }, QStringLiteral("the wizard closed"), 3000);
    Settle();
  };
  // The first page, as a lesson's introduction opens it before a sung lesson with a microphone
  // present (nobody sings yet); its help button opens the second page.
  fSinger.Hush();
  Form()->ShowMicTuningWizard(false, false, tMicWizardConfigMode::mcmLessonIntro);
  if (!WaitFor(shown, QStringLiteral("the microphone wizard"))) {
    Miss(QStringLiteral("mic-wizard"), QStringLiteral("not shown"));
    return;
  }
  Settle();
  if (tMicTuningFrame::Instance()->IsShowingPage2())
    Miss(QStringLiteral("mic-wizard"), QStringLiteral("the first page did not show (no microphone?)"));
  else
    Shot(QStringLiteral("mic-wizard"));
  Click(tMicTuningFrame::Instance()->Button_Help);
  if (WaitFor([] { return tMicTuningFrame::Instance()->IsShowingPage2(); }, QStringLiteral("the second page"), 3000))
    Shot(QStringLiteral("mic-wizard-page-2"));
  else
    Miss(QStringLiteral("mic-wizard-page-2"), QStringLiteral("not shown"));
  close();
  // From the menu: the second page at once; a sung tone shows its name, its frequency and the
  // check mark.
  QAction* item = Form()->MenuAction(QStringLiteral("MenuItem_MicTuningWiz"));
  item->setVisible(true);
  item->trigger();
  if (WaitFor(shown, QStringLiteral("the microphone wizard from the menu"))) {
    Settle();
    if (fSinger.IsOpen()) {
      fSinger.SingTone(57, 6000);
      if (WaitFor([] { return tMicTuningFrame::Instance()->Label_CheckMark->isVisible(); },
                  QStringLiteral("the sung tone heard"), 8000)) {
        Settle();
        Shot(QStringLiteral("mic-wizard-tone"));
      } else {
        Miss(QStringLiteral("mic-wizard-tone"), QStringLiteral("the sung tone was not heard"));
      }
    } else {
      Miss(QStringLiteral("mic-wizard-tone"), QStringLiteral("no microphone (no sung takes given)"));
    }
  } else {
    Miss(QStringLiteral("mic-wizard-tone"), QStringLiteral("not shown"));
  }
  close();
  // The clap calibration, as a clapping exercise asks for it.
  Form()->ShowMicTuningWizard(true, false, tMicWizardConfigMode::mcmConfiguration);
  if (WaitFor(shown, QStringLiteral("the clap calibration"))) {
    Settle();
    Shot(QStringLiteral("mic-wizard-claps"));
  } else {
    Miss(QStringLiteral("mic-wizard-claps"), QStringLiteral("not shown"));
  }
  close();
  NoMicrophone();
  GoHome();
}

void tTour::NoMicrophone()
{
  GoHome();
  // The wizard itself says that no microphone was found (its subtitle, on its full page), and no
  // message box repeats it over the panel.
  const QString text = gProgStr.Lines(227);
  const QString state = QStringLiteral("mic-wizard-no-microphone");
  if (!gAudioInput) {
    Miss(state, QStringLiteral("no audio input"));
    return;
  }
  // The microphone unplugged: the program reads its device list again and finds no input.
  gAudioInput->Stop();
  gAudioInput->CloseDevice();
  fSinger.SetCaptureDevice(false);
  gAudioInput->UpdateDevices();
  // The microphone wizard from the menu: no microphone is found.
  QAction* item = Form()->MenuAction(QStringLiteral("MenuItem_MicTuningWiz"));
  item->setVisible(true);
  item->trigger();
  const auto shown = [text] {
    tMicTuningFrame* wizard = tMicTuningFrame::Instance();
    return wizard && wizard->Rectangle_Main->isVisible() && wizard->Label_SubTitle->text().startsWith(text);
  };
  if (WaitFor(shown, QStringLiteral("the wizard saying that no microphone was found"), 5000)) {
    Settle();
    Shot(state);
    for (auto* frame : Form()->findChildren<tCustomMessageBoxFrame*>())
      if (frame->isVisible()) {
        Note(QStringLiteral("     (a message box came up over the wizard: \"%1\")")
                 .arg(frame->HtPanel_Message->toPlainText().simplified()));
        if (frame->fButtons[0])
          Click(frame->fButtons[0]);
        Settle();
      }
  } else {
    Miss(state, QStringLiteral("not shown"));
  }
  if (tMicTuningFrame* wizard = tMicTuningFrame::Instance(); wizard && wizard->Rectangle_Main->isVisible()) {
    if (!wizard->Label_Skip->isVisible())
      Click(wizard->Button_Help);
    Settle();
    Click(wizard->Label_Skip);
  }
  WaitFor([this] { return Form()->Rectangle_PopUp()->isHidden(); }, QStringLiteral("the wizard closed"), 3000);
  // The microphone plugged in again.
  fSinger.SetCaptureDevice(true);
  gAudioInput->UpdateDevices();
  QStringList devices;
  gAudioInput->ListDevices(devices);
  if (fSinger.IsOpen() && devices.isEmpty())
    Note(QStringLiteral("     (the microphone did not come back)"));
  Settle();
}

}  // namespace kvScreenTour
