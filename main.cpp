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
    // The application object lives for the whole run; the toolkit deletes
    // it when the event loop has ended.
    App* ex = new App;
    wxApp::SetInstance(ex);
    return wxEntry(argc, argv);
}
