#pragma once
// The report designer, opened modally on one report kind (ReportTypeID, TwoTypeID) by the bill
// lists, the stock windows and the report windows. Registered where the designer is built; a
// caller whose procedure is missing keeps its "报表设计" command disabled.

#include <QByteArray>
#include <QString>

#include "gui/shell/ShowRegistry.h"

inline constexpr ShowProcedureName<void(int reportTypeId, int twoTypeId)> ShowReportDesignProc{"ShowReportDesign"};

// The layout designer on one template (its JSON layout in content), modal, captioned with the
// kind's name + "设计"; closing it always leaves the designed layout in content. While none is
// registered, "添加" stores the kind's built-in layout as it stands and "编辑报表" stays disabled.
inline constexpr ShowProcedureName<void(int reportTypeId, int twoTypeId, const QString& caption, QByteArray& content)>
    DesignReportLayoutProc{"DesignReportLayout"};
