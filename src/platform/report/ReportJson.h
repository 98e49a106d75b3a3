#pragma once
// Templates as JSON, the form stored in ReportList.ReportContent. The text carries a format mark
// and a version; loading checks the whole text (types, ranges, names of kinds) and fails with a
// message for the user rather than printing a damaged layout. A template is data only: it never
// holds code or SQL, only the names of pipelines and fields that the printing window supplies.

#include <QByteArray>
#include <QString>

#include "platform/report/ReportTemplate.h"

// The JSON text of a template (UTF-8, indented, keys in a fixed order): saving what was loaded
// gives the same text again.
QByteArray SaveReportTemplate(const ReportTemplate& layout);

// Reads a template. On failure *layout is left as it was and *error holds a message for the user.
bool LoadReportTemplate(const QByteArray& json, ReportTemplate* layout, QString* error);
