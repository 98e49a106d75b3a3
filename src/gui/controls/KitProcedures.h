#pragma once
// The show procedures the window kit's own windows open: the report windows' "报表设计(&D)" and the
// chart tools' settings and print preview. The reports subsystem builds and registers them; a
// window whose procedure is missing keeps its command disabled.

#include "gui/controls/ShowRegistry.h"

class QWidget;
class TKtChart;

// The report designer, modal on one report kind (ReportTypeID, TwoTypeID), for the bill lists, the
// stock windows and the report windows.
inline const ShowProcedureName<void(int reportTypeId, int twoTypeId)> ShowReportDesignProc{"ShowReportDesign"};

// The chart's settings dialog and its print preview.
inline const ShowProcedureName<void(QWidget*, TKtChart*)> ShowChartSetProc{"ShowChartSet"};
inline const ShowProcedureName<void(QWidget*, TKtChart*)> ShowChartPreviewProc{"ShowChartPreview"};
