// Screen readers on Qt: what our own widgets are to a reader, beside their painting. The
// form lists its graphic children (labels as static text, named pictures as graphics)
// among its windows, the panel is one graphic named by the control, the calendar a table
// of its days; lists and buttons are Qt's own, named from their controls. Everything a
// reader is told comes from the controls, as the painting does.
#pragma once

class QWidget;

namespace ui {
class TCalendar;
class TControl;
class TListBox;
class TWinControl;
}  // namespace ui

namespace qtbackend::accessible {

// Installs the factory of our interfaces; once, with the application object.
void Install();

// Ties a peer's widget to the control it shows, before a reader can ask for it.
void Tie(QWidget& widget, ui::TWinControl& control);

// What a reader is told of `control` changed: `owner` itself (the widget's control) or
// one of its graphic children. Also brings a new widget up to its control's words.
void Changed(QWidget& widget, ui::TWinControl& owner, ui::TControl& control);

// The calendar moved its selection from `old_day` (0: from another month or none) to
// its day; the reader hears the new cell selected and, with the focus, focused.
void CalendarDayChanged(QWidget& widget, ui::TCalendar& calendar, int old_day);
// The calendar took the focus: the reader hears its selected cell.
void CalendarFocused(QWidget& widget, ui::TCalendar& calendar);

}  // namespace qtbackend::accessible
