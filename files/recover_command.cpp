/*
 * Recovers an interrupted recording from the command line. RecoverInterrupted asks a
 * RecordingGuard for the recording left marked in the work folder and moves it aside as a Start
 * would; failing that, it reads the newest interrupted file. It then writes a data file holding
 * the recording's logger, fuel, comments and log. The output name comes from DataFileFor unless a
 * save file is given, and Refusal stops the run when the output would be the raw recording itself.
 * Engine data recorded beside the raw file is paired again with the log's lines and saved beside
 * the data file. The RecoverOutcome's exit code tells which step ended the run.
 */
#include "files/recover_command.h"

#include <QDir>
#include <QFileInfo>

#include "acquisition/recording_guard.h"
#include "base/engine_file.h"
#include "base/file_io.h"
#include "base/fuel_settings.h"
#include "files/data_file.h"
#include "files/engine_beside.h"

namespace {
const QString kDataExtension = QStringLiteral(".qmr");

// "Interrupted 2026-12-14 05-43-18.qmr" in `folder`, numbered when taken.
QString DataFileFor(const QString& rawPath, const QString& folder) {
  // completeBaseName drops only the last suffix, so a raw name with dots inside keeps everything
  // before its final dot.
  const QString base = QFileInfo(rawPath).completeBaseName();
  const QDir dir(folder);
  QString path = dir.filePath(base + kDataExtension);
  // Tries "name (2).qmr", then "name (3).qmr" and so on, and takes the first path where no file
  // exists.
  for (int n = 2; QFileInfo::exists(path); ++n)
    path = dir.filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(kDataExtension));
  return path;
}

// Exit code 1 with nothing written, because writing over the raw recording would destroy the
// readings being recovered.
RecoverOutcome Refusal(const QString& output) {
  return {1, QString(),
          output + QStringLiteral(": is the interrupted recording being read; name another "
                                  "file with --save")};
}
}  // namespace

RecoverOutcome RecoverInterrupted(const QString& workFolder, const QString& dataFolder,
                                  const QString& saveFile) {
  RecordingGuard guard(workFolder);
  std::optional<InterruptedRecording> recording = guard.FindInterrupted();
  if (recording) {
    // Checked before MoveAside, because after the move the recording's path no longer names the
    // file the user gave.
    if (!saveFile.isEmpty() && IsSameFile(recording->rawPath, saveFile)) return Refusal(saveFile);
    // Kept in a file of its own first, as a Start would keep it; when it will
    // not move, it is read where it is.
    if (const std::optional<QString> moved = guard.MoveAside(*recording))
      if (std::optional<InterruptedRecording> kept = ReadInterruptedFile(*moved))
        recording = std::move(kept);
  } else if (const QString newest = guard.NewestInterruptedFile(); !newest.isEmpty()) {
    // The fallback reads the newest file where it is, and the result stays empty when that file
    // cannot be read.
    recording = ReadInterruptedFile(newest);
  }
  // A recording with no readings counts as nothing to recover and gets exit code 2.
  if (!recording || recording->readingCount == 0)
    return {2, QString(),
            QStringLiteral("Nothing to recover: no interrupted recording in %1.")
                .arg(QFileInfo(guard.RawPath()).absolutePath())};

  const QString output =
      saveFile.isEmpty() ? DataFileFor(recording->rawPath, dataFolder) : saveFile;
  // Checked again against the path the recording is now read from, which differs from the first
  // check after a move or the fallback.
  if (IsSameFile(recording->rawPath, output)) return Refusal(output);
  DataFileContent content;
  content.loggerModel = recording->mark.loggerModel;
  content.channelCount = kAFChannelCount;
  content.fuelType = KnownFuel(recording->mark.fuelType);
  QByteArray comments;
  // A missing or unreadable comments file leaves the comments empty, and the bytes are taken as
  // Latin-1.
  if (!recording->commentsPath.isEmpty() && ReadWholeFile(recording->commentsPath, comments).ok())
    content.comments = QString::fromLatin1(comments);
  content.log = recording->log;
  // Only the default data folder is created here.
  if (saveFile.isEmpty()) QDir().mkpath(dataFolder);
  if (const FileResult written = SaveWholeFile(output, DataFileBytes(content)); !written.ok())
    return {1, QString(), output + QStringLiteral(": ") + written.reason};
  // The engine data recorded beside the raw file go beside the data file,
  // paired again with the lines the data file holds.
  QByteArray engine;
  // The engine bytes are rebuilt against the log's non-empty lines. When no engine file is read,
  // engine stays empty for SaveEngineBeside.
  if (!recording->enginePath.isEmpty() && ReadWholeFile(recording->enginePath, engine).ok()) {
    const QStringList lines = recording->log.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    engine = EngineCompanionBytes(lines, EngineValuesOf(engine, lines));
  }
  if (const FileResult written = SaveEngineBeside(output, engine); !written.ok())
    return {1, output, EngineNotSavedText(output, written)};
  return {0, output, QString()};
}
