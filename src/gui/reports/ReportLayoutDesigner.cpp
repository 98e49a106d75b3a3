/*
 * Builds the modal layout designer: a field palette, the design canvas and a property panel side
 * by side, all editing one ReportLayoutEditor that the dialog owns. The panel reads the canvas's
 * selection and current band and writes every change through the editor. It redraws its widgets
 * whenever the editor, the selection or the current band changes, and a refreshing flag keeps
 * those redraws from being taken as user edits. Commands are QActions registered once under an
 * object name and then looked up by that name for the menus, the canvas's context menu and the
 * toolbar. DesignReportLayout loads a layout, runs the designer and writes the edited layout back.
 */
#include "gui/reports/ReportLayoutDesigner.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/FileChooser.h"
#include "core/base/MessageService.h"
#include "core/reports/ReportPrint.h"
#include "gui/reports/ReportDesignCanvas.h"

namespace {

// Settings key for the dialog's saved window geometry, stored as Base64 text. The constructor
// reads it and done() writes it.
constexpr const char* kGeometryKey = "ReportDesigner/Geometry";

// The palette: pipelines with their published fields; a field is dragged onto the canvas.
class FieldPalette : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;

 protected:
  // Only leaf rows carry a field name in UserRole + 1, so dragging a pipeline row returns null and
  // no drag starts. Only the first selected row is used. The payload is UTF-8 "pipeline\nfield"
  // under ReportFieldMimeType, the format the canvas's drop handler reads; for example pipeline
  // "Bill" and field "Qty" become "Bill\nQty".
  QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override {
    if (items.isEmpty() || items.front()->data(0, Qt::UserRole + 1).toString().isEmpty()) return nullptr;
    auto* data = new QMimeData;
    const QTreeWidgetItem* item = items.front();
    data->setData(QString::fromLatin1(ReportFieldMimeType),
                  (item->data(0, Qt::UserRole).toString() + QLatin1Char('\n') + item->data(0, Qt::UserRole + 1).toString())
                      .toUtf8());
    return data;
  }
};

// A millimetre spin box running from 0 to max in steps of 0.5 with one decimal. Keyboard tracking
// is off, so valueChanged fires once when typing finishes rather than on every keystroke, and each
// typed value makes one edit instead of one per digit.
QDoubleSpinBox* MmBox(QWidget* parent, double max = 2000) {
  auto* box = new QDoubleSpinBox(parent);
  box->setRange(0, max);
  box->setDecimals(1);
  box->setSingleStep(0.5);
  box->setSuffix(QStringLiteral(" mm"));
  box->setKeyboardTracking(false);
  return box;
}

QComboBox* ChoiceBox(QWidget* parent, const QStringList& texts) {
  auto* box = new QComboBox(parent);
  box->addItems(texts);
  return box;
}

// The type's caption for the panel's "类型" row. A value outside the listed cases gets an empty
// string.
QString TypeName(ReportItemType type) {
  switch (type) {
    case ReportItemType::Label: return QStringLiteral("标签");
    case ReportItemType::DataField: return QStringLiteral("数据字段");
    case ReportItemType::SystemValue: return QStringLiteral("系统变量");
    case ReportItemType::Sum: return QStringLiteral("合计");
    case ReportItemType::Line: return QStringLiteral("直线");
    case ReportItemType::Rectangle: return QStringLiteral("矩形");
    case ReportItemType::Image: return QStringLiteral("图片");
  }
  return {};
}

// The paper choices. The panel stores the chosen text itself in PageSetup::paper, and Refresh
// compares that text against "Custom" to decide whether width and height may be edited.
const QStringList& PaperNames() {
  static const QStringList names{"A4", "A3", "A5", "B5", "Letter", "Legal", "Custom"};
  return names;
}

// The item types that carry a pipeline and field, and so the only ones the field combo may rebind.
bool HasField(ReportItemType type) {
  return type == ReportItemType::DataField || type == ReportItemType::Sum || type == ReportItemType::Image;
}

}  // namespace

// ---- TReportPropertyPanel ----

TReportPropertyPanel::TReportPropertyPanel(ReportLayoutEditor* editor, TReportDesignCanvas* canvas, QWidget* parent)
    : QWidget(parent), editor_(editor), canvas_(canvas) {
  // The three group boxes are built before they are added. Refresh runs once at the end so the
  // widgets show the layout before any signal arrives.
  setObjectName(QStringLiteral("PropertyPanel"));
  auto* layout = new QVBoxLayout(this);
  BuildItem();
  BuildBand();
  BuildPage();
  layout->addWidget(itemBox_);
  layout->addWidget(bandBox_);
  layout->addWidget(pageBox_);
  layout->addStretch(1);
  connect(canvas_, &TReportDesignCanvas::SelectionChanged, this, [this] { Refresh(); });
  connect(canvas_, &TReportDesignCanvas::CurrentBandChanged, this, [this] { Refresh(); });
  connect(editor_, &ReportLayoutEditor::Changed, this, [this] { Refresh(); });
  Refresh();
}

// Edits are ignored while Refresh is filling the widgets, because its setValue and setCurrentIndex
// calls emit the same signals as the user. The selection is captured first and selected again
// after EditItems, so the same refs stay selected once the edit is made.
void TReportPropertyPanel::EditSelected(const QString& undoText, const std::function<void(ReportItem&)>& change) {
  if (refreshing_) return;
  const std::vector<ItemRef> selected = canvas_->SelectedItems();
  RunGuarded([&] {
    editor_->EditItems(selected, undoText, change);
    canvas_->SelectItems(selected);
  });
}

// Works on a copy of the whole page setup and hands it back through SetPage, so every page field
// goes through one editor call.
void TReportPropertyPanel::EditPage(const std::function<void(PageSetup&)>& change) {
  if (refreshing_) return;
  PageSetup page = editor_->Layout().page;
  change(page);
  RunGuarded([&] { editor_->SetPage(page); });
}

void TReportPropertyPanel::BuildPage() {
  pageBox_ = new QGroupBox(QStringLiteral("页面"), this);
  auto* form = new QFormLayout(pageBox_);
  paper_ = ChoiceBox(pageBox_, PaperNames());
  orientation_ = ChoiceBox(pageBox_, {QStringLiteral("纵向"), QStringLiteral("横向")});
  paperWidth_ = MmBox(pageBox_);
  paperHeight_ = MmBox(pageBox_);
  form->addRow(QStringLiteral("纸张"), paper_);
  form->addRow(QStringLiteral("方向"), orientation_);
  form->addRow(QStringLiteral("纸宽"), paperWidth_);
  form->addRow(QStringLiteral("纸高"), paperHeight_);
  // The captions, the margins_ array and the sides array in the lambda below all use the order
  // left, top, right, bottom. Index i ties a box to its PageSetup member, so the three must keep
  // that order.
  const char* names[] = {"左边距", "上边距", "右边距", "下边距"};
  for (int i = 0; i < 4; ++i) {
    margins_[i] = MmBox(pageBox_, 200);
    form->addRow(QString::fromUtf8(names[i]), margins_[i]);
    connect(margins_[i], &QDoubleSpinBox::valueChanged, this, [this, i](double mm) {
      EditPage([&](PageSetup& page) {
        double* sides[] = {&page.marginLeft, &page.marginTop, &page.marginRight, &page.marginBottom};
        *sides[i] = mm;
      });
    });
  }
  // The combo's text is what is stored, so the stored paper names are exactly PaperNames().
  connect(paper_, &QComboBox::currentTextChanged, this, [this](const QString& paper) {
    EditPage([&](PageSetup& page) { page.paper = paper; });
  });
  // Index 1 is "横向", which maps to Landscape; any other index maps to Portrait.
  connect(orientation_, &QComboBox::currentIndexChanged, this, [this](int index) {
    EditPage([&](PageSetup& page) { page.orientation = index == 1 ? PageOrientation::Landscape : PageOrientation::Portrait; });
  });
  connect(paperWidth_, &QDoubleSpinBox::valueChanged, this, [this](double mm) {
    EditPage([&](PageSetup& page) { page.paperWidth = mm; });
  });
  connect(paperHeight_, &QDoubleSpinBox::valueChanged, this, [this](double mm) {
    EditPage([&](PageSetup& page) { page.paperHeight = mm; });
  });
}

void TReportPropertyPanel::BuildBand() {
  bandBox_ = new QGroupBox(QStringLiteral("区域"), this);
  auto* form = new QFormLayout(bandBox_);
  bandName_ = new QLabel(bandBox_);
  bandHeight_ = MmBox(bandBox_, 1000);
  bandHeight_->setObjectName(QStringLiteral("Edt_BandHeight"));
  groupField_ = new QComboBox(bandBox_);
  form->addRow(QStringLiteral("区域"), bandName_);
  form->addRow(QStringLiteral("高度"), bandHeight_);
  form->addRow(QStringLiteral("分组字段"), groupField_);
  // The height always goes to the canvas's current band, the band last clicked, which is also the
  // band Refresh showed.
  connect(bandHeight_, &QDoubleSpinBox::valueChanged, this, [this](double mm) {
    if (refreshing_) return;
    RunGuarded([&] { editor_->SetBandHeight(canvas_->CurrentBand(), mm); });
  });
  // Only group header and footer bands have a group field. For any other current band the choice
  // is dropped. Refresh also clears this combo, which emits an empty text that refreshing_ stops.
  connect(groupField_, &QComboBox::currentTextChanged, this, [this](const QString& field) {
    if (refreshing_) return;
    const BandRef band = canvas_->CurrentBand();
    if (band.kind == BandKind::GroupHeader || band.kind == BandKind::GroupFooter)
      RunGuarded([&] { editor_->SetGroupField(band.group, field); });
  });
}

void TReportPropertyPanel::BuildItem() {
  itemBox_ = new QGroupBox(QStringLiteral("项目"), this);
  auto* form = new QFormLayout(itemBox_);
  itemType_ = new QLabel(itemBox_);
  name_ = new QLineEdit(itemBox_);
  text_ = new QLineEdit(itemBox_);
  text_->setObjectName(QStringLiteral("Edt_Text"));
  field_ = new QComboBox(itemBox_);
  // Each entry shows "pipeline.field" and keeps {pipeline, field} as its data. Refresh finds the
  // current entry by that display text, and the change handler reads the data.
  for (const ReportSourcePipeline& pipeline : editor_->Source().pipelines)
    for (const QString& field : pipeline.fields)
      field_->addItem(pipeline.name + QLatin1Char('.') + field, QStringList{pipeline.name, field});
  systemValue_ = ChoiceBox(itemBox_, {QStringLiteral("页码"), QStringLiteral("总页数"), QStringLiteral("打印日期"),
                                      QStringLiteral("打印时间"), QStringLiteral("打印日期时间")});
  reset_ = ChoiceBox(itemBox_, {QStringLiteral("整个报表"), QStringLiteral("每页"), QStringLiteral("分组")});
  resetGroup_ = new QSpinBox(itemBox_);
  // The box counts groups from 1, while ReportItem::resetGroup counts from 0. The handler
  // subtracts one and Refresh adds one back.
  resetGroup_->setRange(1, MaxReportGroups);
  restart_ = new QCheckBox(QStringLiteral("每页重新开始"), itemBox_);
  format_ = new QLineEdit(itemBox_);
  left_ = MmBox(itemBox_);
  left_->setObjectName(QStringLiteral("Edt_Left"));
  top_ = MmBox(itemBox_);
  width_ = MmBox(itemBox_);
  height_ = MmBox(itemBox_);
  fontFamily_ = new QFontComboBox(itemBox_);
  // Long names must not widen the panel.
  for (QComboBox* box : {static_cast<QComboBox*>(fontFamily_), field_}) {
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
  }
  fontSize_ = new QDoubleSpinBox(itemBox_);
  fontSize_->setRange(1, 200);
  fontSize_->setDecimals(1);
  fontSize_->setKeyboardTracking(false);
  bold_ = new QCheckBox(QStringLiteral("粗体"), itemBox_);
  italic_ = new QCheckBox(QStringLiteral("斜体"), itemBox_);
  underline_ = new QCheckBox(QStringLiteral("下划线"), itemBox_);
  hAlign_ = ChoiceBox(itemBox_, {QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
  vAlign_ = ChoiceBox(itemBox_, {QStringLiteral("顶端"), QStringLiteral("居中"), QStringLiteral("底端")});
  wordWrap_ = new QCheckBox(QStringLiteral("自动换行"), itemBox_);
  stretch_ = new QCheckBox(QStringLiteral("自动伸展"), itemBox_);
  const char* sides[] = {"左", "上", "右", "下"};
  auto* frameRow = new QHBoxLayout;
  for (int i = 0; i < 4; ++i) {
    frame_[i] = new QCheckBox(QString::fromUtf8(sides[i]), itemBox_);
    frameRow->addWidget(frame_[i]);
  }
  padding_ = MmBox(itemBox_, 50);
  penWidth_ = MmBox(itemBox_, 10);
  penWidth_->setDecimals(2);
  penWidth_->setSingleStep(0.1);
  direction_ = ChoiceBox(itemBox_, {QStringLiteral("水平"), QStringLiteral("垂直")});
  keepAspect_ = new QCheckBox(QStringLiteral("保持比例"), itemBox_);
  loadImage_ = new QPushButton(QStringLiteral("载入图片..."), itemBox_);
  loadImage_->setAutoDefault(false);  // Enter in an edit must not open the file chooser

  auto* fontRow = new QHBoxLayout;
  fontRow->addWidget(bold_);
  fontRow->addWidget(italic_);
  fontRow->addWidget(underline_);
  auto* textRow = new QHBoxLayout;
  textRow->addWidget(wordWrap_);
  textRow->addWidget(stretch_);
  form->addRow(QStringLiteral("类型"), itemType_);
  form->addRow(QStringLiteral("名称"), name_);
  form->addRow(QStringLiteral("文本"), text_);
  form->addRow(QStringLiteral("字段"), field_);
  form->addRow(QStringLiteral("系统变量"), systemValue_);
  form->addRow(QStringLiteral("合计清零"), reset_);
  form->addRow(QStringLiteral("清零分组"), resetGroup_);
  form->addRow(QString(), restart_);
  form->addRow(QStringLiteral("显示格式"), format_);
  form->addRow(QStringLiteral("左"), left_);
  form->addRow(QStringLiteral("上"), top_);
  form->addRow(QStringLiteral("宽"), width_);
  form->addRow(QStringLiteral("高"), height_);
  form->addRow(QStringLiteral("字体"), fontFamily_);
  form->addRow(QStringLiteral("字号"), fontSize_);
  form->addRow(QString(), fontRow);
  form->addRow(QStringLiteral("水平对齐"), hAlign_);
  form->addRow(QStringLiteral("垂直对齐"), vAlign_);
  form->addRow(QString(), textRow);
  form->addRow(QStringLiteral("边框"), frameRow);
  form->addRow(QStringLiteral("内边距"), padding_);
  form->addRow(QStringLiteral("线宽"), penWidth_);
  form->addRow(QStringLiteral("方向"), direction_);
  form->addRow(QString(), keepAspect_);
  form->addRow(QString(), loadImage_);

  // This and the handlers below apply the value to every selected item. Most check the item's type
  // first, so a mixed selection changes only the items the property applies to.
  connect(name_, &QLineEdit::editingFinished, this, [this] {
    EditSelected(QStringLiteral("修改名称"), [v = name_->text()](ReportItem& item) { item.name = v; });
  });
  connect(text_, &QLineEdit::editingFinished, this, [this] {
    EditSelected(QStringLiteral("修改文本"), [v = text_->text()](ReportItem& item) {
      if (item.type == ReportItemType::Label) item.text = v;
    });
  });
  // Entries without a two-element data list are skipped. An image whose field is empty is left
  // alone, so only images already bound to a field are rebound; Refresh disables the combo for the
  // others.
  connect(field_, &QComboBox::currentIndexChanged, this, [this] {
    const QStringList pair = field_->currentData().toStringList();
    if (pair.size() != 2) return;
    EditSelected(QStringLiteral("修改字段"), [pair](ReportItem& item) {
      if (!HasField(item.type) || (item.type == ReportItemType::Image && item.field.isEmpty())) return;
      item.pipeline = pair[0];
      item.field = pair[1];
    });
  });
  connect(systemValue_, &QComboBox::currentIndexChanged, this, [this](int index) {
    EditSelected(QStringLiteral("修改系统变量"), [index](ReportItem& item) {
      if (item.type == ReportItemType::SystemValue) item.systemValue = static_cast<SystemValueKind>(index);
    });
  });
  connect(reset_, &QComboBox::currentIndexChanged, this, [this](int index) {
    EditSelected(QStringLiteral("修改合计清零"), [index](ReportItem& item) {
      if (item.type == ReportItemType::Sum) item.reset = static_cast<SumReset>(index);
    });
  });
  // Example: choosing 2 in the box stores resetGroup 1.
  connect(resetGroup_, &QSpinBox::valueChanged, this, [this](int group) {
    EditSelected(QStringLiteral("修改清零分组"), [group](ReportItem& item) {
      if (item.type == ReportItemType::Sum) item.resetGroup = group - 1;
    });
  });
  connect(restart_, &QCheckBox::toggled, this, [this](bool on) {
    EditSelected(QStringLiteral("修改每页重新开始"), [on](ReportItem& item) {
      if (item.type == ReportItemType::Sum) item.restartEachPage = on;
    });
  });
  connect(format_, &QLineEdit::editingFinished, this, [this] {
    EditSelected(QStringLiteral("修改显示格式"), [v = format_->text()](ReportItem& item) {
      // Labels and non-text items are skipped.
      if (item.IsText() && item.type != ReportItemType::Label) item.displayFormat = v;
    });
  });
  // Connects one geometry box to the ReportItem member it edits through a pointer to member. All
  // four boxes share the undo text "修改位置".
  const auto geometry = [this](QDoubleSpinBox* box, double ReportItem::*member) {
    connect(box, &QDoubleSpinBox::valueChanged, this, [this, member](double mm) {
      EditSelected(QStringLiteral("修改位置"), [member, mm](ReportItem& item) { item.*member = mm; });
    });
  };
  geometry(left_, &ReportItem::left);
  geometry(top_, &ReportItem::top);
  geometry(width_, &ReportItem::width);
  geometry(height_, &ReportItem::height);
  connect(fontFamily_, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
    EditSelected(QStringLiteral("修改字体"), [family = font.family()](ReportItem& item) { item.font.family = family; });
  });
  connect(fontSize_, &QDoubleSpinBox::valueChanged, this, [this](double size) {
    EditSelected(QStringLiteral("修改字号"), [size](ReportItem& item) { item.font.size = size; });
  });
  // Connects a check box to a setter that receives the item and the new state. The inner lambda
  // runs synchronously inside EditSelected while on is still in scope.
  const auto flag = [this](QCheckBox* box, const QString& undoText, std::function<void(ReportItem&, bool)> set) {
    connect(box, &QCheckBox::toggled, this, [this, undoText, set](bool on) {
      EditSelected(undoText, [&](ReportItem& item) { set(item, on); });
    });
  };
  flag(bold_, QStringLiteral("修改字体"), [](ReportItem& item, bool on) { item.font.bold = on; });
  flag(italic_, QStringLiteral("修改字体"), [](ReportItem& item, bool on) { item.font.italic = on; });
  flag(underline_, QStringLiteral("修改字体"), [](ReportItem& item, bool on) { item.font.underline = on; });
  flag(wordWrap_, QStringLiteral("修改自动换行"), [](ReportItem& item, bool on) { item.wordWrap = on; });
  flag(stretch_, QStringLiteral("修改自动伸展"), [](ReportItem& item, bool on) { item.stretch = on; });
  flag(keepAspect_, QStringLiteral("修改保持比例"), [](ReportItem& item, bool on) { item.keepAspect = on; });
  // Same left, top, right, bottom order as the frame_ check boxes. Each box sets or clears its own
  // bit in item.frame and leaves the other sides as they were; only text items are changed.
  const int sideFlags[] = {FrameLeft, FrameTop, FrameRight, FrameBottom};
  for (int i = 0; i < 4; ++i) {
    const int side = sideFlags[i];
    flag(frame_[i], QStringLiteral("修改边框"), [side](ReportItem& item, bool on) {
      if (item.IsText()) item.frame = on ? (item.frame | side) : (item.frame & ~side);
    });
  }
  connect(hAlign_, &QComboBox::currentIndexChanged, this, [this](int index) {
    EditSelected(QStringLiteral("修改对齐"), [index](ReportItem& item) { item.hAlign = static_cast<ReportHAlign>(index); });
  });
  connect(vAlign_, &QComboBox::currentIndexChanged, this, [this](int index) {
    EditSelected(QStringLiteral("修改对齐"), [index](ReportItem& item) { item.vAlign = static_cast<ReportVAlign>(index); });
  });
  connect(padding_, &QDoubleSpinBox::valueChanged, this, [this](double mm) {
    EditSelected(QStringLiteral("修改内边距"), [mm](ReportItem& item) { item.padding = mm; });
  });
  connect(penWidth_, &QDoubleSpinBox::valueChanged, this, [this](double mm) {
    EditSelected(QStringLiteral("修改线宽"), [mm](ReportItem& item) { item.penWidth = mm; });
  });
  connect(direction_, &QComboBox::currentIndexChanged, this, [this](int index) {
    EditSelected(QStringLiteral("修改方向"), [index](ReportItem& item) {
      if (item.type == ReportItemType::Line) item.direction = static_cast<LineDirection>(index);
    });
  });
  // Works only when exactly one item is selected; a cancelled file dialog returns an empty name
  // and nothing changes. When SetImageFile fails, the editor's error text is shown. The item is
  // selected again either way.
  connect(loadImage_, &QPushButton::clicked, this, [this] {
    RunGuarded([this] {
      const std::vector<ItemRef> selected = canvas_->SelectedItems();
      if (selected.size() != 1) return;
      const QString file = ChooseOpenFile(QStringLiteral("载入图片"), QString(),
                                          {QStringLiteral("图片文件(*.png *.jpg *.jpeg *.bmp)")});
      if (file.isEmpty()) return;
      QString error;
      if (!editor_->SetImageFile(selected.front(), file, &error)) ShowWarning(error);
      canvas_->SelectItems(selected);
    });
  });
}

// Sets refreshing_ for the whole pass so none of the signals emitted by these setters turns into
// an edit. The flag is cleared only at the end, after every widget has been set.
void TReportPropertyPanel::Refresh() {
  refreshing_ = true;
  const PageSetup& page = editor_->Layout().page;
  paper_->setCurrentText(page.paper);
  orientation_->setCurrentIndex(page.orientation == PageOrientation::Landscape ? 1 : 0);
  paperWidth_->setValue(page.paperWidth);
  paperHeight_->setValue(page.paperHeight);
  // Width and height are editable only for the "Custom" paper.
  paperWidth_->setEnabled(page.paper == QLatin1String("Custom"));
  paperHeight_->setEnabled(page.paper == QLatin1String("Custom"));
  const double sides[] = {page.marginLeft, page.marginTop, page.marginRight, page.marginBottom};
  for (int i = 0; i < 4; ++i) margins_[i]->setValue(sides[i]);

  const BandRef band = canvas_->CurrentBand();
  const bool groupBand = band.kind == BandKind::GroupHeader || band.kind == BandKind::GroupFooter;
  bandName_->setText(editor_->BandCaption(band));
  // A band the editor does not have shows height 0.
  bandHeight_->setValue(editor_->HasBand(band) ? editor_->Band(band).height : 0);
  groupField_->clear();
  groupField_->setEnabled(groupBand);
  // The group index must lie inside the layout's groups before it is used to pick the group's
  // field. The choices are the fields of the layout's data pipeline, and none are added when that
  // pipeline is missing from the source.
  if (groupBand && band.group < static_cast<int>(editor_->Layout().groups.size())) {
    if (const ReportSourcePipeline* data = editor_->Source().Pipeline(editor_->Layout().dataPipeline))
      groupField_->addItems(data->fields);
    groupField_->setCurrentText(editor_->Layout().groups[static_cast<size_t>(band.group)].field);
  }

  const std::vector<ItemRef> selected = canvas_->SelectedItems();
  itemBox_->setEnabled(!selected.empty());
  // With a multiple selection the widgets show the first item's values. With none, a default
  // ReportItem fills them and the whole box is disabled.
  const ReportItem item = selected.empty() ? ReportItem() : editor_->Item(selected.front());
  itemType_->setText(selected.empty()  ? QString()
                     : selected.size() > 1 ? QStringLiteral("%1 (共选中%2项)").arg(TypeName(item.type)).arg(selected.size())
                                           : TypeName(item.type));
  name_->setText(item.name);
  text_->setText(item.text);
  text_->setEnabled(item.type == ReportItemType::Label);
  // findText returns -1 when no entry matches, which leaves the combo with no current entry.
  field_->setCurrentIndex(field_->findText(item.pipeline + QLatin1Char('.') + item.field));
  field_->setEnabled(HasField(item.type) && !(item.type == ReportItemType::Image && item.field.isEmpty()));
  systemValue_->setCurrentIndex(static_cast<int>(item.systemValue));
  systemValue_->setEnabled(item.type == ReportItemType::SystemValue);
  const bool sum = item.type == ReportItemType::Sum;
  reset_->setCurrentIndex(static_cast<int>(item.reset));
  reset_->setEnabled(sum);
  resetGroup_->setValue(item.resetGroup + 1);
  // The group number matters only for sums reset by group.
  resetGroup_->setEnabled(sum && item.reset == SumReset::Group);
  restart_->setChecked(item.restartEachPage);
  restart_->setEnabled(sum);
  format_->setText(item.displayFormat);
  format_->setEnabled(item.IsText() && item.type != ReportItemType::Label);
  left_->setValue(item.left);
  top_->setValue(item.top);
  width_->setValue(item.width);
  height_->setValue(item.height);
  const bool text = item.IsText();
  fontFamily_->setCurrentFont(QFont(item.font.family));
  fontSize_->setValue(item.font.size);
  bold_->setChecked(item.font.bold);
  italic_->setChecked(item.font.italic);
  underline_->setChecked(item.font.underline);
  hAlign_->setCurrentIndex(static_cast<int>(item.hAlign));
  vAlign_->setCurrentIndex(static_cast<int>(item.vAlign));
  wordWrap_->setChecked(item.wordWrap);
  stretch_->setChecked(item.stretch);
  padding_->setValue(item.padding);
  // Font, alignment, wrapping and padding apply only to text items.
  for (QWidget* w : std::initializer_list<QWidget*>{fontFamily_, fontSize_, bold_, italic_, underline_, hAlign_, vAlign_,
                                                     wordWrap_, padding_})
    w->setEnabled(text);
  const int sideFlags[] = {FrameLeft, FrameTop, FrameRight, FrameBottom};
  for (int i = 0; i < 4; ++i) {
    frame_[i]->setChecked((item.frame & sideFlags[i]) != 0);
    frame_[i]->setEnabled(text);
  }
  penWidth_->setValue(item.penWidth);
  direction_->setCurrentIndex(static_cast<int>(item.direction));
  direction_->setEnabled(item.type == ReportItemType::Line);
  keepAspect_->setChecked(item.keepAspect);
  keepAspect_->setEnabled(item.type == ReportItemType::Image);
  // The image button needs a single selected image, matching its handler.
  loadImage_->setEnabled(item.type == ReportItemType::Image && selected.size() == 1);
  refreshing_ = false;
}

// ---- TFm_ReportLayoutDesigner ----

TFm_ReportLayoutDesigner::TFm_ReportLayoutDesigner(ReportSource source, const QString& caption, QWidget* parent)
    : QDialog(parent), editor_(new ReportLayoutEditor(std::move(source), this)) {
  // The editor is parented to the dialog, so it lives exactly as long as the designer.
  setObjectName(QStringLiteral("ppDesigner1"));
  setWindowTitle(caption);
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  setSizeGripEnabled(true);

  canvas_ = new TReportDesignCanvas(editor_, this);
  palette_ = new FieldPalette(this);
  palette_->setObjectName(QStringLiteral("FieldPalette"));
  palette_->setHeaderLabel(QStringLiteral("字段"));
  palette_->setDragEnabled(true);
  palette_->setDragDropMode(QAbstractItemView::DragOnly);
  BuildPalette();
  panel_ = new TReportPropertyPanel(editor_, canvas_, this);
  auto* panelScroll = new QScrollArea(this);
  panelScroll->setWidget(panel_);
  panelScroll->setWidgetResizable(true);
  panelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The panel's minimum width plus the vertical scroll bar and a small margin. With the horizontal
  // scroll bar off, the panel then never has to be scrolled sideways.
  panelScroll->setMinimumWidth(panel_->minimumSizeHint().width() + panelScroll->verticalScrollBar()->sizeHint().width() + 4);

  QUndoStack* undo = editor_->UndoStack();
  // Reads the selection at the moment a command runs, not when it was built.
  const auto selected = [this] { return canvas_->SelectedItems(); };
  QAction* undoAction = AddCommand(QStringLiteral("Act_Undo"), QStringLiteral("撤销(&U)"), QKeySequence::Undo, [undo] { undo->undo(); });
  QAction* redoAction = AddCommand(QStringLiteral("Act_Redo"), QStringLiteral("重做(&R)"), QKeySequence::Redo, [undo] { undo->redo(); });
  // The undo stack reports only changes of state, so both actions start disabled to match an empty
  // stack.
  connect(undo, &QUndoStack::canUndoChanged, undoAction, &QAction::setEnabled);
  connect(undo, &QUndoStack::canRedoChanged, redoAction, &QAction::setEnabled);
  undoAction->setEnabled(false);
  redoAction->setEnabled(false);
  AddCommand(QStringLiteral("Act_Cut"), QStringLiteral("剪切(&T)"), QKeySequence::Cut, [this, selected] { editor_->Cut(selected()); });
  AddCommand(QStringLiteral("Act_Copy"), QStringLiteral("复制(&C)"), QKeySequence::Copy, [this, selected] { editor_->Copy(selected()); });
  // Pastes into the current band and selects whatever the paste returns.
  AddCommand(QStringLiteral("Act_Paste"), QStringLiteral("粘贴(&P)"), QKeySequence::Paste,
             [this] { canvas_->SelectItems(editor_->Paste(canvas_->CurrentBand())); });
  AddCommand(QStringLiteral("Act_Delete"), QStringLiteral("删除(&D)"), QKeySequence::Delete,
             [this, selected] { editor_->DeleteItems(selected()); });
  // Builds a ref for every item index of every band the editor lists.
  AddCommand(QStringLiteral("Act_SelectAll"), QStringLiteral("全选(&A)"), QKeySequence::SelectAll, [this] {
    std::vector<ItemRef> all;
    for (const BandRef& band : editor_->Bands())
      for (int i = 0; i < static_cast<int>(editor_->Band(band).items.size()); ++i) all.push_back({band, i});
    canvas_->SelectItems(all);
  });
  AddCommand(QStringLiteral("Act_AlignGrid"), QStringLiteral("对齐到网格(&G)"), {}, [this, selected] {
    const std::vector<ItemRef> items = selected();
    editor_->AlignToGrid(items);
    canvas_->SelectItems(items);
  });
  // No run function is given, so AddCommand connects nothing. The toggled signal below carries the
  // state to the editor instead.
  QAction* snap = AddCommand(QStringLiteral("Act_Snap"), QStringLiteral("网格定位"), {}, {});
  snap->setCheckable(true);
  snap->setChecked(editor_->SnapToGrid());
  connect(snap, &QAction::toggled, this, [this](bool on) { editor_->SetSnapToGrid(on); });

  AddCommand(QStringLiteral("Act_Label"), QStringLiteral("标签(&L)"), {}, [this] { AddLabel(); });
  AddCommand(QStringLiteral("Act_Field"), QStringLiteral("数据字段(&F)"), {}, [this] {
    QString pipeline, field;
    // The field comes from the palette's current row, which must be a field row rather than a
    // pipeline row.
    if (!PaletteField(&pipeline, &field)) {
      ShowWarning(QStringLiteral("请先在字段列表中选择字段!"));
      return;
    }
    canvas_->SelectItems({editor_->DropField(canvas_->CurrentBand(), canvas_->CurrentPoint(), pipeline, field)});
  });
  AddCommand(QStringLiteral("Act_Sum"), QStringLiteral("合计(&S)"), {}, [this] { AddSum(); });
  struct SystemCommand {
    const char* name;
    const char* text;
    SystemValueKind kind;
  };
  const SystemCommand systemCommands[] = {{"Act_PageNumber", "页码", SystemValueKind::PageNumber},
                                          {"Act_PageCount", "总页数", SystemValueKind::PageCount},
                                          {"Act_PrintDate", "打印日期", SystemValueKind::PrintDate},
                                          {"Act_PrintTime", "打印时间", SystemValueKind::PrintTime},
                                          {"Act_PrintDateTime", "打印日期时间", SystemValueKind::PrintDateTime}};
  // Copies kind into the capture, since the array c points into is local to the constructor.
  for (const SystemCommand& c : systemCommands) {
    const SystemValueKind kind = c.kind;
    AddCommand(QString::fromLatin1(c.name), QString::fromUtf8(c.text), {}, [this, kind] { AddSystemValue(kind); });
  }
  AddCommand(QStringLiteral("Act_HLine"), QStringLiteral("横线"), {}, [this] {
    canvas_->SelectItems({editor_->AddLine(canvas_->CurrentBand(), canvas_->CurrentPoint(), LineDirection::Horizontal)});
  });
  AddCommand(QStringLiteral("Act_VLine"), QStringLiteral("竖线"), {}, [this] {
    canvas_->SelectItems({editor_->AddLine(canvas_->CurrentBand(), canvas_->CurrentPoint(), LineDirection::Vertical)});
  });
  AddCommand(QStringLiteral("Act_Rectangle"), QStringLiteral("矩形"), {},
             [this] { canvas_->SelectItems({editor_->AddRectangle(canvas_->CurrentBand(), canvas_->CurrentPoint())}); });
  AddCommand(QStringLiteral("Act_Image"), QStringLiteral("图片..."), {}, [this] { AddImage(); });

  struct BandCommand {
    const char* name;
    const char* text;
    BandKind kind;
  };
  const BandCommand bandCommands[] = {{"Act_BandTitle", "标题", BandKind::Title},
                                      {"Act_BandPageHeader", "页眉", BandKind::PageHeader},
                                      {"Act_BandColumnHeader", "栏头", BandKind::ColumnHeader},
                                      {"Act_BandSummary", "汇总", BandKind::Summary},
                                      {"Act_BandPageFooter", "页脚", BandKind::PageFooter}};
  // Each band kind gets a checkable action. It listens to triggered, which user clicks emit and
  // setChecked does not, so UpdateCommands can set the check marks without switching bands on or
  // off.
  for (const BandCommand& c : bandCommands) {
    const BandKind kind = c.kind;
    QAction* toggle = AddCommand(QString::fromLatin1(c.name), QString::fromUtf8(c.text), {}, {});
    toggle->setCheckable(true);
    connect(toggle, &QAction::triggered, this, [this, kind](bool on) { RunGuarded([&] { editor_->SetBandShown(kind, on); }); });
    bandToggles_.push_back({kind, toggle});
  }
  AddCommand(QStringLiteral("Act_AddGroup"), QStringLiteral("添加分组"), {}, [this] { AddGroup(); });
  // Removes the group of the current group band, else the last group. UpdateCommands disables the
  // command when there are no groups, so size() - 1 is at least 0 whenever it runs.
  AddCommand(QStringLiteral("Act_RemoveGroup"), QStringLiteral("删除分组"), {}, [this] {
    const BandRef band = canvas_->CurrentBand();
    const bool groupBand = band.kind == BandKind::GroupHeader || band.kind == BandKind::GroupFooter;
    editor_->RemoveGroup(groupBand ? band.group : static_cast<int>(editor_->Layout().groups.size()) - 1);
  });
  AddCommand(QStringLiteral("Act_Preview"), QStringLiteral("预览(&V)"), {}, [this] { Preview(); });
  AddCommand(QStringLiteral("Act_Close"), QStringLiteral("关闭(&C)"), {}, [this] { close(); });

  // Menus: no new report, no saving to a file, no "说明"; closing hands the layout back.
  auto* menus = new QMenuBar(this);
  // Builds one menu from command names, with "-" standing for a separator. Each name must match
  // one given to AddCommand, since Command returns null for an unknown name.
  const auto menu = [&](const QString& title, const QStringList& names) {
    QMenu* m = menus->addMenu(title);
    for (const QString& name : names) {
      if (name == QLatin1String("-")) m->addSeparator();
      else m->addAction(Command(name));
    }
    return m;
  };
  menu(QStringLiteral("文件(&F)"), {QStringLiteral("Act_Preview"), QStringLiteral("-"), QStringLiteral("Act_Close")});
  menu(QStringLiteral("编辑(&E)"), {QStringLiteral("Act_Undo"), QStringLiteral("Act_Redo"), QStringLiteral("-"),
                                   QStringLiteral("Act_Cut"), QStringLiteral("Act_Copy"), QStringLiteral("Act_Paste"),
                                   QStringLiteral("Act_Delete"), QStringLiteral("-"), QStringLiteral("Act_SelectAll"),
                                   QStringLiteral("Act_AlignGrid"), QStringLiteral("Act_Snap")});
  QMenu* insert = menu(QStringLiteral("插入(&I)"), {QStringLiteral("Act_Label"), QStringLiteral("Act_Field"),
                                                   QStringLiteral("Act_Sum")});
  QMenu* system = insert->addMenu(QStringLiteral("系统变量"));
  for (const SystemCommand& c : systemCommands) system->addAction(Command(QString::fromLatin1(c.name)));
  for (const char* name : {"Act_HLine", "Act_VLine", "Act_Rectangle", "Act_Image"}) insert->addAction(Command(QString::fromLatin1(name)));
  // The band toggles go in the order of bandCommands, followed by the group commands.
  QMenu* bands = menu(QStringLiteral("报表(&R)"), {});
  for (const auto& [kind, toggle] : bandToggles_) bands->addAction(toggle);
  bands->addSeparator();
  bands->addAction(Command(QStringLiteral("Act_AddGroup")));
  bands->addAction(Command(QStringLiteral("Act_RemoveGroup")));

  // The canvas's own menu: the edits of the selection and what to put where it was clicked.
  auto* canvasMenu = new QMenu(this);
  canvasMenu->setObjectName(QStringLiteral("PM_Canvas"));
  for (const char* name : {"Act_Cut", "Act_Copy", "Act_Paste", "Act_Delete", "-", "Act_Label", "Act_Field", "Act_Sum",
                           "Act_AlignGrid", "-", "Act_Undo", "Act_Redo"}) {
    if (QLatin1String(name) == QLatin1String("-")) canvasMenu->addSeparator();
    else canvasMenu->addAction(Command(QString::fromLatin1(name)));
  }
  // The canvas's viewport asks for the menu, and the click point is mapped to global coordinates
  // before popping it up.
  canvas_->viewport()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(canvas_->viewport(), &QWidget::customContextMenuRequested, this,
          [this, canvasMenu](const QPoint& at) { canvasMenu->popup(canvas_->viewport()->mapToGlobal(at)); });

  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("ToolBar1"));
  // Commands have no icons, so the buttons show their text.
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (const char* name : {"Act_Undo", "Act_Redo", "-", "Act_Cut", "Act_Copy", "Act_Paste", "Act_Delete", "-", "Act_Label",
                           "Act_Field", "Act_Sum", "Act_PageNumber", "Act_HLine", "Act_Rectangle", "Act_Image", "-",
                           "Act_AlignGrid", "Act_Preview", "Act_Close"}) {
    if (QLatin1String(name) == QLatin1String("-")) bar->addSeparator();
    else bar->addAction(Command(QString::fromLatin1(name)));
  }

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->addWidget(palette_);
  splitter->addWidget(canvas_);
  splitter->addWidget(panelScroll);
  // Only the canvas grows when the dialog is resized; the palette and panel keep their widths. The
  // starting sizes are in pixels.
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({170, 800, 290});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setMenuBar(menus);
  layout->addWidget(bar);
  layout->addWidget(splitter, 1);

  // The same three signals that drive the panel keep the commands' enabled and checked states
  // current.
  connect(editor_, &ReportLayoutEditor::Changed, this, [this] { UpdateCommands(); });
  connect(canvas_, &TReportDesignCanvas::SelectionChanged, this, [this] { UpdateCommands(); });
  connect(canvas_, &TReportDesignCanvas::CurrentBandChanged, this, [this] { UpdateCommands(); });
  UpdateCommands();

  // The placement the user left it in, else the centre of the screen.
  resize(1260, 800);
  // The saved geometry is Base64 text. An empty value or one restoreGeometry rejects falls back to
  // the default size, shrunk to the primary screen's available area and centred. Example: with
  // 1366×728 available, 1260×800 becomes 1260×728.
  const QByteArray geometry = QByteArray::fromBase64(RegReadString(QString::fromLatin1(kGeometryKey)).toLatin1());
  if (geometry.isEmpty() || !restoreGeometry(geometry)) {
    if (const QScreen* screen = QApplication::primaryScreen()) {
      const QRect available = screen->availableGeometry();
      resize(size().boundedTo(available.size()));
      move(available.center() - rect().center());
    }
  }
}

TFm_ReportLayoutDesigner::~TFm_ReportLayoutDesigner() = default;

QAction* TFm_ReportLayoutDesigner::AddCommand(const QString& name, const QString& text, const QKeySequence& key,
                                             std::function<void()> run) {
  // The action is parented to and added to the dialog, so its shortcut works anywhere in the
  // window. It is also recorded in commands_ for lookup by name, and any run function is called
  // through RunGuarded.
  auto* action = new QAction(text, this);
  action->setObjectName(name);
  if (!key.isEmpty()) action->setShortcut(key);
  if (run) connect(action, &QAction::triggered, this, [run] { RunGuarded(run); });
  addAction(action);
  commands_.push_back(action);
  return action;
}

// Linear search by object name that returns the first match, or null when no command has that
// name. UpdateCommands dereferences the result directly, so the names it uses must have been
// registered.
QAction* TFm_ReportLayoutDesigner::Command(const QString& name) const {
  for (QAction* action : commands_)
    if (action->objectName() == name) return action;
  return nullptr;
}

// Pipeline rows hold only the pipeline name and cannot be dragged. Field rows hold the pipeline in
// UserRole and the field in UserRole + 1, which mimeData, the double-click handler and
// PaletteField all test to tell the two kinds apart.
void TFm_ReportLayoutDesigner::BuildPalette() {
  palette_->clear();
  for (const ReportSourcePipeline& pipeline : editor_->Source().pipelines) {
    auto* node = new QTreeWidgetItem(palette_, {pipeline.name});
    node->setData(0, Qt::UserRole, pipeline.name);
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    for (const QString& field : pipeline.fields) {
      auto* leaf = new QTreeWidgetItem(node, {field});
      leaf->setData(0, Qt::UserRole, pipeline.name);
      leaf->setData(0, Qt::UserRole + 1, field);
      leaf->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
    node->setExpanded(true);
  }
  // A double click puts the field where the canvas was last clicked.
  connect(palette_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    // A double click on a pipeline row has no field and does nothing.
    const QString field = item->data(0, Qt::UserRole + 1).toString();
    if (field.isEmpty()) return;
    RunGuarded([&] {
      canvas_->SelectItems(
          {editor_->DropField(canvas_->CurrentBand(), canvas_->CurrentPoint(), item->data(0, Qt::UserRole).toString(), field)});
    });
  });
}

// Returns false for no current row or a pipeline row, and leaves the outputs untouched in that
// case.
bool TFm_ReportLayoutDesigner::PaletteField(QString* pipeline, QString* field) const {
  const QTreeWidgetItem* item = palette_->currentItem();
  if (!item || item->data(0, Qt::UserRole + 1).toString().isEmpty()) return false;
  *pipeline = item->data(0, Qt::UserRole).toString();
  *field = item->data(0, Qt::UserRole + 1).toString();
  return true;
}

void TFm_ReportLayoutDesigner::UpdateCommands() {
  const bool any = !canvas_->SelectedItems().empty();
  // These commands need a selection; Paste depends only on whether the editor has something to
  // paste.
  for (const char* name : {"Act_Cut", "Act_Copy", "Act_Delete", "Act_AlignGrid"}) Command(QString::fromLatin1(name))->setEnabled(any);
  Command(QStringLiteral("Act_Paste"))->setEnabled(editor_->CanPaste());
  for (const auto& [kind, toggle] : bandToggles_) toggle->setChecked(editor_->Layout().Band(kind).visible);
  Command(QStringLiteral("Act_RemoveGroup"))->setEnabled(!editor_->Layout().groups.empty());
  // A group needs the layout's data pipeline to exist in the source, since its field is chosen
  // from that pipeline.
  Command(QStringLiteral("Act_AddGroup"))->setEnabled(editor_->Source().Pipeline(editor_->Layout().dataPipeline) != nullptr);
}

void TFm_ReportLayoutDesigner::AddLabel() {
  // The new label takes the default text "标签" and is selected, so the panel shows it at once.
  canvas_->SelectItems({editor_->AddLabel(canvas_->CurrentBand(), canvas_->CurrentPoint(), QStringLiteral("标签"))});
}

// A sum totals a field, so the palette must have a field row selected; otherwise a warning is
// shown and nothing is added.
void TFm_ReportLayoutDesigner::AddSum() {
  QString pipeline, field;
  if (!PaletteField(&pipeline, &field)) {
    ShowWarning(QStringLiteral("请先在字段列表中选择要合计的字段!"));
    return;
  }
  canvas_->SelectItems({editor_->AddSum(canvas_->CurrentBand(), canvas_->CurrentPoint(), pipeline, field)});
}

void TFm_ReportLayoutDesigner::AddSystemValue(SystemValueKind kind) {
  canvas_->SelectItems({editor_->AddSystemValue(canvas_->CurrentBand(), canvas_->CurrentPoint(), kind)});
}

void TFm_ReportLayoutDesigner::AddImage() {
  const QString file =
      ChooseOpenFile(QStringLiteral("插入图片"), QString(), {QStringLiteral("图片文件(*.png *.jpg *.jpeg *.bmp)")});
  if (file.isEmpty()) return;
  QString error;
  const ItemRef added = editor_->AddImageFile(canvas_->CurrentBand(), canvas_->CurrentPoint(), file, &error);
  // A negative index means the editor did not add the image; its error text is shown.
  if (added.index < 0) {
    ShowWarning(error);
    return;
  }
  canvas_->SelectItems({added});
}

void TFm_ReportLayoutDesigner::AddGroup() {
  // The palette's field of the data pipeline, else its first field; the panel changes it.
  const ReportSourcePipeline* data = editor_->Source().Pipeline(editor_->Layout().dataPipeline);
  // Without a data pipeline or with one that has no fields, no group is added.
  if (!data || data->fields.isEmpty()) return;
  QString pipeline, field;
  // The palette's field is used only when its pipeline is the data pipeline, compared
  // case-insensitively. Example: with data pipeline "Main", selecting "main"/"Qty" gives Qty,
  // while selecting "Other"/"X" or a pipeline row gives the pipeline's first field.
  if (!PaletteField(&pipeline, &field) || data->name.compare(pipeline, Qt::CaseInsensitive) != 0) field = data->fields.front();
  const int group = editor_->AddGroup(field);
  // A negative result means the editor added no group. Otherwise the new group's header becomes
  // the current band, so the panel shows its group field.
  if (group >= 0) canvas_->SetCurrentBand({BandKind::GroupHeader, group});
}

void TFm_ReportLayoutDesigner::Preview() {
  // The report is built from the layout as it stands, including unsaved edits. Sample rows are
  // filled in only when the source provides a sampleData function.
  Report report(editor_->Layout());
  if (editor_->Source().sampleData) report.Data() = editor_->Source().sampleData();
  PrintReportToScreen(report);
}

// Every way of closing a QDialog ends in done(), so the geometry is saved whether the dialog is
// accepted, rejected or closed from the title bar.
void TFm_ReportLayoutDesigner::done(int result) {
  RegWriteString(QString::fromLatin1(kGeometryKey), QString::fromLatin1(saveGeometry().toBase64()));
  QDialog::done(result);
}

// The designer is parented to the active window. A layout the editor cannot load is reported and
// content is left unchanged.
void DesignReportLayout(int reportTypeId, int twoTypeId, const QString& caption, QByteArray& content) {
  TFm_ReportLayoutDesigner designer(MakeReportSource(reportTypeId, twoTypeId), caption, QApplication::activeWindow());
  QString error;
  if (!designer.Editor()->Load(content, &error)) {
    ShowError(error);
    return;
  }
  // exec's result is ignored: whatever way the dialog closes, content receives the editor's saved
  // layout.
  designer.exec();
  content = designer.Editor()->Save();
}
