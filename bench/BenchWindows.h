#pragma once
// What the window benchmarks share: a real window shown offscreen until its grid has painted once,
// the bare side read through the SQLite C API on the main connection's handle (statements written
// for the benchmark, not the program's), and pairs of the two timed alternately in one run (the
// handle and the timing are BenchPair.h's).

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>
#include <QTest>
#include <QTreeView>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "BenchPair.h"
#include "BenchSupport.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/controls/GridDataModel.h"
#include "gui/controls/DataGrid.h"

// The offscreen platform warns on every window shown; nothing else is hidden.
inline void QuietOffscreenWarnings() {
  static QtMessageHandler previous = nullptr;
  previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QLatin1String("propagateSizeHints"))) return;
    if (previous) previous(type, context, text);
  });
}

// A bound value of a bare statement.
struct BareValue {
  enum class Kind { Int, Text } kind;
  qint64 number = 0;
  QByteArray text;
  BareValue(qint64 n) : kind(Kind::Int), number(n) {}  // NOLINT: values read as literals
  BareValue(const char* t) : kind(Kind::Text), text(t) {}  // NOLINT
};

// Steps through the rows of a statement, reading every column as text or number the way a grid
// shows it; `each` sees the statement at every row. Returns the row count.
inline qint64 BareRows(const char* sql, const std::vector<BareValue>& values = {},
                       const std::function<void(sqlite3_stmt*)>& each = {}) {
  sqlite3* db = BareHandle();
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) qFatal("bare: %s", sqlite3_errmsg(db));
  for (size_t i = 0; i < values.size(); ++i) {
    const BareValue& v = values[i];
    if (v.kind == BareValue::Kind::Int)
      sqlite3_bind_int64(stmt, int(i) + 1, v.number);
    else
      sqlite3_bind_text(stmt, int(i) + 1, v.text.constData(), int(v.text.size()), SQLITE_TRANSIENT);
  }
  qint64 rows = 0;
  const int columns = sqlite3_column_count(stmt);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c)); break;
        case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(stmt, c)); break;
        case SQLITE_NULL: break;
        default: benchmark::DoNotOptimize(sqlite3_column_text(stmt, c)); break;
      }
    }
    if (each) each(stmt);
    ++rows;
  }
  if (rc != SQLITE_DONE) qFatal("bare: %s", sqlite3_errmsg(db));
  sqlite3_finalize(stmt);
  return rows;
}

// Counts the paint events of a widget (a grid's viewport).
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
  int Paints() const { return paints_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints_;
    return QObject::eventFilter(watched, event);
  }

 private:
  int paints_ = 0;
};

// Shows the window offscreen and runs the event loop until it is exposed and `viewport` (its grid)
// has painted once.
inline void ShowUntilPainted(QWidget& window, QWidget* viewport) {
  PaintWatch watch(viewport);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) qFatal("window not exposed");
  while (watch.Paints() == 0) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Input as a user gives it: a thread posts an event to the GUI thread every two milliseconds, and
// each is answered when the event loop delivers it. The longest wait since Reset is the longest
// time the GUI thread ignored input.
class InputProbe : public QObject {
 public:
  InputProbe() {
    clock_.start();
    thread_ = std::thread([this] {
      while (!stop_) {
        QCoreApplication::postEvent(this, new Probe(clock_.nsecsElapsed()));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  ~InputProbe() override {
    stop_ = true;
    thread_.join();
  }
  void Reset() { longestNs_ = 0; }
  double LongestWaitMs() const { return longestNs_ / 1e6; }

 protected:
  bool event(QEvent* event) override {
    if (event->type() != ProbeType) return QObject::event(event);
    longestNs_ = std::max(longestNs_, clock_.nsecsElapsed() - static_cast<Probe*>(event)->sent);
    return true;
  }

 private:
  static constexpr QEvent::Type ProbeType = static_cast<QEvent::Type>(QEvent::User + 77);
  struct Probe : QEvent {
    explicit Probe(qint64 at) : QEvent(ProbeType), sent(at) {}
    qint64 sent;
  };
  QElapsedTimer clock_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  qint64 longestNs_ = 0;
};

// The Qt floor of a list window: a plain QTableView over a plain model of rows read through the C
// API, with a label for the footer's figures under it.
class FloorModel : public QAbstractTableModel {
 public:
  void Fill(const char* sql) {
    beginResetModel();
    rows_.clear();
    columns_ = 0;
    BareRows(sql, {}, [this](sqlite3_stmt* stmt) {
      columns_ = sqlite3_column_count(stmt);
      std::vector<QVariant> row(static_cast<size_t>(columns_));
      for (int c = 0; c < columns_; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
          case SQLITE_INTEGER: row[size_t(c)] = sqlite3_column_int64(stmt, c); break;
          case SQLITE_FLOAT: row[size_t(c)] = sqlite3_column_double(stmt, c); break;
          case SQLITE_NULL: break;
          default: row[size_t(c)] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c))); break;
        }
      }
      rows_.push_back(std::move(row));
    });
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return rows_[size_t(index.row())][size_t(index.column())];
  }

 private:
  std::vector<std::vector<QVariant>> rows_;
  int columns_ = 0;
};

class FloorWindow : public QWidget {
 public:
  FloorWindow() {
    auto* layout = new QVBoxLayout(this);
    view = new QTableView(this);
    footer = new QLabel(this);
    layout->addWidget(view, 1);
    layout->addWidget(footer);
    resize(1280, 760);
  }
  FloorModel model;
  QTableView* view;
  QLabel* footer;
};

// Times the program's side and the bare side alternately (which goes first alternates too), once
// each per iteration; the iteration's time is the program's. Counters: the medians in ms and their
// ratio. `setUp` and `tearDown` run around the program's side outside the timing.
struct PairSides {
  std::function<void()> setUp;
  std::function<void()> program;
  std::function<void()> tearDown;
  std::function<void()> bare;
};

inline void RunPair(benchmark::State& state, const PairSides& sides) {
  BenchPairSides pair;
  pair.programSetUp = sides.setUp;
  pair.program = sides.program;
  pair.programTearDown = sides.tearDown;
  pair.bare = sides.bare;
  RunBenchPair(state, pair);
}

// The real window of class W shown offscreen until its grid painted.
template <class W>
std::unique_ptr<W> OpenPainted() {
  auto window = std::make_unique<W>();
  window->resize(1280, 760);
  ShowUntilPainted(*window, window->Grid()->View()->viewport());
  return window;
}

// A window's first paint beside the bare side; counter rows_loaded: the records the window read.
template <class W>
void RunFirstPaintPair(benchmark::State& state, const std::function<void()>& bare,
                       const std::function<std::unique_ptr<W>()>& open = &OpenPainted<W>) {
  std::unique_ptr<W> window;
  RunPair(state, {{},
                  [&] { window = open(); },
                  [&] {
                    state.counters["rows_loaded"] = window->Grid()->Model()->rowCount();
                    window.reset();
                  },
                  bare});
}

// The bare side of an export: a header row, then the rows of the statement numbered in a first
// column, numbers as numbers and texts as texts, written row by row by libxlsxwriter.
inline void BareWorkbook(const QString& file, const QStringList& captions, const char* sql) {
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(file.toUtf8().constData(), &options);
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  for (int c = 0; c < captions.size(); ++c)
    worksheet_write_string(sheet, 0, lxw_col_t(c), captions[c].toUtf8().constData(), nullptr);
  lxw_row_t row = 0;
  BareRows(sql, {}, [&](sqlite3_stmt* stmt) {
    ++row;
    worksheet_write_number(sheet, row, 0, double(row), nullptr);
    for (int c = 0, n = sqlite3_column_count(stmt); c < n; ++c) {
      const int type = sqlite3_column_type(stmt, c);
      if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        worksheet_write_number(sheet, row, lxw_col_t(c + 1), sqlite3_column_double(stmt, c), nullptr);
      else if (type == SQLITE_TEXT)
        worksheet_write_string(sheet, row, lxw_col_t(c + 1), reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                               nullptr);
    }
  });
  if (workbook_close(book) != LXW_NO_ERROR) qFatal("bare workbook failed");
}

// The main of a window benchmark: offscreen, messages to the handler.
inline int RunWindowBenchmarks(int& argc, char** argv, MessageHandler handler = WarnAndAccept) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QuietOffscreenWarnings();
  SetMessageHandler(std::move(handler));
  QApplication app(argc, argv);
  return RunBenchmarks(argc, argv);
}
