// What a screen reader (Narrator, NVDA) reads of a window from another
// process, through each control's accessible object.
//
//     reader dump TITLE      every control of the window, one line each:
//                            class, text, name, description, state (hex),
//                            focused (1 or 0), and its place in the
//                            window's client area (x,y,width,height),
//                            tab-separated
//     reader listen TITLE    the events a reader follows, one line each as
//                            they come, until ended: event, class, text
//
//     reader manifest EXE    the manifest a program carries (its resource),
//                            as it stands
//
// A value the object does not give is "-"; one it says it has none of is
// empty.
#include <oleacc.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text, int length = -1) {
    if (text == nullptr) return "-";
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0,
                                         nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], size, nullptr,
                        nullptr);
    if (length < 0 && !out.empty()) out.pop_back();
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

std::string ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return Utf8(name);
}

std::string TextOf(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return Utf8(text);
}

// What an object answered: its text, empty where it says it has none
// (S_FALSE), "-" where it answered nothing.
std::string Told(HRESULT result, BSTR text) {
    std::string out = result == S_OK && text != nullptr
                          ? Utf8(text, static_cast<int>(SysStringLen(text)))
                      : result == S_OK || result == S_FALSE ? ""
                                                            : "-";
    if (text != nullptr) SysFreeString(text);
    return out;
}

// The window's place in its top-level window's client area.
std::string PlaceOf(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, GetAncestor(window, GA_ROOT),
                    reinterpret_cast<POINT*>(&rect), 2);
    char place[64];
    std::snprintf(place, sizeof place, "%ld,%ld,%ld,%ld", rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top);
    return place;
}

void Dump(HWND window, HWND focus) {
    IAccessible* object = nullptr;
    std::string name = "-", description = "-", state = "-";
    const HRESULT found =
        AccessibleObjectFromWindow(window, OBJID_CLIENT, __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&object));
    if (found == S_OK) {
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR text = nullptr;
        HRESULT result = object->get_accName(self, &text);
        name = Told(result, text);
        text = nullptr;
        result = object->get_accDescription(self, &text);
        description = Told(result, text);
        VARIANT value;
        VariantInit(&value);
        if (object->get_accState(self, &value) == S_OK && value.vt == VT_I4) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%lx", value.lVal);
            state = hex;
        }
        object->Release();
    }
    std::printf("%s\t%s\t%s\t%s\t%s\t%d\t%s\n", ClassOf(window).c_str(),
                TextOf(window).c_str(), name.c_str(), description.c_str(),
                state.c_str(), window == focus ? 1 : 0,
                PlaceOf(window).c_str());
}

const char* EventName(DWORD event) {
    switch (event) {
        case EVENT_OBJECT_FOCUS:
            return "focus";
        case EVENT_OBJECT_STATECHANGE:
            return "state";
        case EVENT_OBJECT_NAMECHANGE:
            return "name";
        case EVENT_OBJECT_DESCRIPTIONCHANGE:
            return "description";
        default:
            return nullptr;
    }
}

void CALLBACK Heard(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG,
                    DWORD, DWORD) {
    const char* name = EventName(event);
    if (name == nullptr || window == nullptr ||
        (object != OBJID_CLIENT && object != OBJID_WINDOW))
        return;
    std::printf("%s\t%s\t%s\n", name, ClassOf(window).c_str(),
                TextOf(window).c_str());
    std::fflush(stdout);
}

int PrintManifest(const wchar_t* exe) {
    HMODULE module = LoadLibraryExW(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) return 1;
    // (RT_MANIFEST, in the wide API.)
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (found == nullptr) return 1;
    const char* text = static_cast<const char*>(
        LockResource(LoadResource(module, found)));
    std::fwrite(text, 1, SizeofResource(module, found), stdout);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: reader dump|listen TITLE, "
                             "reader manifest EXE\n");
        return 2;
    }
    const std::wstring what = argv[1];
    if (what == L"manifest") return PrintManifest(argv[2]);
    HWND top = FindWindowW(nullptr, argv[2]);
    if (top == nullptr) {
        std::fprintf(stderr, "no window titled %s\n", Utf8(argv[2]).c_str());
        return 1;
    }
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(top, &process);
    CoInitialize(nullptr);
    if (what == L"dump") {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(thread, &info);
        Dump(top, info.hwndFocus);
        EnumChildWindows(
            top,
            [](HWND child, LPARAM focus) {
                Dump(child, reinterpret_cast<HWND>(focus));
                return TRUE;
            },
            reinterpret_cast<LPARAM>(info.hwndFocus));
        return 0;
    }
    if (what != L"listen") return 2;
    SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_DESCRIPTIONCHANGE, nullptr,
                    Heard, process, 0, WINEVENT_OUTOFCONTEXT);
    std::printf("listening\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
