/*
 * Lets a control draw into its parent form's pixel buffer by pointing one canvas it owns at that
 * buffer. A paint cycle enters through PaintControl, which binds the canvas and then runs the
 * virtual Paint; drawing at other times goes through Canvas, which binds afresh. The paint box
 * passes its painting on to an event handler.
 */
#include "ui/GraphicControl.h"

#include "core/PropInfo.h"
#include "core/SysUtils.h"
#include "ui/Form.h"

const TClassInfo& TGraphicControl::StaticClassInfo() {
    static const TClassInfo Info{"TGraphicControl", &TControl::StaticClassInfo()};
    return Info;
}

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {}

TGraphicControl::~TGraphicControl() = default;

TCanvas* TGraphicControl::Canvas() {
    // Rebinding during a paint would widen the cycle's clip to the whole visible area.
    if (!FPainting) BindCanvas(nullptr);
    return FCanvas.get();
}

void TGraphicControl::BindCanvas(const TRect* FormClip) {
    TCustomForm* Form = ParentForm();
    const TMutablePixelView Target = Form != nullptr ? Form->Buffer() : TMutablePixelView{};
    if (Target.Empty()) {
        FCanvas->Unbind();
        // The callback holds a raw pointer to the form last bound, so it must go too.
        FCanvas->OnDrawn = nullptr;
        return;
    }
    const TPoint Origin = ClientOrigin();
    // What is visible of the control: its own rectangle inside every parent's client area.
    TRect Clip = ClientRect();
    for (const TControl* C = this; C->Parent() != nullptr; C = C->Parent()) {
        const TWinControl* P = C->Parent();
        const TPoint At = P->ClientOrigin();
        // The difference of origins moves the parent's rectangle into this control's coordinates:
        // parent at 10, control at 30, shift -20.
        Clip = IntersectRect(Clip, OffsetRect(P->ClientRect(), At.X - Origin.X, At.Y - Origin.Y));
    }
    if (FormClip != nullptr)
        Clip = IntersectRect(Clip, OffsetRect(*FormClip, -Origin.X, -Origin.Y));
    FCanvas->Bind(Target, Origin, Clip);
    FCanvas->OnDrawn = [Form](const TRect& R) { Form->MarkDrawn(R); };
}

void TGraphicControl::PaintControl(const TRect& Clip) {
    BindCanvas(&Clip);
    TFlagGuard Painting(FPainting);
    Paint();
}

const TClassInfo& TPaintBox::StaticClassInfo() {
    static const TClassInfo Info{
        "TPaintBox",
        &TGraphicControl::StaticClassInfo(),
        {TPublished<TPaintBox>::Event("OnPaint", &TPaintBox::OnPaint)},
        {},
        {},
        [](TComponent* Owner) -> TComponent* { return new TPaintBox(Owner); }};
    return Info;
}

namespace {
TClassRegistrar PaintBoxRegistrar(TPaintBox::StaticClassInfo());
}

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 105, 105); }

void TPaintBox::Paint() {
    TCanvas* C = Canvas();
    C->Font()->Assign(Font());
    C->Brush()->SetColor(Color());
    // Fired last, so the handler starts from these settings and can change them.
    if (OnPaint) OnPaint(this);
}
