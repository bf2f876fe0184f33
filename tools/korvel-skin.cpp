// korvel-skin: checks, draws and previews file skins for the Korvel component.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "skin/SkinCheck.h"
#include "skin/SkinPreview.h"
#include "skin/SkinRender.h"
#include "ui/Scale.h"

namespace {

// The help texts promise these values. For check, 1 also means that the run worked and found
// problems.
constexpr int ExitOk = 0, ExitFailed = 1, ExitUsage = 2;

const char* const MainHelp =
    R"(korvel-skin: checks, draws and previews file skins for the Korvel component.

usage: korvel-skin check DIR [--json] [--key COLOR]
       korvel-skin render DIR -o FILE.png [--size WxH] [--scale N] [--caption TEXT]
                          [--icon FILE.ico] [--hot BUTTON | --pressed BUTTON] [--maximized]
                          [--key COLOR]
       korvel-skin preview DIR [--key COLOR]
       korvel-skin COMMAND --help

DIR is a skin directory: the twelve pieces LeftTop.bmp ... Close.bmp and skin.ini,
and pieces drawn for a higher display scale N, Name@Nx.bmp (LeftTop@2x.bmp).
COLOR is the colour the skin images leave out, #RRGGBB or a name such as clLime;
the default is the demo program's, #00FF00.
Exit status: 0 on success (check: the skin is clean), 1 on failure (check: problems
found), 2 on a usage error.
)";

// After a usage error main prints a help text only up to its first blank line, so the usage line
// has to stay on top with a blank line after it.
const char* const CheckHelp =
    R"(usage: korvel-skin check DIR [--json] [--key COLOR]

Loads every piece and the settings file of the skin in DIR with the component's own
loaders and reports each problem with its file, and its line in skin.ini:
a skin folder that cannot be read, missing or unreadable pieces and files that
are no valid BMP (with the decoder's message), 32-bit pieces shaped by an alpha
channel the component does not draw, pixels near but not equal to the key colour
(anti-aliased edges), button strips that are not a whole number of frames (3, or
6 for Maximize), whose frames differ from the other buttons' by a whole factor or
lack the key colour, corners and edges that do not line up, unknown or misspelt
keys and sections, values that are no number or out of range (told once, with
what follows from them), buttons, caption or icon outside the title bar, and
pieces for a scale N (Name@Nx.bmp, N from 2 to 4) that are not exactly N times
their 1x piece, or have none.
Findings are sorted by file and line.

  --json       print a JSON document instead of lines
  --key COLOR  the key colour of the host program (default #00FF00)

Exit status: 0 when the skin is clean, 1 when problems were found, 2 on a usage error.
)";

// Option names and defaults are spelled out by hand here; a change to the lists or defaults in
// Render has to be repeated in this text.
const char* const RenderHelp =
    R"(usage: korvel-skin render DIR -o FILE.png [options]

Draws the whole window skinned with DIR off screen, as the component paints it in
the demo program, and writes it as a PNG file. Pixels that the window's shape cuts
out (the form's key colour, pure red) have alpha 0. When the skin has problems,
check's findings are printed on stderr.

  -o FILE.png        the file to write (required)
  --size WxH         the window's client size in skin pixels (default: STABLEWIDTH x
                     STABLEHEIGHT)
  --scale N          the display scale, 1 to 4 (default 1): the window is drawn N times
                     larger, from the Name@Nx.bmp pieces where the skin has them and
                     the 1x pieces enlarged N times where it has not
  --caption TEXT     the caption text (default: the directory's name)
  --icon FILE.ico    an icon to draw at ICONLEFT, ICONTOP (default: none)
  --hot BUTTON       the pointer rests on BUTTON: minimize, maximize or close
  --pressed BUTTON   BUTTON is held down
  --maximized        the window is maximized (the maximize button shows restore)
  --key COLOR        the key colour of the skin images (default #00FF00)

Exit status: 0 when the file was written, 1 on failure, 2 on a usage error.
)";

const char* const PreviewHelp =
    R"(usage: korvel-skin preview DIR [--key COLOR]

Opens a window skinned with DIR on the display, at the display's scale (KORVEL_SCALE,
the X resource Xft.dpi or GDK_SCALE), and reloads the skin whenever a file
in DIR is written, created, deleted or renamed, printing check's findings each time
they change. Close the window (or press Ctrl+C) to stop.

  --key COLOR  the key colour of the skin images (default #00FF00)

Exit status: 0 when the window was closed, 1 on failure (no display, DIR cannot be
watched), 2 on a usage error.
)";

// Not derived from std::exception, so main's handlers for failures pass it by and it ends with
// status 2. Help points at one of the constant texts above, which outlive the throw.
struct TUsageError {
    std::string Message;
    const char* Help;
};

// The arguments after the command: DIR, and options with or without a value.
struct TArgs {
    std::string Dir;
    // Keyed by the option as typed, dashes included, such as "--key".
    std::map<std::string, std::string> Values;
    // Only presence matters: an option that was not given has no entry, and callers test with
    // count.
    std::map<std::string, bool> Flags;
    bool Help = false;
};

// One pass from left to right, with options and DIR in any order. The arguments "skin/", "--key",
// "#FF00FF" give Dir "skin" and Values["--key"] = "#FF00FF". WithValue and Flags are the command's
// own lists, so an option of another command is reported as unknown.
TArgs ParseArgs(const std::vector<std::string>& Args, const std::vector<std::string>& WithValue,
                const std::vector<std::string>& Flags, const char* Help) {
    TArgs A;
    auto Known = [](const std::vector<std::string>& List, const std::string& S) {
        return std::find(List.begin(), List.end(), S) != List.end();
    };
    for (size_t I = 0; I < Args.size(); ++I) {
        const std::string& S = Args[I];
        // Only noted here, so a mistake elsewhere on the line is still reported instead of the
        // help.
        if (S == "--help" || S == "-h") {
            A.Help = true;
        } else if (Known(WithValue, S)) {
            if (I + 1 >= Args.size()) throw TUsageError{S + " needs a value", Help};
            if (A.Values.count(S) != 0) throw TUsageError{S + " is given twice", Help};
            // The next argument is taken as it stands, even if it looks like an option: "--caption
            // --hot" sets the caption to "--hot".
            A.Values[S] = Args[++I];
        } else if (Known(Flags, S)) {
            // Repeating a flag is harmless, unlike repeating an option with a value, where one of
            // the two would be lost.
            A.Flags[S] = true;
        } else if (!S.empty() && S[0] == '-' && S != "-") {
            throw TUsageError{"unknown option " + S, Help};
        } else if (A.Dir.empty()) {
            // A lone "-" gets here as a directory name. An empty argument leaves Dir empty and so
            // counts as not given.
            A.Dir = S;
        } else {
            throw TUsageError{"unexpected argument " + S, Help};
        }
    }
    // Help needs no directory, so this comes before the check for one. Callers must test Help
    // first, because Dir may be empty.
    if (A.Help) return A;
    if (A.Dir.empty()) throw TUsageError{"no skin directory given", Help};
    // "skin/" names the same directory as "skin"; messages read better without the slash.
    while (A.Dir.size() > 1 && A.Dir.back() == '/') A.Dir.pop_back();
    return A;
}

// A skin folder that cannot be read is no usage error: check reports it as its finding, and
// render and preview, which have nothing to show, fail with its message.
void RequireFolder(const std::string& Dir) {
    // Deliberately no TUsageError: the command line was well formed, so the status is 1 and no
    // usage lines are printed.
    if (const auto Problem = SkinFolderProblem(Dir))
        throw EInOutError(Dir + ": " + Problem->Message);
}

// Key starts as the default, and ParseColor is called only when the option was given. Help selects
// which command's usage is shown with the error.
TColor KeyOption(const TArgs& A, const char* Help) {
    TColor Key = DefaultSkinKey;
    if (const auto It = A.Values.find("--key");
        It != A.Values.end() && !ParseColor(It->second, Key))
        throw TUsageError{
            "--key " + It->second + " is not a colour (#RRGGBB or a name such as clLime)", Help};
    return Key;
}

int Check(const std::vector<std::string>& Args) {
    const TArgs A = ParseArgs(Args, {"--key"}, {"--json"}, CheckHelp);
    if (A.Help) {
        std::cout << CheckHelp;
        return ExitOk;
    }
    // A bad --key is thrown while the arguments are evaluated, before CheckSkin starts. An
    // unreadable folder is not stopped here, in contrast to Render and Preview.
    const std::vector<TSkinProblem> Problems = CheckSkin(A.Dir, KeyOption(A, CheckHelp));
    // Runs for an empty list as well, so --json prints its document whether or not there are
    // findings.
    std::cout << (A.Flags.count("--json") != 0 ? ProblemsToJson(A.Dir, Problems)
                                               : FormatProblems(A.Dir, Problems));
    return Problems.empty() ? ExitOk : ExitFailed;
}

// Option serves only the message, so that the error names --hot or --pressed as the user typed it.
TSkinButton ParseButton(const std::string& Option, const std::string& Name) {
    const std::pair<const char*, TSkinButton> Names[] = {{"minimize", TSkinButton::Minimize},
                                                         {"maximize", TSkinButton::Maximize},
                                                         {"close", TSkinButton::Close}};
    for (const auto& [N, B] : Names)
        if (SameText(Name, N)) return B;
    throw TUsageError{Option + " " + Name + ": the button is minimize, maximize or close",
                      RenderHelp};
}

// Checks the options, draws, and reports the skin's problems last. Findings go to stderr and leave
// the status at 0, since the picture was written.
int Render(const std::vector<std::string>& Args) {
    const TArgs A = ParseArgs(
        Args, {"-o", "--size", "--scale", "--caption", "--icon", "--hot", "--pressed", "--key"},
        {"--maximized"}, RenderHelp);
    if (A.Help) {
        std::cout << RenderHelp;
        return ExitOk;
    }
    // Keeps "not given" apart from "given but empty", which matters for the caption below.
    auto Value = [&A](const char* Name) -> std::optional<std::string> {
        const auto It = A.Values.find(Name);
        return It == A.Values.end() ? std::nullopt : std::optional<std::string>(It->second);
    };
    const std::optional<std::string> Output = Value("-o");
    if (!Output) throw TUsageError{"no output file given (-o FILE.png)", RenderHelp};
    TRenderOptions O;
    if (const auto Size = Value("--size")) {
        // Splits at the first "x": "800x600" becomes "800" and "600". Without an "x" both halves
        // stay unset and the test below refuses the text.
        const size_t X = Size->find('x');
        const auto W = X == std::string::npos ? std::nullopt : TryStrToInt(Size->substr(0, X));
        const auto H = X == std::string::npos ? std::nullopt : TryStrToInt(Size->substr(X + 1));
        // W and H are tested before they are dereferenced. The character check covers the whole
        // text, so a sign or a space is refused whatever TryStrToInt makes of it.
        if (!W || !H || *W < 1 || *H < 1 ||
            Size->find_first_not_of("0123456789x") != std::string::npos)
            throw TUsageError{"--size " + *Size + " is not WIDTHxHEIGHT in pixels, such as 800x600",
                              RenderHelp};
        // Without --size both fields keep the defaults of TRenderOptions.
        O.Width = *W;
        O.Height = *H;
    }
    if (const auto Scale = Value("--scale")) {
        const auto N = TryStrToInt(*Scale);
        // The same two-step test as for --size: "0", "+2" and "2.5" are all refused.
        if (!N || *N < 1 || *N > MaxDisplayScale ||
            Scale->find_first_not_of("0123456789") != std::string::npos)
            throw TUsageError{"--scale " + *Scale + " is not a whole number from 1 to " +
                                  std::to_string(MaxDisplayScale),
                              RenderHelp};
        O.Scale = *N;
    }
    // Mistakes in the options above are reported even when the folder is unreadable; those below
    // come to light only once it can be read.
    RequireFolder(A.Dir);
    const auto Hot = Value("--hot"), Pressed = Value("--pressed");
    // Both options fill the one Button field, so together the second would silently replace the
    // first. Pressed then tells the two states apart.
    if (Hot && Pressed) throw TUsageError{"give --hot or --pressed, not both", RenderHelp};
    if (Hot) O.Button = ParseButton("--hot", *Hot);
    if (Pressed) O.Button = ParseButton("--pressed", *Pressed);
    O.Pressed = Pressed.has_value();
    O.Maximized = A.Flags.count("--maximized") != 0;
    O.Host.Key = KeyOption(A, RenderHelp);
    // The default caption is the last part of the path: "skins/blue" gives "blue". A bare "/" is
    // kept whole, as nothing would follow the slash. An explicitly empty --caption wins over this
    // default.
    const size_t Slash = A.Dir.find_last_of('/');
    O.Host.Caption =
        Value("--caption")
            .value_or(Slash == std::string::npos || A.Dir.size() == 1 ? A.Dir
                                                                      : A.Dir.substr(Slash + 1));
    O.Host.IconFile = Value("--icon").value_or("");
    // The picture is complete before WritePng is called, so a failure while drawing leaves the
    // output file untouched.
    WritePng(*Output, RenderSkin(A.Dir, O));
    // The file shows the skin as it is; what is wrong with it is told beside.
    const std::vector<TSkinProblem> Problems = CheckSkin(A.Dir, O.Host.Key);
    // The same key as for drawing, so the findings fit the picture.
    if (!Problems.empty()) std::cerr << FormatProblems(A.Dir, Problems);
    return ExitOk;
}

// Set by the signal handlers and handed to RunPreview. A handler may portably write little more
// than an object of this type, and a lambda without captures can reach it only at namespace scope.
volatile std::sig_atomic_t StopPreview = 0;

int Preview(const std::vector<std::string>& Args) {
    const TArgs A = ParseArgs(Args, {"--key"}, {}, PreviewHelp);
    if (A.Help) {
        std::cout << PreviewHelp;
        return ExitOk;
    }
    TSkinHost Host;
    Host.Key = KeyOption(A, PreviewHelp);
    // Done before a window is opened or a handler installed, so a wrong path fails at once.
    RequireFolder(A.Dir);
    const size_t Slash = A.Dir.find_last_of('/');
    Host.Caption = Slash == std::string::npos ? A.Dir : A.Dir.substr(Slash + 1);
    // Both signals only set the flag, which leaves the ending to RunPreview instead of killing the
    // process midway. Until this line Ctrl+C has its default effect.
    std::signal(SIGINT, [](int) { StopPreview = 1; });
    std::signal(SIGTERM, [](int) { StopPreview = 1; });
    // The result becomes the exit status of the program.
    return RunPreview(A.Dir, Host, std::cout, std::cerr, StopPreview);
}

} // namespace

// Picks the command and turns each way of ending into an exit status. The commands throw rather
// than print their errors, so the wording and the status are settled in the handlers below.
int main(int argc, char** argv) {
    SetCommandLine(argc, argv);
    const std::vector<std::string> All(argv + 1, argv + argc);
    // Calling without a command is an error, so the help goes to stderr with status 2; asked for,
    // it goes to stdout with status 0.
    if (All.empty()) {
        std::cerr << MainHelp;
        return ExitUsage;
    }
    const std::string Command = All[0];
    const std::vector<std::string> Args(All.begin() + 1, All.end());
    try {
        if (Command == "--help" || Command == "-h" || Command == "help") {
            std::cout << MainHelp;
            return ExitOk;
        }
        if (Command == "check") return Check(Args);
        if (Command == "render") return Render(Args);
        if (Command == "preview") return Preview(Args);
        // Thrown inside the try block, so it takes the same path as a usage error from a command.
        throw TUsageError{"unknown command " + Command, MainHelp};
    } catch (const TUsageError& E) {
        // The usage lines: the help up to its first blank line.
        const std::string Help = E.Help;
        // The + 1 keeps the newline that ends the last line shown. In a text without a blank line,
        // find returns npos, the sum wraps to 0 and nothing of the help is printed.
        std::cerr << "korvel-skin: " << E.Message << "\n\n"
                  << Help.substr(0, Help.find("\n\n") + 1)
                  << "Try 'korvel-skin --help' or 'korvel-skin COMMAND --help'.\n";
        return ExitUsage;
    } catch (const Exception& E) {
        std::cerr << "korvel-skin: " << E.Message() << "\n";
        return ExitFailed;
    } catch (const std::exception& E) {
        // Catches what the standard library throws, so that such an error also ends with a message
        // and status 1.
        std::cerr << "korvel-skin: " << E.what() << "\n";
        return ExitFailed;
    }
}
