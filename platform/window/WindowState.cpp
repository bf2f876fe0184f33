#include "window/WindowState.h"

namespace {

// Where a transition goes: one of the three states, or back to the remembered one.
enum class TTo { Normal, Minimized, Maximized, Remembered };

// What a transition does on the way:
//   Remember  the state left is where a later restore from minimized goes back to
//   Keep      the bounds now are where a later restore from maximized goes back to
//   Back      the window goes back to the kept bounds
//   Unmaximize  as Back, when the remembered state is maximized (which is left behind)
enum class TEffect { None, Remember, Keep, Back, Unmaximize };

struct TCell {
    TTo To;
    TEffect Effect;
};

using enum TTo;
using enum TEffect;

// Input x state -> next state and effect.
// clang-format off
constexpr TCell Table[4][3] = {
    //                from Normal          from Minimized       from Maximized
    /* Maximize */  {{Maximized, Keep},    {Maximized, None},   {Maximized, None}},
    /* Minimize */  {{Minimized, Remember},{Minimized, None},   {Minimized, Remember}},
    /* Restore  */  {{Normal, None},       {Remembered, None},  {Normal, Back}},
    /* Normal   */  {{Normal, None},       {Normal, Unmaximize},{Normal, Back}},
};
// clang-format on

static_assert(static_cast<int>(TWindowStateInput::Maximize) == 0 &&
              static_cast<int>(TWindowStateInput::Minimize) == 1 &&
              static_cast<int>(TWindowStateInput::Restore) == 2 &&
              static_cast<int>(TWindowStateInput::Normal) == 3);
static_assert(static_cast<int>(TNativeWindowState::Normal) == static_cast<int>(TTo::Normal) &&
              static_cast<int>(TNativeWindowState::Minimized) == static_cast<int>(TTo::Minimized) &&
              static_cast<int>(TNativeWindowState::Maximized) == static_cast<int>(TTo::Maximized));
} // namespace

TWindowStateStep TWindowStateMachine::Apply(TWindowStateInput Input, const TRect& Bounds) {
    const TCell& Cell = Table[static_cast<int>(Input)][static_cast<int>(FState)];
    TWindowStateStep Step;
    Step.From = FState;
    Step.To = Cell.To == TTo::Remembered ? FRemembered : static_cast<TNativeWindowState>(Cell.To);
    Step.BackToRestoreBounds =
        Cell.Effect == Back ||
        (Cell.Effect == Unmaximize && FRemembered == TNativeWindowState::Maximized);
    if (Cell.Effect == Remember) FRemembered = FState;
    if (Cell.Effect == Keep) FRestoreBounds = Bounds;
    FState = Step.To;
    return Step;
}
