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

// What a template may hold; a text beyond these is refused as damaged rather than loaded.
inline constexpr qsizetype MaxReportTemplateBytes = 32 * 1024 * 1024;  // the whole JSON text
inline constexpr int MaxReportItems = 5000;                            // items of all bands
inline constexpr int MaxReportGroups = 50;
inline constexpr qsizetype MaxReportTextLength = 10000;               // characters of one text
inline constexpr qsizetype MaxReportImageBytes = 8 * 1024 * 1024;     // one picture, decoded

// Reads a template. On failure *layout is left as it was and *error holds a message for the user.
bool LoadReportTemplate(const QByteArray& json, ReportTemplate* layout, QString* error);
