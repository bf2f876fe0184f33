// The demo's process entry.
#include "Entry.h"
#include "Unit1.h"
#include "core/SysUtils.h"
#include "ui/Application.h"

int main(int argc, char** argv) {
    // FormShow finds the skin folder through ParamStr(0), so the command line is stored first.
    SetCommandLine(argc, argv);
    return RunGuarded([] {
        Application->Initialize();
        Application->CreateForm(&Form1);
        Application->Run();
    });
}
