// Controls: the base with place and visibility, windowed controls, and the simple
// concrete controls. Graphic controls (TImage, TLabel) have no window: their parent
// paints them in creation order. The calendar is in calendar.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "component.h"
#include "events.h"
#include "graphics.h"
#include "winapi.h"

namespace ui {

namespace backend {
class WindowPeer;
}

class TWinControl;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;  // leaves its parent's list

  TWinControl* Parent() const { return parent_; }
  // Appends this control to `parent`'s controls (creation order = painting order).
  void SetParent(TWinControl* parent);

  const TRect& Bounds() const { return bounds_; }
  void SetBounds(int left, int top, int width, int height);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  // Without a font of its own a control takes its parent's (ParentFont).
  const TFont& Font() const;
  void SetFont(const TFont& font);
  bool HasOwnFont() const { return own_font_ != nullptr; }

  int TabOrder = -1;

  // What a screen reader is told of the control beyond what it shows: its name where no
  // text of its own says what it is, and a longer description. A change tells the
  // backend (WindowPeer::AccessibilityChanged), which raises the reader's event.
  const std::string& AccessibleName() const { return accessible_name_; }
  void SetAccessibleName(std::string name);
  const std::string& AccessibleDescription() const { return accessible_description_; }
  void SetAccessibleDescription(std::string description);

 protected:
  // Tells the backend that what the control shows has changed: a graphic control has
  // its parent repaint its bounds, a windowed control brings its window up to date.
  virtual void Changed();

 private:
  friend class TWinControl;
  // The font shown changed: this control and the children that take it from here.
  void FontChanged();

  TWinControl* parent_ = nullptr;
  TRect bounds_;
  bool visible_ = true;
  std::unique_ptr<TFont> own_font_;
  std::string accessible_name_;
  std::string accessible_description_;

 protected:
  // Tells the backend that what a reader is told of this control has changed.
  void AccessibilityChanged();
};

// A control with a window of its own.
class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  // The window, made on first use together with those of its windowed children.
  HWND Handle();
  bool HandleAllocated() const { return peer_ != nullptr; }
  backend::WindowPeer* Peer() const { return peer_.get(); }

  // Child controls in creation order.
  const std::vector<TControl*>& Controls() const { return controls_; }

  // A graphic child's area needs painting again.
  void InvalidateChild(const TControl& child);

 protected:
  void Changed() override;
  // Destroys the window, those of the windowed children first; the next Handle() makes
  // it again. The control does this when it is destroyed or moves to another parent.
  void DestroyHandle();

 private:
  friend class TControl;
  void CreateHandleTree();
  std::vector<TControl*> controls_;
  std::unique_ptr<backend::WindowPeer> peer_;
};

class TGraphicControl : public TControl {
 public:
  using TControl::TControl;
};

class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* owner);
  const TBitmap& Picture() const { return picture_; }
  // With AutoSize the control takes the picture's size.
  void SetPicture(const TBitmap& picture);
  bool Stretch = false;
  bool AutoSize = false;

 private:
  TBitmap picture_;
};

class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* owner);
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  bool Transparent = true;
  bool AutoSize = true;
  // The control this label names for a screen reader (labelled-by / label-for); not owned.
  TControl* FocusControl = nullptr;

 private:
  std::string caption_;
};

class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* owner);
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  TNotifyEvent OnClick;
  // The user pressed the button: runs OnClick through the event dispatch.
  void Click();

 private:
  std::string caption_;
};

enum class TBevelCut { None, Lowered, Raised };

class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* owner);
  TBevelCut BevelInner = TBevelCut::None;
  TBevelCut BevelOuter = TBevelCut::Raised;
  TColor Color = kBlack;
};

class TListBox : public TWinControl {
 public:
  explicit TListBox(TComponent* owner);

  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(std::vector<std::string> items);
  // Counts the SetItems calls (0: never set, no items): a backend that last showed the
  // items at another count shows them anew, without a copy of its own to compare.
  unsigned ItemsRevision() const { return items_revision_; }
  // The text of item `index`; throws EListError outside 0..Count-1 (so also at -1).
  const std::string& Item(int index) const;
  int Count() const { return static_cast<int>(items_.size()); }

  // -1 when no item is selected.
  int ItemIndex() const { return item_index_; }
  // Selects by program: no click event. -1 clears the selection; other values outside
  // the list are ignored.
  void SetItemIndex(int index);

  int ItemHeight = 13;
  TNotifyEvent OnClick;

  // The user selected item `index`: selects it, then runs OnClick through the event
  // dispatch (also when the item was selected already, as a click on it would).
  void UserSelect(int index);

  // What a screen reader says of an item beyond its text (a month's name beside its
  // number); empty for an item without one, and outside the list. A change tells the
  // backend as SetAccessibleDescription does.
  const std::string& ItemDescription(int index) const;
  void SetItemDescriptions(std::vector<std::string> descriptions);

 private:
  std::vector<std::string> items_;
  unsigned items_revision_ = 0;
  std::vector<std::string> item_descriptions_;
  int item_index_ = -1;
};

}  // namespace ui
