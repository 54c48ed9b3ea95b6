#pragma once
// What every benchmark needs around the real window: nobody to answer its
// boxes, no programs to start, and the process's own CPU time and memory.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "base/launcher.h"
#include "base/prompts.h"

// Nobody sits at a benchmark: questions are answered No, boxes OK, and every
// box is counted, kept and echoed, since none should come while it measures.
class BenchPrompts : public Prompts {
 public:
  PromptAnswer Message(const QString& text, PromptButtons buttons, PromptIcon, const QString&,
                       std::optional<PromptAnswer>) override {
    ++messages;
    last = text;
    std::fprintf(stderr, "box: %s\n", qPrintable(QString(text).replace(u'\r', u' ')));
    return buttons == PromptButtons::Ok ? PromptAnswer::Ok : PromptAnswer::No;
  }
  QString InputBox(const QString&, const QString&, const QString&) override { return {}; }
  std::optional<QString> OpenFileDialog(const FileDialogRequest&) override { return {}; }
  std::optional<QString> SaveFileDialog(const FileDialogRequest&) override { return {}; }
  bool PrinterSetupDialog(QPrinter&) override { return false; }
  int messages = 0;
  QString last;
};

class NoLauncher : public Launcher {
 public:
  bool StartDetached(const QString&, const QStringList&) override { return false; }
};

struct CpuSeconds {
  double user = 0, system = 0;
  double Total() const { return user + system; }
};

inline CpuSeconds ProcessCpu() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return {double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6,
          double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6};
}

// Resident memory in KiB, from the kernel's own account of the process.
inline long ResidentKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

// The command line's "--name value" pairs. A name not in `names`, a name
// without its value, or a value out of its range prints `usage` and ends the
// benchmark.
class BenchArguments {
 public:
  BenchArguments(const QStringList& names, const char* usage) : usage_(usage) {
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); i += 2) {
      if (!names.contains(args[i]) || i + 1 >= args.size()) Usage();
      values_.insert(args[i], args[i + 1]);
    }
  }
  double Number(const QString& name, double fallback, double lowest, double highest) const {
    if (!values_.contains(name)) return fallback;
    bool ok = false;
    const double value = values_.value(name).toDouble(&ok);
    if (!ok || value < lowest || value > highest) Usage();
    return value;
  }
  QString Text(const QString& name) const { return values_.value(name); }
  QString Choice(const QString& name, const QString& fallback, const QStringList& allowed) const {
    const QString value = values_.value(name, fallback);
    if (!allowed.contains(value)) Usage();
    return value;
  }

 private:
  [[noreturn]] void Usage() const {
    std::fprintf(stderr, "usage: %s\n", usage_);
    std::exit(2);
  }
  const char* usage_;
  QHash<QString, QString> values_;
};
