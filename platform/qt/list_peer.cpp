// The list box: the control's items and selection, its own keys and type-ahead. The view
// reads the rows from a model over the items as last shown, made on demand: the year list
// has 2001 rows, and an item object for each would stay in memory all day.
#include <QAbstractListModel>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "peers.h"

namespace qtbackend {

namespace {

// The control's items as rows, read from the control itself: the model keeps how many
// there were when the view was last told, and each row's description for a reader (a
// month's name beside its number), so that only a change is told.
class RowModel final : public QAbstractListModel {
 public:
  RowModel(const ui::TListBox& list, QObject* parent) : QAbstractListModel(parent), list_(list) {}

  // True when the control's items were set anew since the view was last told (and the
  // view is told now).
  bool Reset() {
    if (revision_ == list_.ItemsRevision()) {
      return false;
    }
    beginResetModel();
    revision_ = list_.ItemsRevision();
    rows_ = list_.Items().size();
    descriptions_.clear();
    endResetModel();
    return true;
  }
  void SetDescriptions() {
    for (std::size_t i = 0; i < rows_; ++i) {
      QString description = QString::fromUtf8(list_.ItemDescription(static_cast<int>(i)));
      if (description != Description(i)) {
        // Kept only from the first row that has one: most lists have none.
        descriptions_.resize(rows_);
        descriptions_[i] = std::move(description);
        const QModelIndex at = index(static_cast<int>(i));
        emit dataChanged(at, at, {Qt::AccessibleDescriptionRole});
      }
    }
  }
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_);
  }
  QVariant data(const QModelIndex& at, int role) const override {
    const auto row = static_cast<std::size_t>(at.row());
    // The control tells the backend of new items as it takes them, and the view is reset
    // then; the bounds keep a question in between from reading past them.
    if (!at.isValid() || row >= rows_ || row >= list_.Items().size()) {
      return {};
    }
    switch (role) {
      case Qt::DisplayRole:
        return QString::fromUtf8(list_.Items()[row]);
      case Qt::AccessibleDescriptionRole:
        return Description(row);
      default:
        return {};
    }
  }

 private:
  QString Description(std::size_t row) const {
    return row < descriptions_.size() ? descriptions_[row] : QString();
  }

  const ui::TListBox& list_;
  unsigned revision_ = 0;  // of the items the view was last told of (at first: none)
  std::size_t rows_ = 0;
  std::vector<QString> descriptions_;  // empty, or one for each row
};

class RowDelegate final : public QStyledItemDelegate {
 public:
  explicit RowDelegate(const int& height, QObject* parent)
      : QStyledItemDelegate(parent), height_(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
  }

 private:
  const int& height_;
};

class ListWidget final : public QListView {
 public:
  ListWidget(ui::TListBox& list, QWidget* parent)
      : QListView(parent), list_(list), rows_(new RowModel(list, this)) {
    setModel(rows_);
    setItemDelegate(new RowDelegate(row_height_, this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // The selection keeps its colour when the list loses the focus, as list boxes do.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
  }

  void Sync() {
    row_height_ = list_.ItemHeight > 0 ? list_.ItemHeight : 13;
    if (rows_->Reset()) {
      rows_->SetDescriptions();
    }
    const QSignalBlocker quiet(this);
    const int at = list_.ItemIndex();
    if (at < 0) {
      clearSelection();
      setCurrentIndex(QModelIndex());
    } else if (currentIndex().row() != at || selectionModel()->selectedIndexes().isEmpty()) {
      // A current index set quietly selects with the view's own flags, as a list's does.
      setCurrentIndex(rows_->index(at));
      scrollTo(rows_->index(at), QAbstractItemView::EnsureVisible);
    }
  }

  // The control's item descriptions changed (or were given before the window).
  void DescriptionsChanged() { rows_->SetDescriptions(); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QListView::paintEvent(event);
    if (hasFocus()) {
      QPainter painter(viewport());
      DrawFocusRing(painter, viewport()->rect());
    }
  }
  void focusInEvent(QFocusEvent* event) override {
    QListView::focusInEvent(event);
    viewport()->update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QListView::focusOutEvent(event);
    viewport()->update();
  }

  // Selection is the control's: the widget reports what the user chose and shows the
  // result of it, and never selects by itself.
  void mousePressEvent(QMouseEvent* event) override {
    const QModelIndex at = indexAt(event->position().toPoint());
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton && at.isValid()) {
      Choose(at.row());
    }
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
  void mouseMoveEvent(QMouseEvent* /*event*/) override {}
  void mouseReleaseEvent(QMouseEvent* /*event*/) override {}

  void keyPressEvent(QKeyEvent* event) override {
    const int count = list_.Count();
    const int page = std::max(1, viewport()->height() / std::max(1, row_height_) - 1);
    const int at = list_.ItemIndex();
    int to = -2;
    switch (event->key()) {
      case Qt::Key_Up:
        to = std::max(0, at - 1);
        break;
      case Qt::Key_Down:
        to = std::min(count - 1, at + 1);
        break;
      case Qt::Key_PageUp:
        to = std::max(0, at - page);
        break;
      case Qt::Key_PageDown:
        to = std::min(count - 1, at + page);
        break;
      case Qt::Key_Home:
        to = 0;
        break;
      case Qt::Key_End:
        to = count - 1;
        break;
      default:
        if (!event->text().isEmpty() && event->text()[0].isPrint()) {
          to = NextStartingWith(event->text()[0], at);
        } else {
          QAbstractScrollArea::keyPressEvent(event);
          return;
        }
    }
    if (to >= 0 && to < count) {
      Choose(to);
    }
  }

 private:
  void Choose(int row) {
    UsersInput input(*this);
    list_.UserSelect(row);
  }

  int NextStartingWith(QChar c, int after) const {
    const int count = list_.Count();
    for (int i = 1; i <= count; ++i) {
      const int row = (after + i) % count;
      const QString text = QString::fromUtf8(list_.Items()[static_cast<std::size_t>(row)]);
      if (text.startsWith(c, Qt::CaseInsensitive)) {
        return row;
      }
    }
    return -2;
  }

  ui::TListBox& list_;
  RowModel* rows_;  // a child of the view
  int row_height_ = 13;
};

// A month grid drawn from the control's model: a row of day names over six weeks.

}  // namespace

std::unique_ptr<ui::backend::WindowPeer> MakeListPeer(ui::TListBox& list) {
  return MakeChild<ListWidget>(list);
}

void ListDescriptionsChanged(QWidget& widget) {
  if (auto* view = dynamic_cast<ListWidget*>(&widget)) {
    view->DescriptionsChanged();
  }
}

}  // namespace qtbackend
