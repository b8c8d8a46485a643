; The Windows installer: per user, without administrator rights. Installs Vellomira.exe
; into the user's programs folder, adds a Start-menu entry and, when chosen, an entry
; that starts the program at logon; the uninstaller removes all of it. The logon entry
; follows the choice of each installation: installing again without it removes it.
;   makensis -DVERSION=1.5 -DPROGRAM=Vellomira.exe -DICON=Vellomira.ico -DLICENSE=LICENSE.txt
;            -DPUBLISHER="..." -DHOMEPAGE=https://... -DCOPYRIGHT="..." -DOUTFILE=setup.exe Vellomira.nsi
; Silent: setup.exe /S [/LOGON] [/D=folder]; "folder\Uninstall.exe" /S _?=folder (the
; uninstall entry's QuietUninstallString). Without _?= the uninstaller hands itself over to
; a copy in the temporary folder and ends at once with 0, whatever the copy then does; run
; in place it exits 2 when it could not remove the program.
Unicode true
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "Sections.nsh"

!ifndef VERSION
  !error "VERSION is not defined"
!endif
!ifndef PROGRAM
  !error "PROGRAM is not defined"
!endif
!ifndef LICENSE
  !error "LICENSE is not defined"
!endif
!ifndef PUBLISHER
  !error "PUBLISHER is not defined"
!endif
!ifndef HOMEPAGE
  !error "HOMEPAGE is not defined"
!endif
!ifndef COPYRIGHT
  !error "COPYRIGHT is not defined"
!endif
!ifndef OUTFILE
  !define OUTFILE "Vellomira-${VERSION}-setup.exe"
!endif

!define NAME "Vellomira"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${NAME}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
; The program's owner window: while it exists, the program runs.
!define PROGRAM_WINDOW_CLASS "VellomiraApplication"

Name "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${NAME}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
; The installed files get the time of installation: the installer then holds no time of
; the build, and two builds of one source are the same bytes.
SetDateSave off
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${NAME}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${NAME} ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${COPYRIGHT}"
; The line above the buttons of every page names what is installed, not the tool.
BrandingText "${NAME} ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\Vellomira.exe"
; The check box holds one line: what the program does is said in the page's text above it.
!define MUI_FINISHPAGE_TEXT "${NAME} has been installed on your computer. Its icon in the notification area shows today's phase of the moon.$\r$\n$\r$\nClick Finish to close Setup."
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_RUN_TEXT "Start ${NAME} now"
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The running program holds its file; it ends only through its own Exit command.
!macro WaitForProgramToEnd UN
Function ${UN}WaitForProgramToEnd
  ${Do}
    FindWindow $0 "${PROGRAM_WINDOW_CLASS}"
    ${If} $0 = 0
      Return
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "${NAME} is running. Choose Exit in its menu in the notification area, then Retry." \
      /SD IDCANCEL IDRETRY +2
    Abort
  ${Loop}
FunctionEnd
!macroend
!insertmacro WaitForProgramToEnd ""
!insertmacro WaitForProgramToEnd "un."

Section "${NAME}" SecProgram
  SectionIn RO
  Call WaitForProgramToEnd
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "/oname=Vellomira.exe" "${PROGRAM}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\Vellomira.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Vellomira.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S _?=$INSTDIR'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; What Apps & features shows as the size: the folder as installed, in KiB.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Start ${NAME} when I log on" SecLogon
  WriteRegStr HKCU "${RUN_KEY}" "${NAME}" '"$INSTDIR\Vellomira.exe"'
SectionEnd

; Unticked this time: an entry that an earlier installation made goes.
Section "-Logon entry follows the choice"
  ${IfNot} ${SectionIsSelected} ${SecLogon}
    DeleteRegValue HKCU "${RUN_KEY}" "${NAME}"
  ${EndIf}
SectionEnd

; "/LOGON" on the command line chooses the logon entry, also for a silent install (/S).
Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/LOGON" $1
  ${IfNot} ${Errors}
    SectionGetFlags ${SecLogon} $2
    IntOp $2 $2 | ${SF_SELECTED}
    SectionSetFlags ${SecLogon} $2
  ${EndIf}
FunctionEnd

;   Uninstall.exe /S /CLEANUP _?=folder   (the copy that the uninstaller run in place starts)
; waits until the uninstaller in the folder has ended, then removes it and the folder.
Function un.onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/CLEANUP" $1
  ${If} ${Errors}
    Return
  ${EndIf}
  StrCpy $2 0
  ${Do}
    Delete "$INSTDIR\Uninstall.exe"
    ${IfNot} ${FileExists} "$INSTDIR\Uninstall.exe"
      ${Break}
    ${EndIf}
    Sleep 100
    IntOp $2 $2 + 1
  ${LoopUntil} $2 >= 300
  RMDir "$INSTDIR"
  ; This copy is running: it goes at the next restart where the system allows it.
  Delete /REBOOTOK "$EXEPATH"
  Quit
FunctionEnd

Section "Uninstall"
  Call un.WaitForProgramToEnd
  SetShellVarContext current
  ; The program first: one that cannot be removed keeps its entries, to be uninstalled later.
  Delete "$INSTDIR\Vellomira.exe"
  ${If} ${FileExists} "$INSTDIR\Vellomira.exe"
    DetailPrint "Could not remove $INSTDIR\Vellomira.exe"
    SetErrorLevel 2
    Return
  ${EndIf}
  Delete "$SMPROGRAMS\${NAME}.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "${NAME}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$INSTDIR\Uninstall.exe"
  ${If} ${FileExists} "$INSTDIR\Uninstall.exe"
    ; Run in place (_?=) it holds its own file: a copy in the temporary folder removes the
    ; file and the folder once this process has ended with its exit code.
    GetTempFileName $0
    Delete $0
    CopyFiles /SILENT "$EXEPATH" "$0.exe"
    Exec '"$0.exe" /S /CLEANUP _?=$INSTDIR'
  ${Else}
    RMDir "$INSTDIR"
  ${EndIf}
SectionEnd
