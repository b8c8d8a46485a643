// The common fixture of the platform suites: the headless world first, then the
// application object with its owner window and one form shown on screen.
#pragma once

#include <gtest/gtest.h>

#include "components.h"
#include "headless.h"

class PlatformTest : public ::testing::Test {
 protected:
  PlatformTest() {
    app.Initialize();
    app.SetTitle("Platform test");
  }

  // Puts the form on screen so that its controls are within the user's reach.
  void ShowForm() {
    form.WindowState = ui::TWindowState::Normal;
    form.Show();
  }

  headless::Environment env;
  ui::TApplication app;
  ui::TForm& form = app.CreateForm<ui::TForm>();
};
