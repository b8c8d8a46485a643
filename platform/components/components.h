// The class-library subset that the window and the tray component use.
#pragma once

#include "calendar.h"
#include "component.h"
#include "controls.h"
#include "events.h"
#include "exceptions.h"
#include "forms.h"
#include "graphics.h"
#include "menus.h"
#include "timer.h"
