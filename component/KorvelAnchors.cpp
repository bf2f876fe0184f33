// The anchoring of the owner's custom-aligned controls.
#include "Korvel.h"

#include <algorithm>
#include <iterator>

// ---------------------------------------------------------------------------------------------
// Anchoring of sibling controls

void TKorvel::SetACAS(bool Value) {
    // Stored before the call because ComponentAutoSize ignores its argument and reads this field.
    FAutoAnchor = Value;
    ComponentAutoSize(FAutoAnchor);
}

// Turning the option off gives the same controls plain left and top anchors; whatever anchors they
// had before are not restored.
void TKorvel::ComponentAutoSize(bool) {
    static const char* const Excluded[] = {"TEdit",        "TPicture",  "TPictures",    "TButton",
                                           "TForm",        "TCheckBox", "TRadioButton", "TBitBtn",
                                           "TSpeedButton", "TMaskEdit"};
    TComponent* Form = Owner();
    if (Form == nullptr) return;
    const TAnchors Anchors = FAutoAnchor ? akLeft | akTop | akRight | akBottom : akLeft | akTop;
    for (int I = Form->ComponentCount() - 1; I >= 0; --I) {
        TComponent* C = Form->Components(I);
        // ClassNameIs compares the exact class name, so a class derived from TEdit is not skipped
        // here.
        if (std::any_of(std::begin(Excluded), std::end(Excluded),
                        [C](const char* Name) { return C->ClassNameIs(Name); }))
            continue;
        // Components that are not controls give a null cast and are passed over.
        if (auto* Control = dynamic_cast<TControl*>(C);
            Control != nullptr && Control->Align() == alCustom)
            Control->SetAnchors(Anchors);
    }
}
