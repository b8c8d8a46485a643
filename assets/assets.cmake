# The one list of artwork built into the program, by path below assets/.
set(VM_ASSETS
  background.bmp newimg.bmp firstimg.bmp fullimg.bmp lastimg.bmp
  icons/Vellomira.ico)
foreach(n RANGE 1 28)
  # icons/sized/: the same icon N with the tray sizes above 16 px (tools/artwork).
  list(APPEND VM_ASSETS moon/Image${n}.bmp icons/TrayIcon${n}.ico icons/sized/TrayIcon${n}.ico)
endforeach()
