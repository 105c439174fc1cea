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

wxIMPLEMENT_APP(App);
