// The display, the font system and the program's name, and where the
// toolkit's messages go.
#include <windows.h>

#include <string>

#include "window/port.h"

// Windows always has a desktop to draw on, and the toolkit says so itself
// where it cannot make a window.
void SayNoDisplay() {}
// The desktop does not go while a program runs.
void SayWhenDisplayLost() {}
// Windows' fonts need no start of their own.
void StartFontSystem() {}
// Windows matches a window to its Start-menu entry by the program's file.
void SetProgramName(const char*) {}

// A mutex named by the app id, which the installer and the uninstaller look
// for: they would replace or remove the files of a running game, and left
// an unlisted game behind. Named in the session's namespace and in the
// machine's, so that one run elevated, or from another session, sees it
// too. Windows closes both as the game ends.
void MarkRunning(const char* app_id) {
    const std::wstring name = wxString(app_id).ToStdWstring();
    for (const std::wstring& scope :
         {std::wstring(), std::wstring(L"Global\\")})
        CreateMutexW(nullptr, FALSE, (scope + name).c_str());
}

namespace {
// Each message as one line to the debugger, which a developer reads with
// one attached (or DebugView); Wine writes it to its own log.
class DebuggerLog : public wxLog {
protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override {
        OutputDebugStringW((msg + "\n").wc_str());
    }
};
}  // namespace

// A program for the desktop has standard error only where whoever started
// it gave it one (a terminal, a redirection): the lines go there where it
// has, and to the debugger where it has not.
void LogPlainLines() {
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    const bool has_stderr = err != nullptr && err != INVALID_HANDLE_VALUE &&
                            GetFileType(err) != FILE_TYPE_UNKNOWN;
    if (has_stderr)
        delete wxLog::SetActiveTarget(new wxLogStderr);
    else
        delete wxLog::SetActiveTarget(new DebuggerLog);
    wxLog::DisableTimestamp();
}
