#pragma once
// TMessageForm: the message box the class layer draws for a window system that has none of its
// own. A dialog on the button face colour, with the title as its caption, the text in the form's
// font wrapped to lines of at most MaxTextWidth pixels, and an "OK" button below, centred; the
// box is centred over the form it belongs to, or on the screen, inside the work area where it
// fits. Enter and the button end it with mrOk; Escape and the window's close with mrCancel.
// TApplication::ShowModal runs it.
#include <string>
#include <vector>

#include "Form.h"

class TCanvas;
class TPaintBox;
class TSpeedButton;

class TMessageForm : public TForm {
    KORVEL_CLASS_INFO
public:
    // Over may be null.
    TMessageForm(const std::string& Title, const std::string& Text, const TCustomForm* Over);

    static constexpr int Margin = 12, MaxTextWidth = 420, MinClientWidth = 200, ButtonWidth = 75,
                         ButtonHeight = 25;

    // The text as it is shown, line by line.
    const std::vector<std::string>& Lines() const { return FLines; }
    // Where the lines are drawn, one below the other (client coordinates).
    TRect TextRect() const;
    TSpeedButton* OkButton() const { return FOk; }

protected:
    void KeyDown(WORD& Key, TShiftState Shift) override;

private:
    std::vector<std::string> FLines;
    TPaintBox* FText = nullptr;
    TSpeedButton* FOk = nullptr;
};

// Text broken into lines no wider than Width in Measure's font: at its line breaks, between words,
// and inside a word too wide for a line. At most MaxLines lines, from at most the first
// MaxWrappedBytes of the text: when the text goes on, the last line ends in an ellipsis.
constexpr size_t MaxWrappedBytes = 64 * 1024;
std::vector<std::string> WrapText(const std::string& Text, TCanvas& Measure, int Width,
                                  int MaxLines);
