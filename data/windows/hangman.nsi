; The installer: the game and its pictures under Program Files, a
; Start-menu entry with the icon, and an uninstaller that Windows lists
; and that leaves nothing behind. Made by cmake/windows-packages.cmake,
; which defines VERSION, APP_ID, STAGE, ICON and OUT.
Unicode true
; A 64-bit program gets a 64-bit installer, which writes to the 64-bit
; Program Files and registry.
Target amd64-unicode
SetCompressor /SOLID lzma
; The files keep no time of their own: the same commit, the same bytes.
SetDateSave off

!include "MUI2.nsh"
!include "x64.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"

Name "Hangman"
OutFile "${OUT}"
InstallDir "$PROGRAMFILES64\Hangman"
RequestExecutionLevel admin
ShowInstDetails nevershow
ShowUninstDetails nevershow
VIProductVersion "0.0.0.0"
VIAddVersionKey "ProductName" "Hangman"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Hangman installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "MIT License"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\hangman.exe"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\license.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The game holds a mutex of its app id while it runs, in the session's
; namespace and in the machine's. Its files replaced or removed under it
; would leave a game behind that nothing lists or removes: while it runs,
; the player is asked to close it, and a silent run ends at once with
; exit code 2, having changed nothing.
!macro RefuseWhileRunning PREFIX
  ${PREFIX}look:
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${APP_ID}") p .r0'
    StrCmp $0 0 0 ${PREFIX}running
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "Global\${APP_ID}") p .r0'
    StrCmp $0 0 ${PREFIX}free
  ${PREFIX}running:
    System::Call 'kernel32::CloseHandle(p r0)'
    IfSilent ${PREFIX}stop
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "Hangman is running. Close it, then choose Retry." IDRETRY ${PREFIX}look
  ${PREFIX}stop:
    SetErrorLevel 2
    Quit
  ${PREFIX}free:
!macroend

Function .onInit
  SetRegView 64
  SetShellVarContext all
  !insertmacro RefuseWhileRunning in_
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
  !insertmacro RefuseWhileRunning un_
FunctionEnd

Section "Hangman"
  SetOutPath "$INSTDIR"
  File "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; Started in its own folder, where it finds its pictures.
  SetOutPath "$INSTDIR"
  CreateShortCut "$SMPROGRAMS\Hangman.lnk" "$INSTDIR\hangman.exe" "" \
                 "$INSTDIR\hangman.exe" 0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Hangman"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Hangman developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\hangman.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only the files it installed go, so that nothing of the player's in the
; folder is lost; the folder goes once empty.
Section "Uninstall"
  Delete "$SMPROGRAMS\Hangman.lnk"
  !include "${STAGE}\..\uninstall-files.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
