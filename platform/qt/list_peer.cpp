// The list box: the control's items and selection, its own keys and type-ahead.
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "peers.h"

namespace qtbackend {

namespace {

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

class ListWidget final : public QListWidget {
 public:
  ListWidget(ui::TListBox& list, QWidget* parent) : QListWidget(parent), list_(list) {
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
    if (shown_ != list_.Items()) {
      shown_ = list_.Items();
      clear();
      QStringList texts;
      texts.reserve(static_cast<qsizetype>(shown_.size()));
      for (const std::string& s : shown_) {
        texts.push_back(QString::fromUtf8(s));
      }
      addItems(texts);
      accessible::ApplyItemDescriptions(*this, list_);
    }
    const QSignalBlocker quiet(this);
    if (list_.ItemIndex() < 0) {
      clearSelection();
      setCurrentRow(-1);
    } else if (currentRow() != list_.ItemIndex() || selectedItems().isEmpty()) {
      setCurrentRow(list_.ItemIndex());
      scrollToItem(item(list_.ItemIndex()), QAbstractItemView::EnsureVisible);
    }
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QListWidget::paintEvent(event);
    if (hasFocus()) {
      QPainter painter(viewport());
      DrawFocusRing(painter, viewport()->rect());
    }
  }
  void focusInEvent(QFocusEvent* event) override {
    QListWidget::focusInEvent(event);
    viewport()->update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QListWidget::focusOutEvent(event);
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
  std::vector<std::string> shown_;
  int row_height_ = 13;
};

// A month grid drawn from the control's model: a row of day names over six weeks.

}  // namespace

std::unique_ptr<ui::backend::WindowPeer> MakeListPeer(ui::TListBox& list) {
  return MakeChild<ListWidget>(list);
}

}  // namespace qtbackend
