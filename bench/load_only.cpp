// What a program pays before its main() runs: loading its libraries and
// running their start-up code. Built twice, linked with the toolkit and
// with GTK alone, each ending at once; the difference is the toolkit's load,
// which no code in the game can change.
#ifdef LOAD_TOOLKIT
#include <wx/image.h>
#include <wx/init.h>
#else
#include <gtk/gtk.h>
#endif

int main(int argc, char** argv) {
    // Never run (argc is at least 0); the calls keep the libraries
    // linked in.
    if (argc < 0) {
#ifdef LOAD_TOOLKIT
        wxInitAllImageHandlers();
        return wxEntry(argc, argv);
#else
        gtk_init(&argc, &argv);
#endif
    }
    return 0;
}
