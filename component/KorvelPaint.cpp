// The paint pass: the hold on the owner form, then bottom to top the background, the eight
// frame pieces, the caption buttons where the layout puts them, the icon and the caption text.
#include "Korvel.h"

#include "KorvelLayout.h"
#include "ui/Application.h"
#include "ui/Form.h"

void TKorvel::SkinRepaint() {
    SetImageForSkin(FTypeSkin);
    Paint();
    Invalidate();
    SendToBack();
}

void TKorvel::Paint() {
    HoldOwner();
    TPaintBox::Paint();
    DrawImage();
    DrawTextA(FCaption);
}

void TKorvel::HoldOwner() {
    if (TCustomForm* Form = OwnerForm()) {
        const int WorkHeight = Screen->WorkAreaHeight();
        if (Form->Constraints()->MaxHeight() != WorkHeight)
            Form->Constraints()->SetMaxHeight(WorkHeight);
        if (Form->BorderStyle() != ::bsNone) Form->SetBorderStyle(::bsNone);
    }
    if (Align() != alClient) SetAlign(alClient);
}

void TKorvel::DrawImage() {
    if (FTypeSkin == tsPicture) {
        DrawPicture();
        return;
    }
    DrawSkin(FileSource());
}

void TKorvel::DrawPicture() { DrawSkin(PictureSource()); }

void TKorvel::DrawSkin(const TSkinSource& Source) {
    TCanvas* C = Canvas();
    const int W = Width(), H = Height();
    auto Piece = [&](TSkinPiece P) { return Source.Pieces[static_cast<size_t>(P)]; };

    C->Brush()->SetStyle(bsClear);
    for (TBitmap* B : Source.Pieces) {
        B->SetTransparent(FTransparentColor);
        // A key written again is no change of the piece (which would read its looks again).
        const bool Same = FTransparentColorValue == clDefault
                              ? B->TransparentMode() == tmAuto
                              : B->TransparentMode() == tmFixed &&
                                    B->TransparentColor() == FTransparentColorValue;
        if (!Same) B->SetTransparentColor(FTransparentColorValue);
    }

    TBitmap* Background = Piece(spBackground);
    switch (FBackgroundStyle) {
    case bsFill:
        C->Brush()->SetBitmap(Background);
        C->FillRect(Rect(0, 0, W, H));
        C->Brush()->SetBitmap(nullptr);
        break;
    case bsGradient:
        DrawGradient(C);
        break;
    case bsDraw:
        C->Draw(0, 0, Background);
        break;
    }

    TBitmap* LT = Piece(spLeftTop);
    TBitmap* CT = Piece(spCenterTop);
    TBitmap* RT = Piece(spRightTop);
    TBitmap* CL = Piece(spCenterLeft);
    TBitmap* CR = Piece(spCenterRight);
    TBitmap* LD = Piece(spLeftDown);
    TBitmap* CD = Piece(spCenterDown);
    TBitmap* RD = Piece(spRightDown);
    auto Stretch = [C](TBitmap* B, const TRect& R) {
        B->SetPixelFormat(pf24bit);
        C->StretchDraw(R, B);
    };
    C->Draw(0, 0, LT);
    C->Draw(W - RT->Width(), 0, RT);
    Stretch(CT, Rect(LT->Width(), 0, W - RT->Width(), CT->Height()));
    C->Draw(0, H - LD->Height(), LD);
    C->Draw(W - RD->Width(), H - RD->Height(), RD);
    Stretch(CD, Rect(LD->Width(), H - CD->Height(), W - RD->Width(), H));
    Stretch(CL, Rect(0, LT->Height(), CL->Width(), H - LD->Height()));
    Stretch(CR, Rect(W - CR->Width(), RT->Height(), W, H - RD->Height()));

    // Buttons: minimize, close, maximize, each in its stored state where the layout puts it,
    // which is its hit rectangle from now on. A hidden maximize button keeps its rectangle.
    const TChromeLayout Where = Layout(Chrome(Source));
    for (TCaptionButton B :
         {TCaptionButton::Minimize, TCaptionButton::Close, TCaptionButton::Maximize}) {
        const TRect& At = HitRect(B) = Where.Buttons[static_cast<size_t>(B)];
        if (B != TCaptionButton::Maximize || !FLockSizes)
            DrawButtonFrame(B, Piece(StripPiece(B)), At, ButtonState(B));
    }
    DrawIcon(FIconLeft, FIconTop);
    KeepOwnerMinSize(Source);
}

void TKorvel::DrawGradient(TCanvas* C) {
    const TColor RGBValue = ColorToRGB(FGradient);
    const int R = GetRValue(RGBValue), G = GetGValue(RGBValue), B = GetBValue(RGBValue);
    const int N = B == 0 ? 127 : B;
    const int W = Width(), H = Height();
    const int BandHeight = (H + N) / (N + 1);
    for (int I = 0; I <= N; ++I) {
        // Giving the brush a colour makes it solid again.
        C->Brush()->SetColor(R + 256 * G + 65536 * (N - I));
        C->FillRect(Rect(0, I * BandHeight, W, (I + 1) * BandHeight));
    }
}

void TKorvel::DrawTextA(const std::string& Text) {
    const TChromeLayout Where = Places();
    TCanvas* C = Canvas();
    C->Brush()->SetStyle(bsClear);
    // Points against pixels, as the title bar has always been measured: a font taller than the
    // bar less two is lowered for good. A bar of 0 or 1 pixels asks for a negative size, which
    // the font keeps as a cell height and reads back, so the rule holds from then on.
    const int BarHeight = Where.TitleBar.Height();
    if (Font()->Size() > BarHeight - 2) {
        C->Font()->SetSize(BarHeight - 2);
        Font()->SetSize(BarHeight - 2);
    } else {
        C->Font()->SetSize(Font()->Size());
    }
    C->TextRect(Where.TitleBar, Where.Caption.X, Where.Caption.Y, Text);
}

void TKorvel::DrawIcon(int X, int Y) {
    TChromeSkin Skin = ChromePlaces(FTypeSkin == tsPicture);
    Skin.IconLeft = X;
    Skin.IconTop = Y;
    TIcon* Icon = DrawnIcon();
    Skin.IconWidth = Icon->Width();
    Skin.IconHeight = Icon->Height();
    const TRect At = Layout(Skin).Icon;
    Canvas()->Draw(At.Left, At.Top, Icon);
}
