/*
 * Presents the program's controls to a screen reader through Qt's accessibility classes. Tie
 * stores a control's pointer on its widget, and when Qt first needs an interface for that widget,
 * Factory reads the pointer back and builds the one for a form, a panel or a calendar; other
 * widgets keep Qt's own. Labels, pictures and calendar cells are painted by their parent and have
 * no QObject, so the parent's interface registers theirs under ids and deletes them in its
 * destructor. Changed, CalendarDayChanged and CalendarFocused work the other way and push events
 * out to the reader. Install and Tie must run before the first query, since Qt keeps an interface
 * once it is made.
 */
#include "accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "backend.h"
#include "calendar_grid.h"
#include "components.h"
#include "context.h"
#include "painting.h"
#include "peers.h"

namespace qtbackend::accessible {

namespace {

// Written by Tie and read by ControlOf. A misspelt property name would not fail but read as null,
// and Factory would then leave the widget to Qt.
constexpr const char* kControlProperty = "vm_control";

QString Text(const std::string& text) {
  return QString::fromUtf8(text);
}

// Null for a null object and for a widget never passed to Tie, whose missing property converts to
// a null pointer. The void* was made from a TWinControl*, so it must be cast back to exactly that
// type; derived types are then found with dynamic_cast.
ui::TWinControl* ControlOf(const QObject* object) {
  if (object == nullptr) {
    return nullptr;
  }
  return static_cast<ui::TWinControl*>(object->property(kControlProperty).value<void*>());
}

// Null while the control has no peer, which callers take to mean that there is nothing to show a
// reader yet.
QWidget* WidgetOf(const ui::TWinControl& control) {
  if (control.Peer() == nullptr) {
    return nullptr;
  }
  return static_cast<HWND__*>(control.Peer()->Handle())->Widget();
}

using Relations = QList<QPair<QAccessibleInterface*, QAccessible::Relation>>;

// Declared ahead because the label relations below need it, while its body needs FormAccessible.
QAccessibleInterface* InterfaceOf(ui::TControl& control);

// The captions in the control's form that name it (a label's FocusControl), as the
// reader's "labelled by".
void AddLabelledBy(ui::TControl& control, QAccessible::Relation match, Relations& out) {
  // match is a set of flags naming the relations the caller wants, so the search is skipped when
  // labels are not among them.
  if ((match & QAccessible::Label) == 0) {
    return;
  }
  // Climbs to the topmost control, the one without a parent, and looks for labels among its direct
  // children. A control that has no parent itself leaves host null and gets no labels.
  ui::TWinControl* host = control.Parent();
  while (host != nullptr && host->Parent() != nullptr) {
    host = host->Parent();
  }
  if (host == nullptr) {
    return;
  }
  // More than one label may point at the same control, and each one found is added. A label whose
  // form has no interface is passed over.
  for (ui::TControl* c : host->Controls()) {
    if (auto* label = dynamic_cast<ui::TLabel*>(c);
        label != nullptr && label->FocusControl == &control) {
      if (QAccessibleInterface* iface = InterfaceOf(*label)) {
        out.push_back({iface, QAccessible::Label});
      }
    }
  }
}

// ---- Graphic children: labels and named pictures, drawn by their parent

// What every interface of a thing painted by its parent has in common: no object, no
// children, a text that a reader cannot change.
class PaintedLeaf : public QAccessibleInterface {
 public:
  // With no object, Qt cannot find or cache these interfaces by QObject; they are reached only
  // through the id their parent interface registered.
  QObject* object() const override { return nullptr; }
  Relations relations(QAccessible::Relation /*match*/) const override { return {}; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
  QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
  void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}
};

// A label or picture of a form. It can outlive both the widget and the control it describes,
// because a reader may hold it and the form keeps it registered, so isValid has to be asked before
// anything that follows control_.
class GraphicAccessible final : public PaintedLeaf {
 public:
  GraphicAccessible(QWidget& host, ui::TWinControl& owner, ui::TControl& control)
      : host_(&host), owner_(owner), control_(control) {}

  bool isValid() const override {
    // Compared, never followed, until found among the parent's children.
    return !host_.isNull() && std::find(owner_.Controls().begin(), owner_.Controls().end(),
                                        &control_) != owner_.Controls().end();
  }
  QWindow* window() const override {
    return host_.isNull() ? nullptr : host_->window()->windowHandle();
  }
  // Covers both directions: a label reports the control it names as Labelled, and AddLabelledBy
  // reports the labels that name this control.
  Relations relations(QAccessible::Relation match) const override {
    Relations out;
    if (const auto* label = dynamic_cast<const ui::TLabel*>(&control_);
        label != nullptr && label->FocusControl != nullptr &&
        (match & QAccessible::Labelled) != 0) {
      if (QAccessibleInterface* target = InterfaceOf(*label->FocusControl)) {
        out.push_back({target, QAccessible::Labelled});
      }
    }
    AddLabelledBy(control_, match, out);
    return out;
  }
  QAccessibleInterface* parent() const override {
    return host_.isNull() ? nullptr : QAccessible::queryAccessibleInterface(host_.data());
  }

  // A label is read by the caption it draws, not by its AccessibleName; a picture has only the
  // latter. Other kinds of text are empty.
  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name:
        if (const auto* label = dynamic_cast<const ui::TLabel*>(&control_)) {
          return Text(label->Caption());
        }
        return Text(control_.AccessibleName());
      case QAccessible::Description:
        return Text(control_.AccessibleDescription());
      default:
        return {};
    }
  }

  QRect rect() const override {
    if (host_.isNull()) {
      return {};
    }
    // The bounds are relative to the parent widget, while readers expect screen coordinates, hence
    // the mapToGlobal at the end.
    const ui::TRect& b = control_.Bounds();
    int width = b.Width;
    int height = b.Height;
    // A label sizes itself to its text, as it is drawn.
    if (const auto* label = dynamic_cast<const ui::TLabel*>(&control_);
        label != nullptr && label->AutoSize) {
      const QFontMetrics metrics(FontOf(label->Font()));
      // The rectangle can grow beyond the bounds but never shrink below them. With bounds 50 wide,
      // a caption of 80 pixels gives 81, and one of 30 leaves 50.
      width = std::max(width, metrics.horizontalAdvance(Text(label->Caption())) + 1);
      height = std::max(height, metrics.height());
    }
    return {host_->mapToGlobal(QPoint(b.Left, b.Top)), QSize(width, height)};
  }
  QAccessible::Role role() const override {
    return dynamic_cast<const ui::TLabel*>(&control_) != nullptr ? QAccessible::StaticText
                                                                 : QAccessible::Graphic;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.readOnly = true;
    s.invisible = !control_.Visible();
    return s;
  }

 private:
  QPointer<QWidget> host_;
  ui::TWinControl& owner_;
  ui::TControl& control_;
};

// Whether a reader is told of the child: shown, and with something to say. A picture
// without a name (the background) is decoration.
bool ForReader(const ui::TControl& child) {
  if (!child.Visible()) {
    return false;
  }
  // A windowed child needs a widget, or there would be no interface to hand out. isHidden looks at
  // the widget's own state and not at its ancestors', so hiding the form does not empty its list
  // of children.
  if (const auto* windowed = dynamic_cast<const ui::TWinControl*>(&child)) {
    const QWidget* widget = WidgetOf(*windowed);
    return widget != nullptr && !widget->isHidden();
  }
  if (dynamic_cast<const ui::TLabel*>(&child) != nullptr) {
    return true;
  }
  return !child.AccessibleName().empty();
}

// ---- The form: its windows and its graphic children, in creation order

class FormAccessible final : public QAccessibleWidget {
 public:
  // The base class would list child widgets only and miss the painted labels and pictures, so the
  // child methods below are all replaced and work from the form's Controls().
  FormAccessible(QWidget* widget, ui::TWinControl& form)
      : QAccessibleWidget(widget, QAccessible::Window), form_(form) {}
  // Registering handed the interfaces to Qt, so they are released by id and not with delete.
  ~FormAccessible() override {
    for (const auto& [control, id] : graphics_) {
      QAccessible::deleteAccessibleInterface(id);
    }
  }

  // The list is rebuilt on each call, so an index holds only until a child is shown, hidden or
  // renamed. With an unnamed picture, a label, a hidden button and a list, the count is 2: child 0
  // is the label and child 1 the list.
  int childCount() const override { return static_cast<int>(Shown().size()); }
  QAccessibleInterface* child(int index) const override {
    const std::vector<ui::TControl*> shown = Shown();
    if (index < 0 || index >= static_cast<int>(shown.size())) {
      return nullptr;
    }
    return InterfaceOfChild(*shown[static_cast<std::size_t>(index)]);
  }
  // Comparing pointers works because the same control yields the same interface each time, from
  // Graphic's map or from Qt's cache.
  int indexOfChild(const QAccessibleInterface* child) const override {
    const std::vector<ui::TControl*> shown = Shown();
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (InterfaceOfChild(*shown[i]) == child) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
  // x and y are screen coordinates, as are the rectangles. Where children overlap, the first in
  // creation order answers.
  QAccessibleInterface* childAt(int x, int y) const override {
    for (ui::TControl* c : Shown()) {
      QAccessibleInterface* iface = InterfaceOfChild(*c);
      if (iface != nullptr && iface->rect().contains(x, y)) {
        return iface;
      }
    }
    return nullptr;
  }

  // The interface of a graphic child, made once and kept for the form's life.
  QAccessibleInterface* Graphic(ui::TControl& control) const {
    auto it = graphics_.find(&control);
    if (it == graphics_.end()) {
      // Registering gives the new interface to Qt and returns its id. Only the id is kept here,
      // and the pointer is looked up from it on each call.
      auto* iface = new GraphicAccessible(*widget(), form_, control);
      it = graphics_.emplace(&control, QAccessible::registerAccessibleInterface(iface)).first;
    }
    return QAccessible::accessibleInterface(it->second);
  }

 private:
  std::vector<ui::TControl*> Shown() const {
    std::vector<ui::TControl*> shown;
    for (ui::TControl* c : form_.Controls()) {
      if (ForReader(*c)) {
        shown.push_back(c);
      }
    }
    return shown;
  }
  // A windowed child goes back through Qt, and so through Factory or Qt's own classes; the rest
  // are painted and come from Graphic.
  QAccessibleInterface* InterfaceOfChild(ui::TControl& c) const {
    if (auto* windowed = dynamic_cast<ui::TWinControl*>(&c)) {
      return QAccessible::queryAccessibleInterface(WidgetOf(*windowed));
    }
    return Graphic(c);
  }

  ui::TWinControl& form_;
  // Mutable because the const query methods fill it as children are first asked for. The key is
  // used as an address only, never followed.
  mutable std::map<const ui::TControl*, QAccessible::Id> graphics_;
};

// A painted control is reached through its parent's interface, which must be a FormAccessible.
// Without a parent, or with one of another kind such as a panel, the result is null.
QAccessibleInterface* InterfaceOf(ui::TControl& control) {
  if (auto* windowed = dynamic_cast<ui::TWinControl*>(&control)) {
    QWidget* widget = WidgetOf(*windowed);
    return widget != nullptr ? QAccessible::queryAccessibleInterface(widget) : nullptr;
  }
  ui::TWinControl* parent = control.Parent();
  QWidget* host = parent != nullptr ? WidgetOf(*parent) : nullptr;
  auto* form = dynamic_cast<FormAccessible*>(QAccessible::queryAccessibleInterface(host));
  return form != nullptr ? form->Graphic(control) : nullptr;
}

// ---- The panel: one picture, the photograph it shows, named by its control

class PanelAccessible final : public QAccessibleWidget {
 public:
  PanelAccessible(QWidget* widget, ui::TWinControl& panel)
      : QAccessibleWidget(widget, QAccessible::Graphic), panel_(panel) {}
  // The panel reports itself as a leaf, so a reader takes it as one picture and does not walk into
  // any widgets inside it.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name:
        return Text(panel_.AccessibleName());
      case QAccessible::Description:
        return Text(panel_.AccessibleDescription());
      default:
        return QAccessibleWidget::text(t);
    }
  }

 private:
  ui::TWinControl& panel_;
};

// ---- The calendar: a table of six weeks under the day names

class CalendarAccessible;

// A day name over a column.
class HeaderCell final : public PaintedLeaf {
 public:
  // The table creates its cells and deletes them in its destructor, so the reference stays good
  // for the cell's life.
  HeaderCell(CalendarAccessible& table, int column) : table_(table), column_(column) {}
  bool isValid() const override;
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QString text(QAccessible::Text t) const override;
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.readOnly = true;
    return s;
  }

 private:
  CalendarAccessible& table_;
  int column_;
};

// One cell of a week row: a day of the month shown, or blank.
class DayCell final : public PaintedLeaf, public QAccessibleTableCellInterface {
 public:
  // Tied to a position, not to a date. The day is worked out on each query, so the same 42 cells
  // serve every month and nothing is rebuilt when the month changes.
  DayCell(CalendarAccessible& table, int row, int column)
      : table_(table), row_(row), column_(column) {}
  bool isValid() const override;
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QString text(QAccessible::Text t) const override;
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override;
  // With two base classes the static_cast matters: it moves the pointer to the table-cell part,
  // which the caller assumes when it converts the void* back.
  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this)
                                                : nullptr;
  }

  // QAccessibleTableCellInterface
  bool isSelected() const override;
  QList<QAccessibleInterface*> columnHeaderCells() const override;
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return column_; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override;

 private:
  int Day() const;
  CalendarAccessible& table_;
  int row_;
  int column_;
};

// The calendar is a single widget, so its whole table structure is made up here: 7 column headers
// and 42 day cells, 49 children in a fixed order. The cells read the calendar and the geometry
// back through this object.
class CalendarAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  static constexpr int kColumns = ui::TCalendar::kColumns;
  static constexpr int kRows = ui::TCalendar::kRows;
  static constexpr int kHeaders = kColumns;  // children 0..6; the cells follow row by row

  CalendarAccessible(QWidget* widget, ui::TCalendar& calendar)
      : QAccessibleWidget(widget, QAccessible::Table), calendar_(calendar) {
    for (int c = 0; c < kColumns; ++c) {
      ids_[static_cast<std::size_t>(c)] =
          QAccessible::registerAccessibleInterface(new HeaderCell(*this, c));
    }
    // Cell i stands at row i / 7 and column i % 7, after the headers. For i = 17 that is row 2,
    // column 3, in slot 24; Cell and child rely on this same layout.
    for (int i = 0; i < kRows * kColumns; ++i) {
      ids_[static_cast<std::size_t>(kHeaders + i)] =
          QAccessible::registerAccessibleInterface(new DayCell(*this, i / kColumns, i % kColumns));
    }
  }
  ~CalendarAccessible() override {
    for (QAccessible::Id id : ids_) {
      QAccessible::deleteAccessibleInterface(id);
    }
  }

  ui::TCalendar& Calendar() const { return calendar_; }
  QWidget* Widget() const { return widget(); }
  // Computed from the widget's present size on each call, so that cell rectangles and hit tests
  // follow a resize.
  ui::CalendarGrid Grid() const {
    return ui::CalendarGrid::For(widget()->width(), widget()->height());
  }
  // The column must be 0 to 6; it is not checked here. DayCell passes its own column, which the
  // constructor set within that range.
  QAccessibleInterface* Header(int column) const {
    return QAccessible::accessibleInterface(ids_[static_cast<std::size_t>(column)]);
  }
  // Null outside the grid. cellAt passes a reader's row and column straight on to this check.
  QAccessibleInterface* Cell(int row, int column) const {
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns) {
      return nullptr;
    }
    return QAccessible::accessibleInterface(
        ids_[static_cast<std::size_t>(kHeaders + row * kColumns + column)]);
  }
  // A position off the grid becomes null through Cell, and Send ignores a null interface.
  QAccessibleInterface* CellOfDay(int day) const {
    const ui::TCalendar::Cell at = calendar_.CellOf(day);
    return Cell(at.Row, at.Column);
  }

  // QAccessibleInterface
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableInterface) {
      return static_cast<QAccessibleTableInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(t);
  }
  // Blank cells count too, so the number of children and their indexes stay the same from month to
  // month.
  int childCount() const override { return static_cast<int>(ids_.size()); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) {
      return nullptr;
    }
    return QAccessible::accessibleInterface(ids_[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (std::size_t i = 0; i < ids_.size(); ++i) {
      if (QAccessible::accessibleInterface(ids_[i]) == child) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
  // Finds day cells only, never column headers. The grid works in widget coordinates, so the
  // screen point is converted first.
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint at = widget()->mapFromGlobal(QPoint(x, y));
    const ui::CalendarGrid::Hit hit = Grid().HitTest(at.x(), at.y());
    return hit.Found ? Cell(hit.Row, hit.Column) : nullptr;
  }
  // Keyboard focus belongs to the whole widget, and the cell of the chosen day stands for it.
  // DayCell::state follows the same rule, and the two must agree.
  QAccessibleInterface* focusChild() const override {
    return widget()->hasFocus() ? CellOfDay(calendar_.Day()) : nullptr;
  }
  Relations relations(QAccessible::Relation match) const override {
    Relations out = QAccessibleWidget::relations(match);
    AddLabelledBy(calendar_, match, out);
    return out;
  }
  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name:
        return Text(calendar_.AccessibleName());
      case QAccessible::Description:
        return Text(calendar_.AccessibleDescription());
      case QAccessible::Value:
        return Text(calendar_.DateName(calendar_.Day()));
      default:
        return QAccessibleWidget::text(t);
    }
  }

  // QAccessibleTableInterface
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override { return Cell(row, column); }
  // The calendar always has one chosen day, so the count is constant and matches selectedCells.
  // Whole rows and columns cannot be selected, and the methods below refuse it.
  int selectedCellCount() const override { return 1; }
  QList<QAccessibleInterface*> selectedCells() const override {
    return {CellOfDay(calendar_.Day())};
  }
  QString columnDescription(int column) const override {
    return Text(calendar_.LongDayName(column));
  }
  QString rowDescription(int /*row*/) const override { return {}; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  int columnCount() const override { return kColumns; }
  int rowCount() const override { return kRows; }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int /*column*/) const override { return false; }
  bool isRowSelected(int /*row*/) const override { return false; }
  bool selectRow(int /*row*/) override { return false; }
  bool selectColumn(int /*column*/) override { return false; }
  bool unselectRow(int /*row*/) override { return false; }
  bool unselectColumn(int /*column*/) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent* /*event*/) override {}

 private:
  ui::TCalendar& calendar_;
  std::array<QAccessible::Id, kHeaders + kRows * kColumns> ids_{};
};

// Turns a grid rectangle from widget to screen coordinates, for headers and day cells alike.
QRect GlobalRect(const CalendarAccessible& table, const ui::TRect& r) {
  return {table.Widget()->mapToGlobal(QPoint(r.Left, r.Top)), QSize(r.Width, r.Height)};
}

bool HeaderCell::isValid() const {
  return table_.isValid();
}
QWindow* HeaderCell::window() const {
  return table_.window();
}
QAccessibleInterface* HeaderCell::parent() const {
  return &table_;
}
QString HeaderCell::text(QAccessible::Text t) const {
  return t == QAccessible::Name ? Text(table_.Calendar().LongDayName(column_)) : QString();
}
QRect HeaderCell::rect() const {
  return GlobalRect(table_, table_.Grid().HeaderCell(column_));
}

// 0 means a blank cell, before the first or after the last day of the month; the callers test for
// it.
int DayCell::Day() const {
  return table_.Calendar().CellDay(row_, column_);
}
bool DayCell::isValid() const {
  return table_.isValid();
}
QWindow* DayCell::window() const {
  return table_.window();
}
QAccessibleInterface* DayCell::parent() const {
  return &table_;
}
QAccessibleInterface* DayCell::table() const {
  return &table_;
}
QString DayCell::text(QAccessible::Text t) const {
  const ui::TCalendar& calendar = table_.Calendar();
  const int day = Day();
  switch (t) {
    case QAccessible::Name:
      return Text(calendar.DateName(day));
    case QAccessible::Description:
      return day != 0 && calendar.IsToday(day) ? QStringLiteral("Today") : QString();
    default:
      return {};
  }
}
QRect DayCell::rect() const {
  return GlobalRect(table_, table_.Grid().Cell(row_, column_));
}
bool DayCell::isSelected() const {
  const int day = Day();
  // Without the test for 0, a blank cell would count as selected if the calendar's own day were 0.
  return day != 0 && day == table_.Calendar().Day();
}
QAccessible::State DayCell::state() const {
  QAccessible::State s;
  const int day = Day();
  s.readOnly = true;
  // A blank cell is read-only and nothing more, so a reader is not offered it for selection or
  // focus.
  if (day == 0) {
    return s;
  }
  s.selectable = true;
  s.focusable = true;
  s.selected = isSelected();
  s.focused = s.selected && table_.Widget()->hasFocus();
  return s;
}
QList<QAccessibleInterface*> DayCell::columnHeaderCells() const {
  return {table_.Header(column_)};
}

// Called by Qt when an object has no interface yet; Qt takes over the one returned, and null lets
// its other factories try. A null object gives a null control, so the test ends before object is
// followed, and isWidgetType must hold before the cast to QWidget.
QAccessibleInterface* Factory(const QString& /*class_name*/, QObject* object) {
  ui::TWinControl* control = ControlOf(object);
  if (control == nullptr || !object->isWidgetType()) {
    return nullptr;
  }
  auto* widget = static_cast<QWidget*>(object);
  if (dynamic_cast<ui::TForm*>(control) != nullptr) {
    return new FormAccessible(widget, *control);
  }
  if (dynamic_cast<ui::TPanel*>(control) != nullptr) {
    return new PanelAccessible(widget, *control);
  }
  if (auto* calendar = dynamic_cast<ui::TCalendar*>(control)) {
    return new CalendarAccessible(widget, *calendar);
  }
  return nullptr;  // lists and buttons: Qt's own, named from their controls
}

// Skips a null interface, so callers can pass the result of a lookup unchecked.
void Send(QAccessibleInterface* iface, QAccessible::Event type) {
  if (iface != nullptr) {
    QAccessibleEvent event(iface, type);
    QAccessible::updateAccessibility(&event);
  }
}

}  // namespace

void Install() {
  QAccessible::installFactory(Factory);
}

// The parameter type makes the stored pointer a TWinControl*, as ControlOf expects. The widget
// does not own the control.
void Tie(QWidget& widget, ui::TWinControl& control) {
  widget.setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(&control)));
}

// Takes either the widget's own control, when control and owner are the same, or a child that the
// owner paints.
void Changed(QWidget& widget, ui::TWinControl& owner, ui::TControl& control) {
  if (&control == &owner) {
    // Qt's own interfaces (lists, buttons) read these; the widget raises the events.
    const QString name = Text(owner.AccessibleName());
    const QString description = Text(owner.AccessibleDescription());
    // Written only when different, so that a reader is not told of a name that stayed the same.
    // This part runs even when no reader is active, so the texts are in place if one starts later.
    if (widget.accessibleName() != name) {
      widget.setAccessibleName(name);
    }
    if (widget.accessibleDescription() != description) {
      widget.setAccessibleDescription(description);
    }
    if (dynamic_cast<ui::TListBox*>(&owner) != nullptr) {
      ListDescriptionsChanged(widget);
    }
    return;
  }
  // Without a reader the query below would build interfaces for nothing. Nothing is lost by
  // leaving, since painted children read their texts from the control when asked.
  if (!QAccessible::isActive()) {
    return;
  }
  if (auto* form = dynamic_cast<FormAccessible*>(QAccessible::queryAccessibleInterface(&widget))) {
    // The caller does not say which text changed, so both events are sent.
    QAccessibleInterface* child = form->Graphic(control);
    Send(child, QAccessible::NameChanged);
    Send(child, QAccessible::DescriptionChanged);
  }
}

// Call it after the calendar has taken the new day, which is read from calendar.Day(). Going from
// 14 to 15 sends SelectionRemove for the cell of 14, SelectionAdd for that of 15, then the table's
// own events. old_day is looked up in the month now shown; 0 means there is no old cell to report.
void CalendarDayChanged(QWidget& widget, ui::TCalendar& calendar, int old_day) {
  if (!QAccessible::isActive()) {
    return;
  }
  auto* table = dynamic_cast<CalendarAccessible*>(QAccessible::queryAccessibleInterface(&widget));
  if (table == nullptr) {
    return;
  }
  // The bridge tells each cell's selected state from these.
  if (old_day != 0 && old_day != calendar.Day()) {
    Send(table->CellOfDay(old_day), QAccessible::SelectionRemove);
  }
  QAccessibleInterface* cell = table->CellOfDay(calendar.Day());
  Send(cell, QAccessible::SelectionAdd);
  Send(table, QAccessible::SelectionWithin);
  Send(table, QAccessible::ValueChanged);
  // A Focus event moves the reader to the cell, so it is sent only when the calendar really has
  // the keyboard.
  if (widget.hasFocus()) {
    Send(cell, QAccessible::Focus);
  }
}

void CalendarFocused(QWidget& widget, ui::TCalendar& calendar) {
  if (!QAccessible::isActive()) {
    return;
  }
  // The query creates the table if this is its first use. The event names the chosen day's cell,
  // the one focusChild returns, so the reader speaks the date and not just the calendar.
  if (auto* table =
          dynamic_cast<CalendarAccessible*>(QAccessible::queryAccessibleInterface(&widget))) {
    Send(table->CellOfDay(calendar.Day()), QAccessible::Focus);
  }
}

}  // namespace qtbackend::accessible
