#pragma once
// A fresh account set for a benchmark: the built template copied into a temporary folder, which is
// also the benchmark's data folder, made the program's database and connected (which runs the
// schema upgrade).

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>
#include <memory>

#include "core/base/Common.h"
#include "core/shell/DataModule.h"
#include "core/base/Storage.h"

class BenchAccountSet {
 public:
  BenchAccountSet() {
    // The benchmark's own data folder: nothing is written into the user's.
    InitAppPaths(dir_.path());
    path_ = dir_.path() + QStringLiteral("/Bench.mdb");
    if (!QFile::copy(QStringLiteral(VARLO_BIN_DIR "/VarloNull.mdb"), path_)) qFatal("template database missing");
    MakeFilePrivate(path_);
    DBPath = path_;
    module_ = std::make_unique<TDM_Main>();
    if (!module_->Connect()) qFatal("cannot connect");
  }
  // One set for the whole run, made on first use, for benchmarks whose cases share their files.
  static BenchAccountSet& Shared() {
    static BenchAccountSet set;
    return set;
  }
  QString Folder() const { return dir_.path(); }
  TDM_Main* Module() const { return module_.get(); }

 private:
  QTemporaryDir dir_;
  QString path_;
  std::unique_ptr<TDM_Main> module_;
};
