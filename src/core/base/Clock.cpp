/*
 * Now returns the override's time when one is set, else the system time; Today takes Now's date,
 * so an override reaches both.
 */
#include "core/base/Clock.h"

namespace {
std::function<QDateTime()>& Override() {
  static std::function<QDateTime()> now;
  return now;
}
}  // namespace

namespace Clock {

QDateTime Now() { return Override() ? Override()() : QDateTime::currentDateTime(); }
QDate Today() { return Now().date(); }
void SetOverride(std::function<QDateTime()> now) { Override() = std::move(now); }

}  // namespace Clock
