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
#include <korvel/ui/Scale.h>
#include <korvel/ui/SpeedButton.h>

#include <string>
#include <vector>

namespace {
// Skins a form as a desktop window of its own.
TKorvel* Skin(TForm* Form, const std::string& Caption) {
    auto* Skin = new TKorvel(Form);
    Skin->SetACaption(Caption);
    Skin->Font()->SetColor(clWhite);
    // Lengths set in code are device pixels: Scaled makes them follow the screen's scale.
    Skin->Font()->SetHeight(Scaled(Skin->Font()->Height()));
    Skin->SetATranspColor(clLime);
    Skin->SetBitmapDir(KORVEL_SKIN);
    Skin->LoadPositionFromIni();
    Skin->SetACaptionDblClickMaximize(true);
    Skin->SetACloseClosesForm(true);
    Skin->SetAMinimizeForm(true);
    Skin->SetAResizeBorder(Scaled(6));
    Skin->SetASkinMinSize(true);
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
    Main->SetBounds(Scaled(100), Scaled(100), Scaled(480), Scaled(320));
    Skin(Main, "Korvel desktop");

    auto* Second = new TForm(Application);
    Second->SetCaption("Second window");
    Second->SetBounds(Scaled(620), Scaled(160), Scaled(360), Scaled(240));
    Skin(Second, "Second window");

    auto* Open = new TSpeedButton(Main);
    Open->SetParent(Main);
    Open->SetBounds(Scaled(160), Scaled(200), Scaled(160), Scaled(28));
    Open->Font()->SetHeight(Scaled(Open->Font()->Height()));
    Open->SetCaption("Another window");
    Open->OnClick = [Second](TObject*) { Second->Show(); };

    Application->Run();
}
