#pragma once
// The report designer, opened modally on one report kind (ReportTypeID, TwoTypeID) by the bill
// lists, the stock windows and the report windows. Registered where the designer is built; a
// caller whose procedure is missing keeps its "报表设计" command disabled.

#include "gui/shell/ShowRegistry.h"

inline constexpr ShowProcedureName<void(int reportTypeId, int twoTypeId)> ShowReportDesignProc{"ShowReportDesign"};
