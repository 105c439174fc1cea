#include <wx/wx.h>

#include "window/example.h"

class App : public wxApp {
public:
    bool OnInit() override {
        PrepareToolkit();
        new Example(nullptr);
        return true;
    }
};

int main(int argc, char** argv) {
    // A toolkit that cannot start (no display) says so on standard error;
    // by default it would try to say it in a dialog, on no display. Once
    // started, the toolkit has its own target, replaced by PrepareToolkit().
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxLog::DisableTimestamp();
    // The application object lives for the whole run; the toolkit deletes
    // it when the event loop has ended.
    App* ex = new App;
    wxApp::SetInstance(ex);
    return wxEntry(argc, argv) == 0 ? 0 : 1;
}
