/*
 * Keeps an ordered list of child controls and drives their layout, painting and inherited looks
 * from it. List order is z-order: painting walks it forward, hit testing walks it backward, and
 * children of equal Align claim space in it. The list and each child's FParent are changed
 * together, and the children are not owned. Changes of bounds, and of aligned children, lead to
 * AlignControls, which ignores calls made while it runs. Child bounds are relative to this
 * control's client area, so the paint methods shift them by ClientOrigin into form coordinates.
 */
#include "ui/WinControl.h"

#include <algorithm>

#include "core/Exception.h"
#include "core/PropInfo.h"
#include "core/SysUtils.h"
#include "ui/Form.h"
#include "ui/PaintAreas.h"

const TClassInfo& TWinControl::StaticClassInfo() {
    using C = TWinControl;
    static const TClassInfo Info{
        "TWinControl",
        &TControl::StaticClassInfo(),
        {TPublished<C>::Bool("DoubleBuffered", &C::DoubleBuffered, &C::SetDoubleBuffered)}};
    return Info;
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    // The form must let go of the children too, while they can still be traced to this control.
    if (TCustomForm* Form = ParentForm(); Form != nullptr && Form != this)
        Form->ForgetControl(this);
    // The children live on (their owner frees them); they only lose their parent.
    for (TControl* C : FControls) {
        // The link is cut directly: RemoveControl would erase from the list being walked here and
        // lay out a control that is going away.
        C->FParent = nullptr;
        C->FAnchorRulesSet = false;
    }
    FControls.clear();
}

TControl* TWinControl::Controls(int Index) const {
    if (Index < 0 || Index >= ControlCount())
        throw EListError("Control index out of bounds (" + IntToStr(Index) + ")");
    return FControls[static_cast<size_t>(Index)];
}

void TWinControl::InsertControl(TControl* AControl) {
    // Inserting a present child again changes nothing, not even its place in the z-order.
    if (AControl == nullptr || AControl->FParent == this) return;
    // The walk starts at this control, so it catches both AControl being this control and AControl
    // being an ancestor. It runs before any change, so a throw leaves both parents as they were.
    for (TControl* P = this; P != nullptr; P = P->FParent)
        if (P == AControl) throw EInvalidOperation("A control cannot be its own parent");
    if (AControl->FParent != nullptr) AControl->FParent->RemoveControl(AControl);
    // Appending puts the newcomer on top of its siblings.
    FControls.push_back(AControl);
    AControl->FParent = this;
    AControl->AdoptParentFont();
    AControl->AdoptParentColor();
    AControl->AdoptParentShowHint();
    if (!Aligning()) AControl->UpdateAnchorRules();
    if (AControl->FAlign != alNone && AControl->FAlign != alCustom) AlignControls();
    AControl->Invalidate();
}

void TWinControl::RemoveControl(TControl* AControl) {
    // Only the pointer is compared, so null or a stranger's child is turned away before anything
    // is read through it.
    if (std::find(FControls.begin(), FControls.end(), AControl) == FControls.end()) return;
    // Invalidate and ForgetControl need the parent link, so they run before it is cut.
    AControl->Invalidate();
    if (TCustomForm* Form = ParentForm()) Form->ForgetControl(AControl);
    // The position is searched again because an iterator kept from the first search would not
    // survive a change to the list by the calls above.
    FControls.erase(std::find(FControls.begin(), FControls.end(), AControl));
    AControl->FParent = nullptr;
    AControl->FAnchorRulesSet = false;
    if (AControl->FAlign != alNone && AControl->FAlign != alCustom) AlignControls();
}

void TWinControl::SetChildOrder(TControl* AControl, int Order) {
    auto It = std::find(FControls.begin(), FControls.end(), AControl);
    if (It == FControls.end()) return;
    FControls.erase(It);
    // The count is taken after the erase. With four children, Order 9 becomes 3, which is the end
    // of the remaining three and so the top; a negative Order becomes 0, the back.
    Order = std::clamp(Order, 0, ControlCount());
    FControls.insert(FControls.begin() + Order, AControl);
    AControl->Invalidate();
}

void TWinControl::AlignControls() {
    // Placing a child can lead back here, for example through BoundsChanged; the nested call
    // returns and the outer one finishes the layout.
    if (FAligning) return;
    FAligning = true;
    // The destructor clears the flag on each way out, including the early return while loading and
    // an exception from SetBounds.
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } Reset{FAligning};

    // Area is the space still free. With a 100 by 80 client area at 0,0, an alTop child 20 high
    // leaves Top at 20, an alLeft child 30 wide then gets 30 by 60, and alClient gets 70 by 60 at
    // 30,20.
    TRect Area = ClientArea();
    for (TAlign Kind : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl* C : FControls) {
            if (C->FAlign != Kind || !C->FVisible) continue;
            // Earlier children may have taken more than there was, so the remainder can be
            // negative and is held at zero.
            const int W = std::max(0, Area.Width()), H = std::max(0, Area.Height());
            switch (Kind) {
            case alTop:
                C->SetBounds(Area.Left, Area.Top, W, C->FHeight);
                // The height is read after SetBounds, so the next child starts at the edge this
                // one really has.
                Area.Top += C->FHeight;
                break;
            case alBottom:
                C->SetBounds(Area.Left, Area.Bottom - C->FHeight, W, C->FHeight);
                Area.Bottom -= C->FHeight;
                break;
            case alLeft:
                C->SetBounds(Area.Left, Area.Top, C->FWidth, H);
                Area.Left += C->FWidth;
                break;
            case alRight:
                C->SetBounds(Area.Right - C->FWidth, Area.Top, C->FWidth, H);
                Area.Right -= C->FWidth;
                break;
            default:
                // Area is not reduced here: several alClient children share the same rectangle.
                C->SetBounds(Area.Left, Area.Top, W, H);
                break;
            }
        }
    }
    // While this control is being read its size and its children's places arrive in any order;
    // the rules are taken afresh in Loaded instead.
    if (ComponentState() & csLoading) return;
    // Anchors work against the whole client area, not what is left in Area.
    const TRect Client = ClientArea();
    for (TControl* C : FControls) C->ApplyAnchors(Client.Width(), Client.Height());
}

TControl* TWinControl::ControlAtPos(TPoint P) const {
    // A disabled child does not block the search: a sibling beneath it can still be found.
    for (auto It = FControls.rbegin(); It != FControls.rend(); ++It) {
        TControl* C = *It;
        if (C->FVisible && C->FEnabled && PtInRect(C->BoundsRect(), P)) return C;
    }
    return nullptr;
}

void TWinControl::PaintControl(const TRect& Clip) {
    TCustomForm* Form = ParentForm();
    if (Form == nullptr) return;
    TCanvas* Surface = Form->Canvas();
    Surface->IntersectClip(Clip);
    Surface->Brush()->SetColor(Color());
    // What the children cover they paint themselves: each pixel is painted once.
    for (const TRect& R : Uncovered(Clip)) Surface->FillRect(R);
    PaintChildren(Clip);
}

void TWinControl::PaintMayHold(uint32_t Pixel, std::vector<TRect>& Areas) {
    // The top byte is ignored. On a match the whole client area is reported, and the children,
    // lying inside it, need not be asked.
    if ((ColorToPixel(Color()) & 0xFFFFFF) == (Pixel & 0xFFFFFF)) {
        Areas.push_back(ClientRect());
        return;
    }
    const TPoint Origin = ClientOrigin();
    // Entries before First belong to the caller and are already in its coordinates; only those
    // added here are shifted back from form coordinates.
    const size_t First = Areas.size();
    ChildrenMayHold(Pixel, OffsetRect(ClientRect(), Origin.X, Origin.Y), Areas);
    for (size_t I = First; I < Areas.size(); ++I)
        Areas[I] = OffsetRect(Areas[I], -Origin.X, -Origin.Y);
}

std::vector<TRect> TWinControl::Uncovered(const TRect& Clip) {
    std::vector<TRect> Covered, Part;
    const TPoint Origin = ClientOrigin();
    for (TControl* C : FControls) {
        if (!C->Visible()) continue;
        const TRect Bounds = OffsetRect(C->BoundsRect(), Origin.X, Origin.Y);
        if (IntersectRect(Bounds, Clip).IsEmpty()) continue;
        // Part is reused, and must be emptied or one child's areas would be shifted by the next
        // child's position.
        Part.clear();
        C->PaintCovers(Part);
        // A child paints inside its own bounds only.
        for (const TRect& R : Part)
            Covered.push_back(IntersectRect(OffsetRect(R, Bounds.Left, Bounds.Top), Bounds));
    }
    return SubtractRects(Clip, Covered);
}

void TWinControl::ChildrenMayHold(uint32_t Pixel, const TRect& Clip, std::vector<TRect>& Areas) {
    std::vector<TRect> Part;
    const TPoint Origin = ClientOrigin();
    for (TControl* C : FControls) {
        if (!C->Visible()) continue;
        // Cutting to Clip here keeps each area added below inside both the child and Clip.
        const TRect Bounds = IntersectRect(OffsetRect(C->BoundsRect(), Origin.X, Origin.Y), Clip);
        if (Bounds.IsEmpty()) continue;
        Part.clear();
        C->PaintMayHold(Pixel, Part);
        const TPoint At = C->ClientOrigin();
        for (const TRect& R : Part)
            if (const TRect A = IntersectRect(OffsetRect(R, At.X, At.Y), Bounds); !A.IsEmpty())
                Areas.push_back(A);
    }
}

void TWinControl::PaintChildren(const TRect& Clip) {
    // Painting may change the list (a control may send itself to the back): go by a copy and
    // skip what has left meanwhile.
    const std::vector<TControl*> List = FControls;
    const TPoint Origin = ClientOrigin();
    for (TControl* C : List) {
        if (C->Parent() != this || !C->Visible()) continue;
        const TRect Area = IntersectRect(OffsetRect(C->BoundsRect(), Origin.X, Origin.Y), Clip);
        if (!Area.IsEmpty()) C->PaintControl(Area);
    }
}

void TWinControl::Loaded() {
    TControl::Loaded();
    // The rules are renewed before AlignControls, which applies the anchors.
    for (TControl* C : FControls) C->UpdateAnchorRules();
    AlignControls();
}

void TWinControl::BoundsChanged() { AlignControls(); }

void TWinControl::FontChanged() {
    TControl::FontChanged();
    // Only direct children are told here; deeper levels depend on how each child reacts.
    for (TControl* C : FControls) C->AdoptParentFont();
}

void TWinControl::ColorChanged() {
    TControl::ColorChanged();
    for (TControl* C : FControls) C->AdoptParentColor();
}
