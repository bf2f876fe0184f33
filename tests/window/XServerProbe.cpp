/*
 * Looks at windows as another X client sees them, over a display connection of its own, and plays
 * the parts of other clients: a window manager, a covering window, a holder of the server. A test
 * finds a window by title and passes its id to the other methods, which ask the server for its
 * state afresh. Requests that change something end in XSync, so the server has handled them before
 * the method returns, though the client under test may still have to react. A null display is not
 * caught in the query methods, so a test checks the connection first. Apart from the connection,
 * the ping answers collected so far are kept between calls.
 */
#include "XServerProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <sstream>

namespace {
Display* D(void* P) { return static_cast<Display*>(P); }

// A property of 32-bit items of Type, as the server has it; nullopt when there is none.
std::optional<std::vector<long>> Property32(Display* X, Window W, const char* Name, Atom Type) {
    // The length 1024 counts 32-bit units, so at most 1024 items are read. If the property is
    // missing, Got is None, and if it has another type, Got names that type; both end as nullopt.
    // A property of the right type with no items gives an empty vector instead.
    Atom Got = 0;
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Data = nullptr;
    if (XGetWindowProperty(X, W, XInternAtom(X, Name, False), 0, 1024, False, Type, &Got, &Format,
                           &Count, &After, &Data) != Success)
        return std::nullopt;
    std::optional<std::vector<long>> Items;
    if (Got == Type && Format == 32) {
        // Xlib hands out items of format 32 as C longs, even where a long has 64 bits, so reading
        // them as 32-bit integers would split each item in two there.
        const auto* Longs = reinterpret_cast<const long*>(Data);
        Items.emplace(Longs, Longs + Count);
    }
    if (Data != nullptr) XFree(Data);
    return Items;
}
} // namespace

// Equal boxes alone would let a hole or a cut corner pass. The area settles it: a 100 by 50
// rectangle needs 5000 pixels, and a shape with the same box but one pixel missing sums to 4999.
bool TShape::Is(const TRect& R) const {
    return Shaped && Box == R && Area == long(R.Width()) * R.Height();
}

std::string TShape::Describe() const {
    std::ostringstream S;
    S << (Shaped ? "shaped" : "not shaped") << ", box (" << Box.Left << ", " << Box.Top << ", "
      << Box.Right << ", " << Box.Bottom << "), area " << Area;
    return S.str();
}

TXServerProbe::TXServerProbe() : FDisplay(XOpenDisplay(nullptr)) {}

// Closing the connection also makes the server destroy the windows created through it and release
// a grab still held.
TXServerProbe::~TXServerProbe() {
    if (FDisplay != nullptr) XCloseDisplay(D(FDisplay));
}

unsigned long TXServerProbe::Find(const std::string& Title) {
    return Find(DefaultRootWindow(D(FDisplay)), Title);
}

// Depth first: a window's own name is compared before its children are searched, so the outermost
// match on a branch wins. Returns 0 when no window below From, nor From itself, has exactly this
// title.
unsigned long TXServerProbe::Find(unsigned long From, const std::string& Title) {
    char* Name = nullptr;
    if (XFetchName(D(FDisplay), From, &Name) && Name != nullptr) {
        const bool Match = Title == Name;
        XFree(Name);
        if (Match) return From;
    }
    Window Root = 0, Parent = 0, *Children = nullptr;
    unsigned Count = 0;
    if (!XQueryTree(D(FDisplay), From, &Root, &Parent, &Children, &Count)) return 0;
    unsigned long Found = 0;
    // Stops at the first match by the loop condition rather than by a return, so that the child
    // list is still freed below.
    for (unsigned I = 0; I < Count && Found == 0; ++I) Found = Find(Children[I], Title);
    if (Children != nullptr) XFree(Children);
    return Found;
}

TShape TXServerProbe::Shape(unsigned long Window) {
    TShape S;
    int Bounding = 0, Clip = 0, XB = 0, YB = 0, XC = 0, YC = 0;
    unsigned WB = 0, HB = 0, WC = 0, HC = 0;
    if (!XShapeQueryExtents(D(FDisplay), Window, &Bounding, &XB, &YB, &WB, &HB, &Clip, &XC, &YC,
                            &WC, &HC))
        return S;
    // Only the bounding shape counts here; the clip shape is queried because the call delivers
    // both.
    S.Shaped = Bounding != 0;
    int Count = 0, Ordering = 0;
    XRectangle* Rects = XShapeGetRectangles(D(FDisplay), Window, ShapeBounding, &Count, &Ordering);
    for (int I = 0; I < Count; ++I) {
        const TRect R = Bounds(Rects[I].x, Rects[I].y, Rects[I].width, Rects[I].height);
        // The first rectangle starts the box, so the default box of a fresh TShape has no part in
        // the union.
        S.Box = I == 0 ? R : UnionRect(S.Box, R);
        S.Area += long(R.Width()) * R.Height();
    }
    if (Rects != nullptr) XFree(Rects);
    return S;
}

namespace {
// An XRGB colour at the precision of a screen whose channels have these masks: the top bits of
// each channel that the screen keeps (at most 8), the others 0.
unsigned long AtPrecision(unsigned long Xrgb, const unsigned long (&Masks)[3]) {
    unsigned long Out = 0;
    for (int C = 0; C < 3; ++C) {
        // On a 16-bit screen with 5 bits of red, Keep is 0xFF << 3 cut to a byte, 0xF8, so a red
        // of 0x5A becomes 0x58. With 10 bits a channel the count is held at 8 and Keep is 0xFF,
        // which leaves the value as it is.
        const int Bits = std::min(__builtin_popcountl(Masks[C]), 8);
        const unsigned long Keep = (0xFFul << (8 - Bits)) & 0xFF;
        Out |= ((Xrgb >> (16 - 8 * C)) & Keep) << (16 - 8 * C);
    }
    return Out;
}
// A pixel of a true-colour screen as XRGB at its precision (as AtPrecision).
unsigned long Decode(unsigned long Pixel, const unsigned long (&Masks)[3]) {
    unsigned long Out = 0;
    for (int C = 0; C < 3; ++C) {
        // The masks must not be 0, as counting the trailing zeros of 0 is undefined; those of a
        // true-colour visual have bits set.
        const int Shift = __builtin_ctzl(Masks[C]), Bits = __builtin_popcountl(Masks[C]);
        const unsigned long V = (Pixel & Masks[C]) >> Shift;
        // Brings the channel to 8 bits with its top bit in place: 10 bits lose the lowest two
        // (1023 becomes 255), 5 bits move up by three (31 becomes 248, 0xF8). That is the same
        // value AtPrecision gives for a full channel, so the two results can be compared directly.
        const unsigned long Top = Bits >= 8 ? V >> (Bits - 8) : V << (8 - Bits);
        Out |= (Top & 0xFF) << (16 - 8 * C);
    }
    return Out;
}
} // namespace

bool TXServerProbe::TrueColourScreen() {
    Display* X = D(FDisplay);
    return DefaultVisual(X, DefaultScreen(X))->c_class == TrueColor;
}

int TXServerProbe::Depth() {
    Display* X = D(FDisplay);
    return DefaultDepth(X, DefaultScreen(X));
}

unsigned long TXServerProbe::AtScreenPrecision(unsigned long Xrgb) {
    Display* X = D(FDisplay);
    const Visual* V = DefaultVisual(X, DefaultScreen(X));
    const unsigned long Masks[3] = {V->red_mask, V->green_mask, V->blue_mask};
    return AtPrecision(Xrgb & 0xFFFFFF, Masks);
}

// Colours come row by row from the top left. The image is taken from the root window, so it shows
// what is on the screen there, including any other window lying on top. R must lie within the
// screen, or the server refuses the request; a failed read gives an empty vector.
std::vector<unsigned long> TXServerProbe::ScreenColours(const TRect& R) {
    Display* X = D(FDisplay);
    const Visual* V = DefaultVisual(X, DefaultScreen(X));
    const unsigned long Masks[3] = {V->red_mask, V->green_mask, V->blue_mask};
    XImage* Image = XGetImage(X, DefaultRootWindow(X), R.Left, R.Top, unsigned(R.Width()),
                              unsigned(R.Height()), AllPlanes, ZPixmap);
    if (Image == nullptr) return {};
    std::vector<unsigned long> Colours;
    Colours.reserve(static_cast<size_t>(R.Width()) * R.Height());
    for (int Y = 0; Y < R.Height(); ++Y)
        for (int Col = 0; Col < R.Width(); ++Col)
            Colours.push_back(Decode(XGetPixel(Image, Col, Y), Masks));
    XDestroyImage(Image);
    return Colours;
}

// Returns -1 when nothing could be read, so a caller waiting for 0 does not take a failed read for
// a match. Pixel is first cut to the screen's precision: on a 5-6-5 screen 0xFF0000 is looked for
// as 0xF80000.
long TXServerProbe::PixelsOtherThan(const TRect& R, unsigned long Pixel) {
    const std::vector<unsigned long> Colours = ScreenColours(R);
    if (Colours.empty()) return -1;
    const unsigned long Want = AtScreenPrecision(Pixel);
    return static_cast<long>(
        std::count_if(Colours.begin(), Colours.end(), [&](unsigned long C) { return C != Want; }));
}

// Uses the id of a window already destroyed, so the server answers the send and the map with
// errors. The final sync brings them in before the return; they go to the error handler, which
// Xlib keeps per process and whose default ends the program.
void TXServerProbe::CauseProtocolErrors() {
    Display* X = D(FDisplay);
    const Window Gone = XCreateSimpleWindow(X, DefaultRootWindow(X), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(X, Gone);
    XEvent Wake{};
    Wake.xclient.type = ClientMessage;
    Wake.xclient.window = Gone;
    Wake.xclient.format = 32;
    XSendEvent(X, Gone, False, NoEventMask, &Wake);
    XMapWindow(X, Gone);
    XSync(X, False);
}

void TXServerProbe::CoverBriefly(const std::vector<TRect>& Areas) {
    Display* X = D(FDisplay);
    XSetWindowAttributes A{};
    // Keeps a window manager from placing or framing the covers, so they land exactly on the
    // areas.
    A.override_redirect = True;
    A.background_pixel = BlackPixel(X, DefaultScreen(X));
    std::vector<Window> Over;
    for (const TRect& R : Areas) {
        Over.push_back(
            XCreateWindow(X, DefaultRootWindow(X), R.Left, R.Top, static_cast<unsigned>(R.Width()),
                          static_cast<unsigned>(R.Height()), 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWOverrideRedirect | CWBackPixel, &A));
        XMapRaised(X, Over.back());
    }
    // The covers must be on the screen before they go: taking them away is what uncovers the
    // windows beneath and has the server ask for those areas to be painted again.
    XSync(X, False);
    for (const Window W : Over) XDestroyWindow(X, W);
    XSync(X, False);
}

std::optional<std::vector<long>> TXServerProbe::RootCardinals(const std::string& Name) {
    return Property32(D(FDisplay), DefaultRootWindow(D(FDisplay)), Name.c_str(), XA_CARDINAL);
}

// Without Values the property is deleted; an empty vector leaves it present with no items, and
// RootCardinals tells the two apart.
void TXServerProbe::SetRootCardinals(const std::string& Name,
                                     const std::optional<std::vector<long>>& Values) {
    const Atom Property = XInternAtom(D(FDisplay), Name.c_str(), False);
    const Window Root = DefaultRootWindow(D(FDisplay));
    if (Values)
        XChangeProperty(D(FDisplay), Root, Property, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(Values->data()),
                        static_cast<int>(Values->size()));
    else
        XDeleteProperty(D(FDisplay), Root, Property);
    XSync(D(FDisplay), False);
}

unsigned long TXServerProbe::PoseAsWindowManager() {
    Display* X = D(FDisplay);
    const Window Root = DefaultRootWindow(X);
    const Window Check = XCreateSimpleWindow(X, Root, -100, -100, 1, 1, 0, 0, 0);
    const Atom Property = XInternAtom(X, "_NET_SUPPORTING_WM_CHECK", False);
    // The root names the check window and the check window names itself. A client follows the
    // first to the second, which shows that the window named still exists.
    for (const Window On : {Root, Check})
        XChangeProperty(X, On, Property, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&Check), 1);
    XSync(X, False);
    return Check;
}

// Takes the id PoseAsWindowManager returned. The root's property stays behind and now names a
// window that is gone, as after a window manager that crashed.
void TXServerProbe::EndWindowManager(unsigned long Window) {
    XDestroyWindow(D(FDisplay), Window);
    XSync(D(FDisplay), False);
}

// A mapped window inside an unmapped parent is not viewable, so this is stricter than asking
// whether the window itself is mapped.
bool TXServerProbe::Viewable(unsigned long Window) {
    XWindowAttributes A{};
    return XGetWindowAttributes(D(FDisplay), Window, &A) && A.map_state == IsViewable;
}

void TXServerProbe::Unmap(unsigned long Window) {
    XUnmapWindow(D(FDisplay), Window);
    XSync(D(FDisplay), False);
}

void TXServerProbe::Map(unsigned long Window) {
    XMapWindow(D(FDisplay), Window);
    XSync(D(FDisplay), False);
}

// A limit the window has not flagged keeps the default from TSizeHints, whatever number its field
// holds.
TSizeHints TXServerProbe::SizeHints(unsigned long Window) {
    TSizeHints H;
    XSizeHints Hints{};
    long Supplied = 0;
    if (!XGetWMNormalHints(D(FDisplay), Window, &Hints, &Supplied)) return H;
    if (Hints.flags & PMinSize) {
        H.MinWidth = Hints.min_width;
        H.MinHeight = Hints.min_height;
    }
    if (Hints.flags & PMaxSize) {
        H.MaxWidth = Hints.max_width;
        H.MaxHeight = Hints.max_height;
    }
    return H;
}

TRect TXServerProbe::ScreenBounds(unsigned long Window) {
    XWindowAttributes A{};
    if (!XGetWindowAttributes(D(FDisplay), Window, &A)) return {};
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame, so the window's own corner is translated to root coordinates instead.
    int X = 0, Y = 0;
    ::Window Child = 0;
    XTranslateCoordinates(D(FDisplay), Window, DefaultRootWindow(D(FDisplay)), 0, 0, &X, &Y,
                          &Child);
    return Bounds(X, Y, A.width, A.height);
}

std::vector<std::string> TXServerProbe::NetWmState(unsigned long Window) {
    return Atoms(Window, "_NET_WM_STATE");
}

std::optional<std::string> TXServerProbe::Bytes(unsigned long Window, const std::string& Name) {
    Atom Got = 0;
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Data = nullptr;
    if (XGetWindowProperty(D(FDisplay), Window, XInternAtom(D(FDisplay), Name.c_str(), False), 0,
                           4096, False, AnyPropertyType, &Got, &Format, &Count, &After,
                           &Data) != Success)
        return std::nullopt;
    std::optional<std::string> Text;
    // Built with the count, so zero bytes inside the value survive, as in WM_CLASS, which holds
    // two terminated strings. The type is not checked, only that the items are bytes; at most 4096
    // units of 4 bytes, 16384 bytes, are read.
    if (Got != None && Format == 8) Text.emplace(reinterpret_cast<const char*>(Data), Count);
    if (Data != nullptr) XFree(Data);
    return Text;
}

std::optional<std::vector<long>> TXServerProbe::Cardinals(unsigned long Window,
                                                          const std::string& Name) {
    return Property32(D(FDisplay), Window, Name.c_str(), XA_CARDINAL);
}

// A request, not a force: the message goes to the client that created the window, which decides
// what to do. With an empty event mask the server delivers it to that client.
void TXServerProbe::AskToClose(unsigned long Window) {
    Display* X = D(FDisplay);
    XEvent M{};
    M.xclient.type = ClientMessage;
    M.xclient.window = Window;
    M.xclient.message_type = XInternAtom(X, "WM_PROTOCOLS", False);
    M.xclient.format = 32;
    M.xclient.data.l[0] = static_cast<long>(XInternAtom(X, "WM_DELETE_WINDOW", False));
    M.xclient.data.l[1] = CurrentTime;
    XSendEvent(X, Window, False, NoEventMask, &M);
    XSync(X, False);
}

void TXServerProbe::Ping(unsigned long Window, long Stamp) {
    Display* X = D(FDisplay);
    // The answer goes to the root window, for whoever listens there: the probe, as a window
    // manager would.
    XSelectInput(X, DefaultRootWindow(X), SubstructureNotifyMask);
    XEvent M{};
    M.xclient.type = ClientMessage;
    M.xclient.window = Window;
    M.xclient.message_type = XInternAtom(X, "WM_PROTOCOLS", False);
    M.xclient.format = 32;
    M.xclient.data.l[0] = static_cast<long>(XInternAtom(X, "_NET_WM_PING", False));
    // A client answers by sending the same message to the root window with its data unchanged, so
    // the stamp returns in this slot, where PingAnswered reads it.
    M.xclient.data.l[1] = Stamp;
    M.xclient.data.l[2] = static_cast<long>(Window);
    XSendEvent(X, Window, False, NoEventMask, &M);
    XSync(X, False);
}

// Does not wait for the client: the sync only fetches what the server has already passed on, so a
// caller may have to ask again. Each stamp found is kept, so answers can be asked about in any
// order; other client messages in the queue are dropped.
bool TXServerProbe::PingAnswered(long Stamp) {
    Display* X = D(FDisplay);
    XSync(X, False);
    const Atom Protocols = XInternAtom(X, "WM_PROTOCOLS", False);
    const Atom PingAtom = XInternAtom(X, "_NET_WM_PING", False);
    XEvent E;
    while (XCheckTypedEvent(X, ClientMessage, &E))
        if (E.xclient.message_type == Protocols && E.xclient.window == DefaultRootWindow(X) &&
            static_cast<Atom>(E.xclient.data.l[0]) == PingAtom)
            FPongs.push_back(E.xclient.data.l[1]);
    return std::find(FPongs.begin(), FPongs.end(), Stamp) != FPongs.end();
}

bool TXServerProbe::HasExtension(const std::string& Name) {
    int Opcode = 0, Event = 0, Error = 0;
    return XQueryExtension(D(FDisplay), Name.c_str(), &Opcode, &Event, &Error) == True;
}

unsigned long TXServerProbe::CursorSerial() {
    XFixesCursorImage* Image = XFixesGetCursorImage(D(FDisplay));
    if (Image == nullptr) return 0;
    const unsigned long Serial = Image->cursor_serial;
    XFree(Image);
    return Serial;
}

std::string TXServerProbe::CursorImage() {
    XFixesCursorImage* Image = XFixesGetCursorImage(D(FDisplay));
    if (Image == nullptr) return {};
    std::string Text = std::to_string(Image->width) + "x" + std::to_string(Image->height) + "@" +
                       std::to_string(Image->xhot) + "," + std::to_string(Image->yhot) + ":";
    // The pixels are stored as longs though each is a 32-bit value, so the mask keeps the upper
    // half out of the text. Two cursors give the same string only if size, hot spot and every
    // pixel agree.
    for (size_t I = 0; I < size_t(Image->width) * Image->height; ++I)
        Text += std::to_string(Image->pixels[I] & 0xffffffffu) + " ";
    XFree(Image);
    return Text;
}

// After the sync the grab is in force: requests of other connections wait, while this one's are
// still served.
void TXServerProbe::GrabServer() {
    XGrabServer(D(FDisplay));
    XSync(D(FDisplay), False);
}

void TXServerProbe::UngrabServer() {
    XUngrabServer(D(FDisplay));
    // The release would otherwise sit in Xlib's output buffer and the other clients would stay
    // held up.
    XSync(D(FDisplay), False);
}

// A missing property and an empty one both give an empty list.
std::vector<std::string> TXServerProbe::Atoms(unsigned long Window, const std::string& Name) {
    std::vector<std::string> Names;
    for (const long A :
         Property32(D(FDisplay), Window, Name.c_str(), XA_ATOM).value_or(std::vector<long>{})) {
        if (char* Name = XGetAtomName(D(FDisplay), static_cast<Atom>(A))) {
            Names.emplace_back(Name);
            XFree(Name);
        }
    }
    return Names;
}
