#include "ui/MessageBox.h"

#include <algorithm>

#include "core/PropInfo.h"
#include "core/SysUtils.h"
#include "graphics/Canvas.h"
#include "ui/GraphicControl.h"
#include "ui/SpeedButton.h"
#include "window/WindowSystem.h"

namespace {
const std::string Ellipsis = "\u2026";

std::string Utf8(const std::u32string& Codes, size_t From, size_t To) {
    std::string Out;
    for (size_t I = From; I < To; ++I) AppendUtf8(Out, Codes[I]);
    return Out;
}

// Collects lines until MaxLines are full; what does not fit then is cut.
class TLineBreaker {
public:
    TLineBreaker(TCanvas& Measure, int Width, int MaxLines)
        : FMeasure(Measure), FWidth(std::max(1, Width)),
          FMaxLines(static_cast<size_t>(std::max(1, MaxLines))) {}

    bool Full() const { return FLines.size() >= FMaxLines; }

    // One line of the text, broken between words and inside words too wide for a line.
    void Paragraph(const std::string& Text) {
        std::string Line;
        for (size_t At = 0; At <= Text.size();) {
            if (Full()) {
                FCut = true;
                return;
            }
            size_t End = Text.find(' ', At);
            if (End == std::string::npos) End = Text.size();
            const std::string Word = Text.substr(At, End - At);
            At = End + 1;
            if (Word.empty()) continue;
            if (Line.empty() || Fits(Line + " " + Word)) {
                Line = Line.empty() ? Word : Line + " " + Word;
            } else {
                Add(Line);
                Line = Word;
            }
            while (!Fits(Line) && !Full()) Line = SplitWord(Line);
        }
        Add(Line);
    }

    void Cut() { FCut = true; }

    // The lines, the last one ending in an ellipsis when the text was cut.
    std::vector<std::string> Take() {
        if (FCut) FLines.back() += Ellipsis;
        return std::move(FLines);
    }

private:
    bool Fits(const std::string& S) { return FMeasure.TextWidth(S) <= FWidth; }

    void Add(const std::string& Line) {
        if (Full())
            FCut = true;
        else
            FLines.push_back(Line);
    }

    // Adds the longest start of Word that fits (one character at least) and returns the rest.
    // A line holds no more characters than it has pixels, so no longer start is tried.
    std::string SplitWord(const std::string& Word) {
        const std::u32string Codes = DecodeUtf8(Word);
        // The start of Good characters fits (or is one character); that of Bad does not.
        size_t Good = 1, Bad = std::min(Codes.size(), static_cast<size_t>(FWidth) + 1);
        while (Bad > Good + 1) {
            const size_t Mid = (Good + Bad) / 2;
            (Fits(Utf8(Codes, 0, Mid)) ? Good : Bad) = Mid;
        }
        Add(Utf8(Codes, 0, Good));
        return Utf8(Codes, Good, Codes.size());
    }

    TCanvas& FMeasure;
    int FWidth;
    size_t FMaxLines;
    std::vector<std::string> FLines;
    bool FCut = false;
};
} // namespace

std::vector<std::string> WrapText(const std::string& Text, TCanvas& Measure, int Width,
                                  int MaxLines) {
    TLineBreaker Lines(Measure, Width, MaxLines);
    // Past its first MaxWrappedBytes a text is cut, at a character's start.
    size_t Size = Text.size();
    if (Size > MaxWrappedBytes) {
        Size = MaxWrappedBytes;
        while (Size > 0 && (static_cast<unsigned char>(Text[Size]) & 0xC0) == 0x80) --Size;
        Lines.Cut();
    }
    // Line breaks and spaces at the end would only add empty lines.
    Size = Size == 0 ? 0 : Text.find_last_not_of(" \r\n", Size - 1) + 1; // npos + 1 is 0
    for (size_t At = 0; At <= Size;) {
        if (Lines.Full()) {
            Lines.Cut();
            break;
        }
        const size_t End = std::min(Text.find('\n', At), Size);
        std::string Paragraph = Text.substr(At, End - At);
        if (!Paragraph.empty() && Paragraph.back() == '\r') Paragraph.pop_back();
        Lines.Paragraph(Paragraph);
        At = End + 1;
    }
    return Lines.Take();
}

const TClassInfo& TMessageForm::StaticClassInfo() {
    static const TClassInfo Info{"TMessageForm", &TForm::StaticClassInfo()};
    return Info;
}

TMessageForm::TMessageForm(const std::string& Title, const std::string& Text,
                           const TCustomForm* Over)
    : TForm(nullptr) {
    SetCaption(Title);
    SetBorderStyle(bsDialog);
    SetColor(clBtnFace);

    TCanvas Measure;
    Measure.Font()->Assign(Font());
    const int LineHeight = std::max(1, Measure.TextHeight("Ag"));
    // The box fits in the work area, its caption bar counted.
    const TRect Work = WindowSystem().WorkArea();
    const int Room =
        Work.Height() - 3 * Margin - ButtonHeight - 2 * WindowSystem().CaptionButtonHeight();
    FLines = WrapText(Text, Measure, MaxTextWidth, Room / LineHeight);
    int TextWidth = 0;
    for (const std::string& Line : FLines) TextWidth = std::max(TextWidth, Measure.TextWidth(Line));
    const int TextHeight = static_cast<int>(FLines.size()) * LineHeight;

    const int W = std::max(TextWidth + 2 * Margin, MinClientWidth);
    const int H = TextHeight + 3 * Margin + ButtonHeight;
    const TRect Centre = Over != nullptr ? Over->BoundsRect() : WindowSystem().ScreenRect();
    int X = Centre.Left + (Centre.Width() - W) / 2, Y = Centre.Top + (Centre.Height() - H) / 2;
    X = std::max(std::min(X, Work.Right - W), Work.Left);
    Y = std::max(std::min(Y, Work.Bottom - H), Work.Top);
    SetBounds(X, Y, W, H);
    Constraints()->SetMinWidth(W);
    Constraints()->SetMaxWidth(W);
    Constraints()->SetMinHeight(H);
    Constraints()->SetMaxHeight(H);

    FText = new TPaintBox(this);
    FText->SetParent(this);
    FText->SetBounds(Margin, Margin, W - 2 * Margin, TextHeight);
    FText->OnPaint = [this, LineHeight](TObject*) {
        TCanvas* C = FText->Canvas();
        C->Brush()->SetStyle(bsClear);
        C->Font()->SetColor(clWindowText);
        for (size_t I = 0; I < FLines.size(); ++I)
            C->TextOut(0, static_cast<int>(I) * LineHeight, FLines[I]);
    };

    FOk = new TSpeedButton(this);
    FOk->SetParent(this);
    FOk->SetCaption("OK");
    FOk->SetBounds((W - ButtonWidth) / 2, TextHeight + 2 * Margin, ButtonWidth, ButtonHeight);
    FOk->OnClick = [this](TObject*) { SetModalResult(mrOk); };
}

TRect TMessageForm::TextRect() const { return FText->BoundsRect(); }

void TMessageForm::KeyDown(WORD& Key, TShiftState Shift) {
    TForm::KeyDown(Key, Shift);
    if (Key == VK_RETURN || Key == VK_ESCAPE) {
        SetModalResult(Key == VK_RETURN ? mrOk : mrCancel);
        Key = 0;
    }
}
