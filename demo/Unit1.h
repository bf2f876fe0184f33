#pragma once
// The demo's main form: a skin component filling the window and one button that switches skins.
#include "Korvel.h"
#include "ui/SpeedButton.h"
#include "ui/Form.h"

class TForm1 : public TForm {
    KORVEL_CLASS_INFO
public:
    TKorvel* Korvel1 = nullptr;
    TSpeedButton* ChangeSkin = nullptr;

    // Builds the form and both components from the form's stored description.
    explicit TForm1(TComponent* Owner);

    void FormShow(TObject* Sender);
    void ChangeSkinClick(TObject* Sender);
};

extern TForm1* Form1;

// The stored description, as compiled into the program.
std::string Unit1Description();
