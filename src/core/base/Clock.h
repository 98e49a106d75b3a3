#pragma once
// The one source of "now" and "today" for the whole program, so tests can fix the time.

#include <QDate>
#include <QDateTime>
#include <functional>

namespace Clock {

QDateTime Now();
QDate Today();

// Replaces the clock; an empty function restores the system clock.
void SetOverride(std::function<QDateTime()> now);

}  // namespace Clock
