#pragma once
// A private settings file (Varlo.ini) for the lifetime of the object: what a test writes there is
// gone afterwards and never reaches the other tests of the process.

#include "core/base/Common.h"
#include "support/core/TestSupport.h"

class TestIniFile {
 public:
  TestIniFile() : saved_(IniFileName) { IniFileName = folder_.File("Varlo.ini"); }
  ~TestIniFile() { IniFileName = saved_; }
  TestIniFile(const TestIniFile&) = delete;
  TestIniFile& operator=(const TestIniFile&) = delete;

 private:
  TempFolder folder_;
  QString saved_;
};
