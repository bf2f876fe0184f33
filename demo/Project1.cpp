// The demo's process entry.
#include "Unit1.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "forms/Application.h"

int main(int argc, char** argv) {
    SetCommandLine(argc, argv);
    try {
        Application->Initialize();
        Application->CreateForm(&Form1);
        Application->Run();
    } catch (Exception& E) {
        Application->ShowException(&E);
    } catch (...) {
        // Anything that is not one of the library's errors is shown with an empty message.
        try {
            throw Exception("");
        } catch (Exception& E) {
            Application->ShowException(&E);
        }
    }
    return 0;
}
