// A skinned program with two windows whose painted chrome acts as a window manager's would: each
// window resizes from its sides and corners, a double click on the title bar maximizes and
// restores, the close button closes its own window (the program ends with the main one) and the
// minimize button minimizes its own window only.
// KORVEL_SKIN is the skin folder; the build gives it (see CMakeLists.txt beside this file).
#include <korvel/Korvel.h>
#include <korvel/core/SysUtils.h>
#include <korvel/graphics/Icon.h>
#include <korvel/ui/Application.h>
#include <korvel/ui/Form.h>
#include <korvel/ui/SpeedButton.h>

#include <string>
#include <vector>

namespace {
// Skins a form as a desktop window of its own.
TKorvel* Skin(TForm* Form, const std::string& Caption) {
    auto* Skin = new TKorvel(Form);
    Skin->SetACaption(Caption);
    Skin->Font()->SetColor(clWhite);
    Skin->SetATranspColor(clLime);
    Skin->SetBitmapDir(KORVEL_SKIN);
    Skin->LoadPositionFromIni();
    Skin->SetACaptionDblClickMaximize(true);
    Skin->SetACloseClosesForm(true);
    Skin->SetAMinimizeForm(true);
    Skin->SetAResizeBorder(6);
    return Skin;
}

// The program's icon, which both windows show in the taskbar: a blue disc, nothing around it.
void SetProgramIcon() {
    constexpr int Side = 32;
    TBitmap Disc;
    Disc.SetSize(Side, Side);
    Disc.Canvas()->Brush()->SetColor(RGB(0x20, 0x60, 0xC0));
    Disc.Canvas()->FillRect(Rect(0, 0, Side, Side));
    std::vector<uint8_t> Outside(Side * Side);
    for (int Y = 0; Y < Side; ++Y)
        for (int X = 0; X < Side; ++X) {
            const int DX = 2 * X + 1 - Side, DY = 2 * Y + 1 - Side;
            Outside[Y * Side + X] = DX * DX + DY * DY > Side * Side;
        }
    Application->Icon()->SetImage(Disc, Outside);
}
} // namespace

int main(int argc, char** argv) {
    SetCommandLine(argc, argv);
    Application->Initialize();
    SetProgramIcon();
    TForm* Main = nullptr;
    Application->CreateForm(&Main);
    Main->SetCaption("Korvel desktop");
    Main->SetBounds(100, 100, 480, 320);
    Skin(Main, "Korvel desktop");

    auto* Second = new TForm(Application);
    Second->SetCaption("Second window");
    Second->SetBounds(620, 160, 360, 240);
    Skin(Second, "Second window");

    auto* Open = new TSpeedButton(Main);
    Open->SetParent(Main);
    Open->SetBounds(160, 200, 160, 28);
    Open->SetCaption("Another window");
    Open->OnClick = [Second](TObject*) { Second->Show(); };

    Application->Run();
}
