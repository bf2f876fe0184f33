#pragma once
// Small classes for the form-description tests: every property kind, objects held two levels
// deep, parent relations, a root with published fields and methods, and a log of every
// assignment and Loaded call in the order they happen.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Component.h"
#include "graphics/Color.h"

namespace streamtest {

// "Owner.Prop" for each assignment to a component, "Font.Prop" and so on for held objects,
// "Loaded Name" for each Loaded call.
std::vector<std::string>& Log();

class TStrImage : public TPersistent {
    KORVEL_CLASS_INFO
public:
    std::vector<uint8_t> Data;
};

class TStrImages : public TPersistent {
    KORVEL_CLASS_INFO
public:
    TStrImage LeftTop, Close;
};

class TStrPos : public TPersistent {
    KORVEL_CLASS_INFO
public:
    int Right = 0, Top = 0;
};

class TStrFont : public TPersistent {
    KORVEL_CLASS_INFO
public:
    int Charset = 1; // DEFAULT_CHARSET, the stored default
    TColor Color = clWindowText;
    int Height = -11; // always stored
    std::string Name = "Sans";
    unsigned Style = 0;
};

enum TStrAlign { salNone, salTop, salBottom, salLeft, salRight, salClient };

class TStrPanel;
using TStrMoveEvent = std::function<void(TObject* Sender, int X, int Y)>;

class TStrControl : public TComponent {
    KORVEL_CLASS_INFO
public:
    explicit TStrControl(TComponent* Owner) : TComponent(Owner) {}

    void SetParentComponent(TComponent* Value) override { ParentComp = Value; }
    TComponent* GetParentComponent() const override { return ParentComp; }
    void Loaded() override { Log().push_back("Loaded " + Name()); }

    // Logs an assignment and whether it came while the component was loading.
    void Note(const char* Prop);

    TComponent* ParentComp = nullptr;
    int Left = 0, Top = 0;
    int Vpos = -2; // published with the stored default 0
    bool Visible = true, Flat = false;
    int Align = salNone;
    unsigned Anchors = 3; // akLeft, akTop
    TColor Color = clBtnFace;
    std::string Caption;
    std::vector<uint8_t> Data;
    TStrFont Font;
    TStrPos Pos;
    TStrImages Pict;
    TNotifyEvent OnClick;
    TStrMoveEvent OnMove;
    TStrPanel* Buddy = nullptr; // a reference to a panel
    int Handle = 77;            // published read-only
    bool AllSetsWhileLoading = true;
};

// Registered, derived from TStrControl.
class TStrPanel : public TStrControl {
    KORVEL_CLASS_INFO
public:
    using TStrControl::TStrControl;
};

// Not registered: the reader finds it only through the root's field Hidden1.
class TStrHidden : public TStrControl {
    KORVEL_CLASS_INFO
public:
    using TStrControl::TStrControl;
};

// Registered without a way to create it.
class TStrAbstract : public TStrControl {
    KORVEL_CLASS_INFO
public:
    using TStrControl::TStrControl;
};

// The root: fields Button1 (TStrControl), Panel1 (TStrPanel), Hidden1 (TStrHidden), methods
// ButtonClick and FormShow (notify events) and ButtonMove (for OnMove), the event OnShow.
class TStrForm : public TStrControl {
    KORVEL_CLASS_INFO
public:
    using TStrControl::TStrControl;

    struct TCall {
        std::string Method; // ButtonMove adds " X,Y"
        TObject* Self;
        TObject* Sender;
    };

    TStrControl* Button1 = nullptr;
    TStrPanel* Panel1 = nullptr;
    TStrHidden* Hidden1 = nullptr;
    TNotifyEvent OnShow;
    std::vector<TCall> Calls;
};

} // namespace streamtest
