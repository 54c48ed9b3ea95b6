/*
 * Runs the file seek window. The user picks a mounted volume, Search walks it with FolderWalk for
 * the name held in the shared seekFileName string, and a chosen list entry is written back into
 * that string before the dialog closes. The walk runs on the GUI thread, and each folder it enters
 * updates the folder count and runs pending events, which is how Halt, Use and the close box act
 * mid-walk. Accept, Cancel and the close box end in done, which halts the walk and runs the
 * caller's hand-back once. ShowSeekDialogModally hands the context to a replaceable opener when
 * one is set, and otherwise shows a real dialog over the system's volumes.
 */
#include "tools/seek_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <algorithm>

#include "base/event_loop.h"
#include "base/layout_helpers.h"
#include "base/paths.h"
#include "base/prompts.h"

namespace {

// Like the about box's helper, but without an alignment.
QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& place, const QFont& font) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(place);
  label->setFont(font);
  return label;
}

const QString kHaltQuestion = QStringLiteral("Halt searching for file ?");
const QString kHaltTitle = QStringLiteral("                   Halt ?                    ");

// A function-local static built on first use. While it is empty, the real dialog is shown.
SeekDialogOpener& Opener() {
  static SeekDialogOpener opener;
  return opener;
}

}  // namespace

SeekEnvironment SystemSeekEnvironment() {
  SeekEnvironment environment;
  environment.volumes = [] {
    QList<SeekVolume> volumes;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
      // Volumes that are not valid or not ready, such as an empty drive, are not offered.
      if (!volume.isValid() || !volume.isReady()) continue;
      const QString root = QDir::toNativeSeparators(volume.rootPath());
      QString text = root;
      // The entry text is the native root, plus the volume name in brackets when there is one: "/"
      // named "data" shows as "/ [data]".
      if (!volume.name().isEmpty())
        text += QStringLiteral(" [") + volume.name() + QStringLiteral("]");
      volumes.append(SeekVolume{text, root});
    }
    // Sorted by root path, so the order does not depend on the order of the mount table.
    std::sort(volumes.begin(), volumes.end(),
              [](const SeekVolume& a, const SeekVolume& b) { return a.rootPath < b.rootPath; });
    return volumes;
  };
  // A fresh source for each search, rooted at the chosen volume so that a Unix walk stays on it.
  environment.folderSource = [](const QString& rootPath) -> std::unique_ptr<FolderSource> {
    return std::make_unique<QDirFolderSource>(rootPath);
  };
  return environment;
}

// The first "C:" volume on Windows or "/" elsewhere, else the first volume; -1 for an empty list,
// which leaves the combo box with no selection.
int DefaultVolumeIndex(const QList<SeekVolume>& volumes) {
  for (int i = 0; i < volumes.size(); ++i) {
#ifdef Q_OS_WIN
    if (volumes[i].rootPath.startsWith(QStringLiteral("C:"), Qt::CaseInsensitive)) return i;
#else
    if (volumes[i].rootPath == QStringLiteral("/")) return i;
#endif
  }
  return volumes.isEmpty() ? -1 : 0;
}

SeekDialog::SeekDialog(SeekContext context, SeekEnvironment environment, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), environment_(std::move(environment)) {
  setObjectName(QStringLiteral("frmSeek"));
  setWindowTitle(QStringLiteral("File Seek"));
  BuildControls();
  // Because events run here, inside Search, the dialog can reach done through Use, a double-click
  // or the close box before Search returns; Search checks closed_ afterwards.
  walk_.folderEntered = [this](int foldersSearched) {
    Label5->setText(FoldersSearchedText(foldersSearched));
    // Halt, and the window's other controls, act here.
    LetEventsRun();
  };
  walk_.entryAdded = [this](const QString& entry, const QString& countText) {
    List1->addItem(entry);
    Label1->setText(countText);
  };

  // Opening: a fresh list and count, the volume where drive C stood.
  Label1->clear();
  List1->clear();
  // An environment without a volumes function gives an empty list and no selection.
  volumes_ = environment_.volumes ? environment_.volumes() : QList<SeekVolume>();
  for (const SeekVolume& volume : volumes_) Drive1->addItem(volume.text);
  Drive1->setCurrentIndex(DefaultVolumeIndex(volumes_));
  Label2->setText(PromptText());
}

SeekDialog::~SeekDialog() = default;

void SeekDialog::BuildControls() {
  move(TwipsToPixels(1095), TwipsToPixels(1485));
  // The controls reach 4575 twips down; the client area is made as tall as the
  // window was designed, so the instructions frame is not cut off.
  setFixedSize(TwipsToPixels(4800), TwipsToPixels(4680));
  const QFont bold = SansFont(8.25, true);
  const QFont plain = SansFont(8.25, false);

  Label2 = MakeLabel(this, "Label2", TwipsRect(120, 120, 4455, 375), bold);
  Drive1 = new QComboBox(this);
  Drive1->setObjectName(QStringLiteral("Drive1"));
  Drive1->setGeometry(TwipsRect(120, 600, 4455, 315));
  Drive1->setFont(bold);
  Label1 = MakeLabel(this, "Label1", TwipsRect(120, 1080, 3735, 255), bold);
  List1 = new QListWidget(this);
  List1->setObjectName(QStringLiteral("List1"));
  List1->setGeometry(TwipsRect(120, 1320, 4455, 1395));
  List1->setFont(plain);
  List1->setUniformItemSizes(true);

  // Each connect below captures its own index, so all three buttons share Command1_Click.
  const char* const names[3] = {"Command1_0", "Command1_1", "Command1_2"};
  const QString captions[3] = {QStringLiteral("Search"), QStringLiteral("Cancel/Halt"),
                               QStringLiteral("Use")};
  const QRect places[3] = {TwipsRect(120, 2880, 1215, 375), TwipsRect(1680, 2880, 1335, 375),
                           TwipsRect(3360, 2880, 1215, 375)};
  for (int i = 0; i < 3; ++i) {
    Command1[i] = new QPushButton(captions[i], this);
    Command1[i]->setObjectName(QString::fromLatin1(names[i]));
    Command1[i]->setGeometry(places[i]);
    Command1[i]->setFont(bold);
    Command1[i]->setAutoDefault(false);
    connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
  }
  // Use stays hidden until a walk is halted or finds more than one match.
  Command1[2]->hide();

  Label4 = MakeLabel(this, "Label4", TwipsRect(120, 3480, 1935, 255), bold);
  Label4->setText(QStringLiteral("Folders Searched:"));
  Label5 = MakeLabel(this, "Label5", TwipsRect(2160, 3480, 1455, 255), bold);

  // The frame lies over the folder count when it shows.
  Frame3D1 = new QFrame(this);
  Frame3D1->setObjectName(QStringLiteral("Frame3D1"));
  Frame3D1->setGeometry(TwipsRect(120, 3360, 4455, 1215));
  Frame3D1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Frame3D1->setLineWidth(2);
  Frame3D1->setAutoFillBackground(true);
  Label3 = MakeLabel(Frame3D1, "Label3", TwipsRect(120, 240, 4215, 855), plain);
  Label3->setWordWrap(true);
  Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Hidden until a walk finds several matches; then it is raised over the folder count.
  Frame3D1->hide();

  connect(List1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });
}

// context_.seekFileName must point to a live string for the dialog's whole life: PromptText and
// Search read it, and TakeEntry and Cancel write it.
QString SeekDialog::PromptText() const {
  return QStringLiteral("Select Drive to Search for ") + (*context_.seekFileName) +
         QStringLiteral("\nThen click on the Search Button");
}

bool SeekDialog::Searching() const { return walk_.Searching(); }

void SeekDialog::Command1_Click(int Index) {
  switch (Index) {
    case 0:
      Search();
      break;
    case 1:
      HaltOrCancel();
      break;
    case 2: {
      // With nothing selected there is no path to hand back: like Cancel.
      const QList<QListWidgetItem*> selected = List1->selectedItems();
      TakeEntry(selected.isEmpty() ? QString() : selected.constFirst()->text());
      break;
    }
    default:
      break;
  }
}

// A double-click acts as Use on the selected item.
void SeekDialog::List1_DblClick() { Command1_Click(2); }

void SeekDialog::Search() {
  // A second Search while one runs would interleave two walks in one list.
  if (walk_.Searching() || closed_) return;
  // With no selection (-1), an index beyond the list, or no source factory, Search does nothing.
  const int volume = Drive1->currentIndex();
  if (volume < 0 || volume >= volumes_.size() || !environment_.folderSource) return;

  // The busy pointer stays for the whole walk and is restored before any message shows.
  QApplication::setOverrideCursor(Qt::BusyCursor);
  Label1->clear();
  const QString pattern = (*context_.seekFileName);
  const QString root = volumes_[volume].rootPath;
  Label2->setText(PromptText());
  // Kept as a member because the walk holds only a pointer to it. It is replaced only when no walk
  // runs, since the guard above returns otherwise.
  source_ = environment_.folderSource(root);
  walk_.BeginWalk(*source_, pattern);
  // The return value is not needed: a halt and a full list are read back from walk_ below.
  walk_.SearchFolderTree(root, QString());
  QApplication::restoreOverrideCursor();

  // A choice made, or the window closed, while the walk ran: nothing to evaluate.
  if (closed_) return;
  Prompts& prompts = *context_.prompts;
  if (walk_.ListFull())
    prompts.Message(QStringLiteral("Too many entries found to display in listbox."));

  // Counts only this walk's matches, while the list still holds entries from earlier walks of this
  // opening.
  const int count = walk_.MatchesThisWalk();
  if (count == 0) {
    prompts.Message(QStringLiteral("This file was not found on the ") + Drive1->currentText() +
                    QStringLiteral(" Drive.  Possible reasons include:\n\n"
                                   "    -  You do not own the correct version of this\n"
                                   "       Vehicle Program.\n\n"
                                   "    -  This program is on a different disk drive."));
  } else if (count == 1) {
    // The list's first entry, as always: after an earlier walk of this opening
    // that is the earlier walk's first match, not this walk's one.
    TakeEntry(List1->item(0)->text());
  } else {
    Label3->setText(
        QStringLiteral("Double click (or single click and click on 'Use') on the occurance of ") +
        pattern + QStringLiteral(" you want to use."));
    Frame3D1->show();
    Frame3D1->raise();
    Command1[2]->show();
  }
}

void SeekDialog::HaltOrCancel() {
  if (walk_.Searching()) {
    const PromptAnswer answer = context_.prompts->Message(kHaltQuestion, PromptButtons::YesNo,
                                                          PromptIcon::Question, kHaltTitle);
    // Searching is checked again because the walk's state may have changed while the question
    // showed.
    if (answer == PromptAnswer::Yes && walk_.Searching()) {
      walk_.Halt();
      // After a halt, Use shows so that an entry found so far can be taken.
      Command1[2]->show();
    }
    return;
  }
  (*context_.seekFileName).clear();
  done(QDialog::Rejected);
}

// Writes the chosen path, empty when Use had no selection. The halt lets a walk still on the stack
// unwind at its next level.
void SeekDialog::TakeEntry(const QString& entry) {
  (*context_.seekFileName) = entry;
  walk_.Halt();
  done(QDialog::Accepted);
}

void SeekDialog::closeEvent(QCloseEvent* event) {
  // The close box leaves seekFileName as it was: the caller then gives up.
  walk_.Halt();
  QDialog::closeEvent(event);
}

// closed_ stops repeat calls and lets Search skip its results once a choice has closed the window.
// The halt stops a walk that is still on the stack below this call.
void SeekDialog::done(int result) {
  if (closed_) return;
  closed_ = true;
  walk_.Halt();
  QDialog::done(result);
  if (context_.handBack) context_.handBack();
}

void SetSeekDialogOpener(SeekDialogOpener opener) { Opener() = std::move(opener); }

// With an opener set, the opener receives the context and no dialog is built.
void ShowSeekDialogModally(SeekContext context, QWidget* parent) {
  if (Opener()) {
    Opener()(context);
    return;
  }
  // The dialog lives on the stack and exec blocks until done, which has already run handBack by
  // the time exec returns.
  SeekDialog dialog(std::move(context), SystemSeekEnvironment(), parent);
  dialog.exec();
}
