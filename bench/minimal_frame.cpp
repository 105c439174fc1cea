// The yardstick for start-up and memory: the smallest program of the same
// toolkit that maps a 600 x 480 frame.
#include <wx/wx.h>

class Minimal : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Minimal");
        frame->SetSize(600, 480);
        frame->Centre();
        frame->Show(true);
        return true;
    }
};

wxIMPLEMENT_APP(Minimal);
