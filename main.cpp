// Vellomira: the phase of the moon in the notification area.
#include "Vellomira.h"

int main() {
  return window::RunVellomira();
}
