// The smallest skinned window: a form, a file skin and one button that closes it.
// KORVEL_SKIN is the skin folder; the build gives it (see CMakeLists.txt beside this file).
#include <cstdio>
#include <string>

#include <korvel/Korvel.h>
#include <korvel/core/SysUtils.h>
#include <korvel/ui/Application.h>
#include <korvel/ui/Form.h>
#include <korvel/ui/SpeedButton.h>

int main(int argc, char** argv) {
    SetCommandLine(argc, argv);
    Application->Initialize();
    TForm* Form = nullptr;
    Application->CreateForm(&Form);
    Form->SetBounds(100, 100, 480, 320);
    Form->SetCaption("Hello, Korvel"); // the window's name in the taskbar and the window list

    // The skin fills the form and takes over its frame.
    auto* Skin = new TKorvel(Form);
    Skin->SetACaption("Hello, Korvel"); // the text the skin draws in the title bar
    Skin->Font()->SetColor(clWhite);
    Skin->SetATranspColor(clLime); // the frame's pixels of this colour are not drawn
    // A skin file that cannot be loaded leaves its piece empty: say which and why.
    Skin->OnSkinLoadError = [](TObject*, const std::string& File, const std::string& Reason) {
        std::fprintf(stderr, "hello: %s: %s\n", File.c_str(), Reason.c_str());
    };
    Skin->SetBitmapDir(KORVEL_SKIN);
    Skin->LoadPositionFromIni();

    auto* Button = new TSpeedButton(Form);
    Button->SetParent(Form);
    Button->SetBounds(180, 200, 120, 28);
    Button->SetCaption("Close");
    Button->OnClick = [Form](TObject*) { Form->Close(); };

    Application->Run();
}
