#include <wx/wx.h>

#include "window/example.h"
#include "window/port.h"

class App : public wxApp {
public:
    // Where no display opens, the line that says so names the one tried,
    // in place of the toolkit's own.
    bool Initialize(int& argc, wxChar** argv) override {
        {
            wxLogNull quiet;
            if (wxApp::Initialize(argc, argv)) {
                KeepToolkitFromTheStyle();
                return true;
            }
        }
        SayNoDisplay();
        return false;
    }

    bool OnInit() override {
        PrepareToolkit();
        new Example(nullptr);
        return true;
    }

    // The window is laid out left to right at fixed positions, which is
    // what the toolkit's default answer gives, from its user-interface
    // locale ("C" unless a program asks for the user's). To give that answer
    // the toolkit first builds its table of every language it knows, a few
    // milliseconds of start-up spent on the first widget; it is given here
    // directly.
    wxLayoutDirection GetLayoutDirection() const override {
        return wxLayout_LeftToRight;
    }
};

int main(int argc, char** argv) {
    // The application object lives for the whole run; the toolkit deletes
    // it when the event loop has ended.
    App* ex = new App;
    wxApp::SetInstance(ex);
    return wxEntry(argc, argv) == 0 ? 0 : 1;
}
