/*
 * Puts a file skin on a form and turns the resulting window into pixels. HostSkin does the set-up
 * that the live preview shares, while RenderSkin runs the whole path: it settles the size in
 * device pixels, sets the display scale and a headless window system, shows the form, plays
 * pointer events and copies the window to RGBA bytes, which WritePng can store. The scale and the
 * window system are program-wide, so a call replaces those set before.
 */
#include "skin/SkinRender.h"

#include <png.h>

#include <memory>

#include "component/Korvel.h"
#include "core/Exception.h"
#include "core/IniFile.h"
#include "core/SysUtils.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/Scale.h"
#include "graphics/Icon.h"
#include "window/Headless.h"

TKorvel* HostSkin(TForm* Form, const std::string& Dir, const TSkinHost& Host) {
    // Form and component both get pure red, the colour the form keys out, so red left showing
    // becomes a hole in the window; Host.Key is a separate key for the skin's images.
    Form->SetColor(clRed);
    Form->SetTransparentColor(true);
    Form->SetTransparentColorValue(clRed);
    auto* K = new TKorvel(Form);
    K->SetColor(clRed);
    TFont* Font = K->Font();
    Font->SetCharset(EASTEUROPE_CHARSET);
    Font->SetColor(clYellow);
    // The demo's caption font, at the display scale as the demo's stored form is read.
    Font->SetHeight(Scaled(-15));
    Font->SetName("Verdana");
    Font->SetStyle(fsBold);
    K->SetParentColor(false);
    K->SetParentFont(false);
    K->SetATranspColor(Host.Key);
    K->SetATC(true);
    K->SetACaption(Host.Caption);
    if (!Host.IconFile.empty()) {
        TIcon Icon;
        Icon.LoadFromFile(Host.IconFile);
        K->SetAIcon(&Icon);
    }
    // The directory goes in first, because LoadPositionFromIni is given no path;
    // TSkinPreview::Reload makes the same two calls in this order.
    K->SetBitmapDir(Dir);
    K->LoadPositionFromIni();
    return K;
}

void SkinStableSize(const std::string& Dir, int& Width, int& Height) {
    const TSkinSetting& W = SkinSettings[skStableWidth];
    const TSkinSetting& H = SkinSettings[skStableHeight];
    // The defaults stand when there is no settings file, and again for a single key that is
    // missing from it.
    Width = W.Default;
    Height = H.Default;
    const std::string Path = SkinSettingsPath(Dir);
    if (!FileExists(Path)) return;
    const TIniFile Ini(Path);
    Width = Ini.ReadInteger(SkinSettingsSection, W.Key, W.Default);
    Height = Ini.ReadInteger(SkinSettingsSection, H.Key, H.Default);
}

namespace {
TRect ButtonRect(const TKorvel* K, TSkinButton Button) {
    switch (Button) {
    case TSkinButton::Minimize:
        return K->MinimizeRect();
    case TSkinButton::Maximize:
        return K->MaximizeRect();
    case TSkinButton::Close:
        return K->CloseRect();
    case TSkinButton::None:
        break;
    }
    return {};
}

// Queues one event and processes it before returning, so a press sent after a move finds the
// pointer already there.
void Send(THeadlessWindowSystem& System, TApplication& App, TCustomForm* Form,
          TWindowEventKind Kind, int X, int Y) {
    TWindowEvent E;
    E.Kind = Kind;
    E.WindowId = Form->Handle()->Id();
    E.X = X;
    E.Y = Y;
    E.Button = wbLeft;
    System.Push(E);
    App.ProcessMessages();
}
} // namespace

TRgbaImage RenderSkin(const std::string& Dir, const TRenderOptions& Options) {
    const int Scale = Options.Scale;
    if (Scale < 1 || Scale > MaxDisplayScale)
        throw EConvertError("Cannot draw at scale " + IntToStr(Scale) + ": the scale is 1 to " +
                            IntToStr(MaxDisplayScale));
    int64_t W = Options.Width, H = Options.Height;
    // The stable size is taken when both sides are zero; 300 by 0 keeps its zero and is refused
    // below.
    if (W == 0 && H == 0) {
        int StableW, StableH;
        SkinStableSize(Dir, StableW, StableH);
        W = StableW;
        H = StableH;
    }
    // The window's size in device pixels.
    W *= Scale;
    H *= Scale;
    // The sides are tested before the product, so W * H stays small enough for int64_t. At scale
    // 2, 800 by 600 becomes 1600 by 1200 and passes; 8192 by 2048 is exactly the largest area.
    if (W < 1 || H < 1 || W > RenderMaxSide || H > RenderMaxSide || W * H > RenderMaxPixels)
        throw EConvertError("Cannot draw a window of " + IntToStr(W) + "x" + IntToStr(H) +
                            " pixels" +
                            (Scale > 1 ? " (at scale " + IntToStr(Scale) + ")" : std::string()) +
                            ": each side must be 1 to " + IntToStr(RenderMaxSide) +
                            " and the whole at most " + IntToStr(RenderMaxPixels) + " pixels");
    // Set before the form exists, as HostSkin scales the font height while building: -15 becomes
    // -30 at scale 2.
    SetDisplayScale(Scale);

    // A screen of exactly the window's size, so that a maximized window has that size too.
    const TRect Screen = Rect(0, 0, static_cast<int>(W), static_cast<int>(H));
    SetWindowSystem(std::make_unique<THeadlessWindowSystem>(Screen, Screen));
    THeadlessWindowSystem& System = Headless();
    TApplication App(nullptr);
    const std::unique_ptr<TForm> Form(new TForm(nullptr));
    Form->SetClientWidth(Screen.Width());
    Form->SetClientHeight(Screen.Height());
    TKorvel* K = HostSkin(Form.get(), Dir, Options.Host);
    if (Options.Maximized) Form->SetWindowState(wsMaximized);
    Form->Show();
    App.ProcessMessages();

    // The pointer as a user leaves it: a maximized window was maximized by a click and the
    // pointer has moved off the button since; a hot or pressed button has the pointer on it.
    if (Options.Maximized)
        Send(System, App, Form.get(), TWindowEventKind::MouseMove, Screen.Width() / 2,
             Screen.Height() / 2);
    if (Options.Button != TSkinButton::None) {
        if (Options.Button == TSkinButton::Maximize && K->LockSizes())
            throw EConvertError("The skin locks the window's size (LOCKSIZE): it shows no "
                                "maximize button");
        const TRect R = ButtonRect(K, Options.Button);
        const int X = (R.Left + R.Right) / 2, Y = (R.Top + R.Bottom) / 2;
        Send(System, App, Form.get(), TWindowEventKind::MouseMove, X, Y);
        // No button release follows, so the button is still held when the pixels are read.
        if (Options.Pressed) Send(System, App, Form.get(), TWindowEventKind::MouseDown, X, Y);
    }

    const THeadlessWindow& Window = HeadlessWindow(Form->Handle());
    TRgbaImage Image;
    Image.Width = Window.Bounds().Width();
    Image.Height = Window.Bounds().Height();
    Image.Pixels.resize(static_cast<size_t>(Image.Width) * static_cast<size_t>(Image.Height) * 4);
    uint8_t* P = Image.Pixels.data();
    for (int Y = 0; Y < Image.Height; ++Y)
        for (int X = 0; X < Image.Width; ++X, P += 4) {
            // The low 24 bits hold red, green and blue from high to low: 0x00FF8000 gives 255,
            // 128, 0. Alpha comes from the window's shape, not from the pixel.
            const uint32_t Pixel = Window.PixelAt(X, Y);
            P[0] = static_cast<uint8_t>(Pixel >> 16);
            P[1] = static_cast<uint8_t>(Pixel >> 8);
            P[2] = static_cast<uint8_t>(Pixel);
            P[3] = Window.ShownAt(X, Y) ? 255 : 0;
        }
    return Image;
}

void WritePng(const std::string& Path, const TRgbaImage& Image) {
    png_image Png{};
    Png.version = PNG_IMAGE_VERSION;
    Png.width = static_cast<png_uint_32>(Image.Width);
    Png.height = static_cast<png_uint_32>(Image.Height);
    Png.format = PNG_FORMAT_RGBA;
    // The zeros ask for no 8-bit conversion and for a row stride worked out from the width, which
    // fits the tightly packed rows RenderSkin fills.
    if (png_image_write_to_file(&Png, Path.c_str(), 0, Image.Pixels.data(), 0, nullptr) == 0) {
        const std::string Why = Png.message;
        png_image_free(&Png);
        throw EInOutError("Cannot write \"" + Path + "\": " + Why);
    }
}
