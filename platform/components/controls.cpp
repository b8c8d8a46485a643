/*
 * Keeps the tree of controls in step with the backend's windows. A change is stored in the control
 * first and then passed on through the virtual Changed, which reaches the parent's peer for a
 * graphic control and the control's own peer for a windowed one. Peers are made on demand from the
 * top of the parent chain downwards and destroyed from the innermost outwards; while there is
 * none, a change only updates the fields. Click and UserSelect are the ways in for user input and
 * raise OnClick, which the setters here never do.
 */
#include "controls.h"

#include <algorithm>
#include <string>
#include <utility>

#include "backend.h"
#include "exceptions.h"

namespace ui {

namespace {

bool IsWindowed(const TControl& control) {
  return dynamic_cast<const TWinControl*>(&control) != nullptr;
}

}  // namespace

// ---- TControl

TControl::TControl(TComponent* owner) : TComponent(owner) {}

// For a windowed control, ~TWinControl has already run and its window is gone. If the parent was
// destroyed first, it has set parent_ to null, so its list is not touched here.
TControl::~TControl() {
  if (parent_ != nullptr) {
    std::erase(parent_->controls_, this);
    parent_->InvalidateChild(*this);
  }
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) {
    return;
  }
  auto* windowed = dynamic_cast<TWinControl*>(this);
  if (parent_ != nullptr) {
    // A window is not carried over to the new parent: it is destroyed with those inside it and
    // made again later, so a handle read before the move must be read again. A graphic control has
    // no window and only leaves an area to repaint.
    if (windowed != nullptr) {
      windowed->DestroyHandle();
    } else {
      parent_->InvalidateChild(*this);
    }
    std::erase(parent_->controls_, this);
  }
  parent_ = parent;
  if (parent_ == nullptr) {
    return;
  }
  // If the parent has no window yet, this entry is enough: CreateHandleTree walks the list and
  // makes the child's window along with the parent's.
  parent_->controls_.push_back(this);
  if (windowed != nullptr) {
    // A window joins a parent whose window exists already: it needs its own now.
    if (parent_->HandleAllocated()) {
      windowed->Handle();
    }
  } else {
    parent_->InvalidateChild(*this);
  }
}

void TControl::SetBounds(int left, int top, int width, int height) {
  const TRect bounds{left, top, width, height};
  if (bounds == bounds_) {
    return;
  }
  // Must come before bounds_ is overwritten, because InvalidateChild reads the child's current
  // bounds; Changed then covers the new area.
  if (parent_ != nullptr && !IsWindowed(*this)) {
    parent_->InvalidateChild(*this);  // the area it leaves
  }
  bounds_ = bounds;
  Changed();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) {
    return;
  }
  visible_ = visible;
  Changed();
}

void TControl::SetAccessibleName(std::string name) {
  if (name == accessible_name_) {
    return;
  }
  accessible_name_ = std::move(name);
  AccessibilityChanged();
}

void TControl::SetAccessibleDescription(std::string description) {
  if (description == accessible_description_) {
    return;
  }
  accessible_description_ = std::move(description);
  AccessibilityChanged();
}

// A windowed control's own peer tells the reader; a graphic control's parent does, as
// it paints the control.
void TControl::AccessibilityChanged() {
  auto* windowed = dynamic_cast<TWinControl*>(this);
  TWinControl* host = windowed != nullptr ? windowed : parent_;
  // With no window there is nobody to tell; the texts stay in the fields, where a peer made later
  // can read them.
  if (host != nullptr && host->Peer() != nullptr) {
    host->Peer()->AccessibilityChanged(*this);
  }
}

// Climbs the parents until one has a font of its own. The reference may point into an ancestor,
// whose SetFont replaces the font object, so it must not be kept across such a call.
const TFont& TControl::Font() const {
  static const TFont kSystemFont;
  if (own_font_ != nullptr) {
    return *own_font_;
  }
  return parent_ != nullptr ? parent_->Font() : kSystemFont;
}

void TControl::SetFont(const TFont& font) {
  if (own_font_ != nullptr && *own_font_ == font) {
    return;
  }
  own_font_ = std::make_unique<TFont>(font);
  FontChanged();
}

void TControl::FontChanged() {
  Changed();
  if (auto* windowed = dynamic_cast<TWinControl*>(this)) {
    for (TControl* child : windowed->controls_) {
      // A child with its own font ends the walk for its whole subtree, since the controls below it
      // take their font from that child.
      if (!child->HasOwnFont()) {
        child->FontChanged();
      }
    }
  }
}

void TControl::Changed() {
  if (parent_ != nullptr) {
    parent_->InvalidateChild(*this);
  }
}

// ---- TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // Needs controls_ still filled, as it finds the children's windows through that list.
  DestroyHandle();
  // The children outlive this part of the object (their owner destroys them later):
  // they must not reach back into it.
  for (TControl* child : controls_) {
    child->parent_ = nullptr;
  }
  controls_.clear();
}

// Climbs to the highest ancestor without a window and builds downwards from there. For a button in
// a panel in a form, none with a window yet, the form's is made first, then the panel's, then the
// button's; the second test then finds peer_ set and makes nothing twice.
HWND TWinControl::Handle() {
  if (peer_ == nullptr) {
    if (Parent() != nullptr && !Parent()->HandleAllocated()) {
      Parent()->Handle();  // makes this one's too
    }
    if (peer_ == nullptr) {
      CreateHandleTree();
    }
  }
  return peer_->Handle();
}

void TWinControl::CreateHandleTree() {
  // Stored before the loop, because each child's CreateWindowPeer expects its parent's peer to
  // exist.
  peer_ = backend::CreateWindowPeer(*this);
  for (TControl* child : controls_) {
    auto* windowed = dynamic_cast<TWinControl*>(child);
    if (windowed != nullptr && !windowed->HandleAllocated()) {
      windowed->CreateHandleTree();
    }
  }
}

void TWinControl::DestroyHandle() {
  // Children first: a parent's window never goes before those inside it.
  for (TControl* child : controls_) {
    if (auto* windowed = dynamic_cast<TWinControl*>(child)) {
      windowed->DestroyHandle();
    }
  }
  // Does nothing when there is no peer, so callers need not test for a window first.
  peer_.reset();
}

void TWinControl::InvalidateChild(const TControl& child) {
  if (peer_ != nullptr) {
    peer_->Invalidate(child.Bounds());
  }
}

void TWinControl::Changed() {
  if (peer_ != nullptr) {
    peer_->Sync();
  }
}

// ---- Graphic controls

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {}

void TImage::SetPicture(const TBitmap& picture) {
  picture_ = picture;
  // An empty picture leaves the size alone. SetBounds returns early when the size is the same, so
  // the Changed below is what shows a new picture of equal size.
  if (AutoSize && !picture_.Empty()) {
    const TRect& at = Bounds();
    SetBounds(at.Left, at.Top, picture_.Width, picture_.Height);
  }
  Changed();
}

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {}

void TLabel::SetCaption(std::string caption) {
  if (caption == caption_) {
    return;
  }
  caption_ = std::move(caption);
  Changed();
  // A label's caption is what a reader is told of it.
  AccessibilityChanged();
}

// ---- Windowed controls

TButton::TButton(TComponent* owner) : TWinControl(owner) {}

void TButton::SetCaption(std::string caption) {
  if (caption == caption_) {
    return;
  }
  caption_ = std::move(caption);
  Changed();
}

void TButton::Click() {
  RaiseEvent(OnClick, this);
}

TPanel::TPanel(TComponent* owner) : TWinControl(owner) {}

TListBox::TListBox(TComponent* owner) : TWinControl(owner) {}

void TListBox::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  // Counts up even when the new items equal the old ones. The selection is dropped as well, since
  // its index could now stand for another text.
  ++items_revision_;
  item_index_ = -1;
  Changed();
}

const std::string& TListBox::Item(int index) const {
  if (index < 0 || index >= Count()) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  return items_[static_cast<std::size_t>(index)];
}

void TListBox::SetItemIndex(int index) {
  if (index < -1 || index >= Count() || index == item_index_) {
    return;
  }
  item_index_ = index;
  Changed();
}

const std::string& TListBox::ItemDescription(int index) const {
  static const std::string kNone;
  // Checked against the descriptions, not the items: the two lists are set separately and may
  // differ in length. With 12 items and 3 descriptions, index 5 gives the empty text.
  if (index < 0 || index >= static_cast<int>(item_descriptions_.size())) {
    return kNone;
  }
  return item_descriptions_[static_cast<std::size_t>(index)];
}

void TListBox::SetItemDescriptions(std::vector<std::string> descriptions) {
  if (descriptions == item_descriptions_) {
    return;
  }
  item_descriptions_ = std::move(descriptions);
  AccessibilityChanged();
}

void TListBox::UserSelect(int index) {
  if (index < 0 || index >= Count()) {
    return;
  }
  // The index is stored before the event, so the OnClick handler already reads the new ItemIndex.
  if (index != item_index_) {
    item_index_ = index;
    Changed();
  }
  RaiseEvent(OnClick, this);
}

}  // namespace ui
