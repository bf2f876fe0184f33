/*
 * Builds the demo's main form from a description embedded in the executable and handles its show
 * and click events. The constructor hands the embedded bytes to TForm, and the class info
 * publishes the fields and handlers under their names. When shown, the form gives the skin its
 * folder and position; clicks then switch the skin's type.
 */
#include "Unit1.h"

#include <dirent.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/PropInfo.h"
#include "core/SysUtils.h"

extern "C" const char Unit1FormDescription[];
extern "C" const char Unit1FormDescriptionEnd[];

TForm1* Form1 = nullptr;

std::string Unit1Description() {
    // The two symbols bracket the embedded bytes, so the length needs no terminator and a zero
    // byte would not cut the text.
    return std::string(Unit1FormDescription, Unit1FormDescriptionEnd);
}

const TClassInfo& TForm1::StaticClassInfo() {
    static const TClassInfo Info = [] {
        TClassInfo I{"TForm1", &TForm::StaticClassInfo()};
        using P = TPublished<TForm1>;
        I.Fields = {P::Field("Korvel1", &TForm1::Korvel1),
                    P::Field("ChangeSkin", &TForm1::ChangeSkin)};
        I.Methods = {P::Method("FormShow", &TForm1::FormShow),
                     P::Method("ChangeSkinClick", &TForm1::ChangeSkinClick)};
        I.Create = [](TComponent* Owner) -> TComponent* { return new TForm1(Owner); };
        return I;
    }();
    return Info;
}

TForm1::TForm1(TComponent* Owner)
    : TForm(Owner, Unit1FormDescription,
            static_cast<size_t>(Unit1FormDescriptionEnd - Unit1FormDescription)) {}

void TForm1::FormShow(TObject*) {
    // The skin and its settings file come from one place, whatever the current directory is.
    const std::string Skin = ExtractFilePath(ParamStr(0)) + "pak2";
    // Without its skin the window has no frame and no buttons to close it by: say why.
    if (DIR* Folder = ::opendir(Skin.c_str()))
        ::closedir(Folder);
    else
        std::fprintf(stderr, "%s: cannot read the skin folder \"%s\": %s\n",
                     program_invocation_short_name, Skin.c_str(), std::strerror(errno));
    Korvel1->SetBitmapDir(Skin);
    Korvel1->LoadPositionFromIni();
}

void TForm1::ChangeSkinClick(TObject*) {
    // The skin's current type is the only state, so no separate flag can disagree with it.
    if (Korvel1->TypeSkin() == tsPicture) {
        Korvel1->SetATypeSkin(tsFile);
        Korvel1->SetACaption("Test komponentu Korvel");
        ChangeSkin->SetFlat(false);
        Korvel1->SetALockSize(false);
    } else {
        Korvel1->StableSize();
        Korvel1->SetATypeSkin(tsPicture);
        Korvel1->SetACaption("");
        ChangeSkin->SetFlat(true);
        Korvel1->SetALockSize(true);
    }
}
