#pragma once
// The layout designer: one template of a report kind on the canvas, the kind's published fields in
// a palette to drag from, a property panel for the selected items, the current band and the page,
// and a preview over the source's sample rows. It offers no new report and no save to file: the
// caller stores what the designer leaves when it closes.

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <vector>

#include "core/reports/ReportLayoutEditor.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class TReportDesignCanvas;

// The panel of properties: the page, the current band, the selected items (several at once: a
// change applies to all of them).
class TReportPropertyPanel : public QWidget {
  Q_OBJECT

 public:
  TReportPropertyPanel(ReportLayoutEditor* editor, TReportDesignCanvas* canvas, QWidget* parent = nullptr);
  void Refresh();

  // The editors, by property, for tests and the screenshot.
  QLineEdit* TextEdit() const { return text_; }
  QDoubleSpinBox* LeftEdit() const { return left_; }
  QDoubleSpinBox* BandHeightEdit() const { return bandHeight_; }
  QComboBox* ResetEdit() const { return reset_; }
  QCheckBox* RestartEachPageEdit() const { return restart_; }

 private:
  void BuildPage();
  void BuildBand();
  void BuildItem();
  void EditSelected(const QString& undoText, const std::function<void(ReportItem&)>& change);
  void EditPage(const std::function<void(PageSetup&)>& change);

  ReportLayoutEditor* editor_;
  TReportDesignCanvas* canvas_;
  bool refreshing_ = false;

  QGroupBox* pageBox_ = nullptr;
  QComboBox* paper_ = nullptr;
  QComboBox* orientation_ = nullptr;
  QDoubleSpinBox* paperWidth_ = nullptr;
  QDoubleSpinBox* paperHeight_ = nullptr;
  QDoubleSpinBox* margins_[4] = {};

  QGroupBox* bandBox_ = nullptr;
  QLabel* bandName_ = nullptr;
  QDoubleSpinBox* bandHeight_ = nullptr;
  QComboBox* groupField_ = nullptr;

  QGroupBox* itemBox_ = nullptr;
  QLabel* itemType_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* text_ = nullptr;
  QComboBox* field_ = nullptr;
  QComboBox* systemValue_ = nullptr;
  QComboBox* reset_ = nullptr;
  QSpinBox* resetGroup_ = nullptr;
  QCheckBox* restart_ = nullptr;
  QLineEdit* format_ = nullptr;
  QDoubleSpinBox* left_ = nullptr;
  QDoubleSpinBox* top_ = nullptr;
  QDoubleSpinBox* width_ = nullptr;
  QDoubleSpinBox* height_ = nullptr;
  QFontComboBox* fontFamily_ = nullptr;
  QDoubleSpinBox* fontSize_ = nullptr;
  QCheckBox* bold_ = nullptr;
  QCheckBox* italic_ = nullptr;
  QCheckBox* underline_ = nullptr;
  QComboBox* hAlign_ = nullptr;
  QComboBox* vAlign_ = nullptr;
  QCheckBox* wordWrap_ = nullptr;
  QCheckBox* stretch_ = nullptr;
  QCheckBox* frame_[4] = {};
  QDoubleSpinBox* padding_ = nullptr;
  QDoubleSpinBox* penWidth_ = nullptr;
  QComboBox* direction_ = nullptr;
  QCheckBox* keepAspect_ = nullptr;
  QPushButton* loadImage_ = nullptr;
};

class TFm_ReportLayoutDesigner : public QDialog {
  Q_OBJECT

 public:
  TFm_ReportLayoutDesigner(ReportSource source, const QString& caption, QWidget* parent = nullptr);
  ~TFm_ReportLayoutDesigner() override;

  ReportLayoutEditor* Editor() const { return editor_; }
  TReportDesignCanvas* Canvas() const { return canvas_; }
  QTreeWidget* Palette() const { return palette_; }
  TReportPropertyPanel* Properties() const { return panel_; }
  // A command by its objectName ("Act_Undo", "Act_Preview", ...); null when there is none.
  QAction* Command(const QString& name) const;

  // Commands of the menus, also reached from tests.
  void AddLabel();
  void AddSum();
  void AddSystemValue(SystemValueKind kind);
  void AddImage();
  void AddGroup();
  void Preview();

 protected:
  void done(int result) override;

 private:
  QAction* AddCommand(const QString& name, const QString& text, const QKeySequence& key, std::function<void()> run);
  void BuildPalette();
  void UpdateCommands();
  // The field chosen in the palette; false when a pipeline or nothing is chosen.
  bool PaletteField(QString* pipeline, QString* field) const;

  ReportLayoutEditor* editor_;
  TReportDesignCanvas* canvas_;
  QTreeWidget* palette_;
  TReportPropertyPanel* panel_;
  std::vector<QAction*> commands_;
  std::vector<std::pair<BandKind, QAction*>> bandToggles_;
};

// The designer on a template of a kind (DesignReportLayoutProc): a template that cannot be read or
// binds what the kind's source does not publish is refused with the message and content stays as
// it was; otherwise the designer opens and content is the designed layout when it closes.
void DesignReportLayout(int reportTypeId, int twoTypeId, const QString& caption, QByteArray& content);
