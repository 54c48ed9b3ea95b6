// The engine's side of a recording: the OBD-II adapter runs from Start to
// Stop on its own port and signals, and each logged reading takes the values
// it holds for that moment. With the raw file, the values go to a file of
// their own beside it, row by row and on the disk as the raw file's lines are,
// so the raw file keeps its bytes and a crash keeps both.
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "acquisition/obd_adapter.h"
#include "acquisition/qt_obd_port.h"
#include "acquisition/recorder.h"
#include "base/engine_file.h"
#include "base/prompts.h"

namespace {
QString EngineFileFailedText(const QString& path, const QString& reason) {
  return QStringLiteral("The engine data file could not be written:\n\n") + path +
         QStringLiteral("\n\n") + reason +
         QStringLiteral(
             "\n\nThe recording goes on; its readings and its engine data are kept in "
             "the window until it is saved.");
}

// Puts what was written on the disk, as the raw file's lines are.
bool WriteSynced(QFile& file, const QByteArray& bytes) {
  if (file.write(bytes) != bytes.size() || !file.flush()) return false;
#ifdef Q_OS_UNIX
  if (::fdatasync(file.handle()) != 0) return false;
#endif
  return true;
}
}  // namespace

QString Recorder::EnginePath() const { return EngineCompanionPath(RawPath()); }

void Recorder::SetEngineSource(const EngineSource& source) {
  engineSource_ = source;
  if (source.IsNone() || adapter_) return;
  obdPort_ = new QtObdPort(this);
  adapter_ = new ObdAdapter(obdPort_, clock_, this);
}

void Recorder::StartEngine() {
  CloseEngineFile();
  lastEngine_ = {};
  if (RawFileOpen()) {
    const QString path = EnginePath();
    if (engineSource_.IsNone()) {
      // A raw file made afresh has no engine data; one left from an earlier
      // recording would be taken for this one's after a crash.
      if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) QFile::remove(path);
    } else {
      auto file = std::make_unique<QFile>(path);
      if (file->open(QIODevice::WriteOnly | QIODevice::Truncate) &&
          WriteSynced(*file, EngineCompanionHeader())) {
        engineFile_ = std::move(file);
      } else {
        prompts_.Message(EngineFileFailedText(path, file->errorString()));
      }
    }
  }
  if (engineSource_.IsNone()) {
    if (adapter_) adapter_->Stop();
    return;
  }
  if (!engineSource_.device.isEmpty())
    adapter_->Start(engineSource_.device);
  else
    adapter_->Start(guard_.WorkFolder(), engineSource_.portNumber);
}

void Recorder::StopEngine() {
  if (adapter_) adapter_->Stop();
  CloseEngineFile();
}

void Recorder::CloseEngineFile() {
  if (engineFile_) engineFile_->close();
  engineFile_.reset();
}

void Recorder::TakeEngineValues(const QString& line, double monotonicSeconds) {
  lastEngine_ = adapter_ && adapter_->CurrentState() != ObdAdapter::State::Stopped
                    ? adapter_->ValuesAt(monotonicSeconds)
                    : EngineValues{};
  if (!engineFile_ || settings_.recordToFile != 1 || lastEngine_.IsEmpty()) return;
  if (WriteSynced(*engineFile_, EngineCompanionRow(line, lastEngine_))) return;
  // Told once; the raw file goes on as it was. What the file lost, the
  // window's log still holds for the save. The box waits until this pass is
  // over: shown inside it, it would hold every pass back while it is open,
  // and the readings of that time would never be logged.
  const QString text = EngineFileFailedText(EnginePath(), engineFile_->errorString());
  CloseEngineFile();
  QTimer::singleShot(0, this, [this, text] { prompts_.Message(text); });
}
