#pragma once
// frmSeek, the "File Seek" window: the user picks a volume, Search walks it
// for the file named in AppState::seekFileName, and the path chosen goes back
// in seekFileName when the window closes.

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>

#include "tools/folder_walk.h"

class Prompts;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// One entry of the volume list: the text shown (and named in the not-found
// message) and the folder a search starts from.
struct SeekVolume {
  QString text;
  QString rootPath;
};

// Where the window gets its volumes and its view of the file system.
struct SeekEnvironment {
  std::function<QList<SeekVolume>()> volumes;
  std::function<std::unique_ptr<FolderSource>(const QString& rootPath)> folderSource;
};

// What the window works on: the file to look for, which also takes the path
// chosen; the prompts for its messages; and whom to hand activation back to
// when it closes.
struct SeekContext {
  QString* seekFileName = nullptr;
  Prompts* prompts = nullptr;
  std::function<void()> handBack;
};

// The mounted volumes through QStorageInfo and the file system through QDir.
SeekEnvironment SystemSeekEnvironment();

// Index of the volume that stands where drive C stood: the root volume "/"
// (drive C on Windows); the first volume when there is none such, -1 when the
// list is empty.
int DefaultVolumeIndex(const QList<SeekVolume>& volumes);

class SeekDialog : public QDialog {
  Q_OBJECT
 public:
  explicit SeekDialog(SeekContext context, SeekEnvironment environment = SystemSeekEnvironment(),
                      QWidget* parent = nullptr);
  ~SeekDialog() override;

  // Search (0), Cancel/Halt (1), Use (2).
  void Command1_Click(int Index);
  void List1_DblClick();

  // True while a walk runs.
  bool Searching() const;

  QLabel* Label2 = nullptr;      // the prompt
  QComboBox* Drive1 = nullptr;   // the volumes
  QLabel* Label1 = nullptr;      // the match count
  QListWidget* List1 = nullptr;  // one full path per match
  QPushButton* Command1[3] = {};
  QFrame* Frame3D1 = nullptr;  // the choosing instructions, shown for several matches
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;  // "Folders Searched:"
  QLabel* Label5 = nullptr;  // the folder count

 protected:
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  void BuildControls();
  void Search();
  void HaltOrCancel();
  void TakeEntry(const QString& entry);
  QString PromptText() const;

  SeekContext context_;
  SeekEnvironment environment_;
  QList<SeekVolume> volumes_;
  std::unique_ptr<FolderSource> source_;
  FolderWalk walk_;
  bool closed_ = false;
};

// How ViewWebSite shows frmSeek: modally, waiting until it closes. Tests put in
// an opener of their own to drive the window without a modal loop; an empty
// opener brings back the real one.
using SeekDialogOpener = std::function<void(SeekContext& context)>;
void SetSeekDialogOpener(SeekDialogOpener opener);
void ShowSeekDialogModally(SeekContext context, QWidget* parent);
