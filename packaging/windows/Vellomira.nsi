; The Windows installer: per user, without administrator rights. Installs Vellomira.exe
; into the user's programs folder, adds a Start-menu entry and, when chosen, an entry
; that starts the program at logon; the uninstaller removes all of it. The logon entry
; follows the choice of each installation: installing again without it removes it.
;   makensis -DVERSION=1.5 -DPROGRAM=Vellomira.exe -DICON=Vellomira.ico -DLICENSE=LICENSE.txt
;            -DPUBLISHER="..." -DHOMEPAGE=https://... -DCOPYRIGHT="..." -DOUTFILE=setup.exe Vellomira.nsi
; Silent: setup.exe /S [/LOGON] [/D=folder]; "folder\Uninstall.exe" /S _?=folder (the
; uninstall entry's QuietUninstallString). Both uninstall strings run it in place, which
; leaves nothing in the temporary folder; it exits 2 when it could not remove the program.
; (Without _?= the uninstaller hands itself over to a copy in the temporary folder and ends
; at once with 0, whatever the copy then does.)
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
!define UNINSTALL_PARENT_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${UNINSTALL_PARENT_KEY}\${NAME}"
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
  ; Whether this installation makes the folder above its own (the user's Programs folder
  ; on a fresh account): the uninstaller then removes it again when it is empty.
  ${GetParent} "$INSTDIR" $R8
  StrCpy $R9 0
  ${IfNot} ${FileExists} "$R8\*.*"
    StrCpy $R9 1
  ${EndIf}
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
  ; In place (_?=) also when run from Apps & features: no copy in the temporary folder.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe" _?=$INSTDIR'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S _?=$INSTDIR'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${If} $R9 = 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "MadeParentFolder" 1
  ${EndIf}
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
  ; The folder above the installation goes too where the installer made it, once empty.
  ReadRegDWORD $1 HKCU "${UNINSTALL_KEY}" "MadeParentFolder"
  ${GetParent} "$INSTDIR" $2
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The installation made the Uninstall key where the user had none: it goes when empty.
  DeleteRegKey /ifempty HKCU "${UNINSTALL_PARENT_KEY}"
  StrCpy $3 ""
  ${If} $1 = 1
    StrCpy $3 ' & rmdir "$2" 2>NUL'
  ${EndIf}
  Delete "$INSTDIR\Uninstall.exe"
  ${If} ${FileExists} "$INSTDIR\Uninstall.exe"
    ; Run in place (_?=) it holds its own file. A copy of itself would be left in the
    ; temporary folder (its removal at restart needs rights a user lacks): a hidden command
    ; interpreter, which holds no file here, removes the file and the folders once this
    ; process has ended, trying three times two seconds apart. (A plain chain of commands:
    ; the command interpreter of Wine does not run a bracketed block in a loop.)
    StrCpy $4 'ping -n 3 127.0.0.1 >NUL & del /F /Q "$INSTDIR\Uninstall.exe" 2>NUL'
    ; Its working folder is the temporary one: a folder in use as one cannot be removed.
    SetOutPath "$TEMP"
    ExecShell "" "$SYSDIR\cmd.exe" '/C $4 & $4 & $4 & rmdir "$INSTDIR" 2>NUL$3' SW_HIDE
  ${Else}
    RMDir "$INSTDIR"
    ${If} $1 = 1
      RMDir "$2"
    ${EndIf}
  ${EndIf}
SectionEnd
