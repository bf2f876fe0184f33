/*
 * Keeps a skin on screen and shows it again after its files change. RunPreview installs the SDL
 * window system first, since the form is made on it, then alternates between window events and a
 * short wait on the directory watcher. A change leads to Reload, which refreshes the hosted
 * component in place and hands over to Report; FLast carries the printed findings between rounds
 * so that Report can recognise a repeat.
 */
#include "skin/SkinPreview.h"

#include "component/Korvel.h"
#include "core/Exception.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/Scale.h"
#include "skin/DirWatcher.h"
#include "window/WindowSystem.h"

namespace {
// Order counts, and the four-iterator std::equal makes lists of different lengths unequal instead
// of reading past the shorter one.
bool SameProblems(const std::vector<TSkinProblem>& A, const std::vector<TSkinProblem>& B) {
    return std::equal(A.begin(), A.end(), B.begin(), B.end(), [](const auto& X, const auto& Y) {
        return X.File == Y.File && X.Line == Y.Line && X.Code == Y.Code && X.Message == Y.Message;
    });
}
} // namespace

TSkinPreview::TSkinPreview(const std::string& Dir, const TSkinHost& Host, std::ostream& Out)
    : FDir(Dir), FKey(Host.Key), FOut(Out), FForm(std::make_unique<TForm>(nullptr)) {
    int W, H;
    SkinStableSize(Dir, W, H);
    FForm->SetCaption("korvel-skin preview: " + Dir);
    FForm->SetPosition(poScreenCenter);
    // A form made in code works in device pixels: the stable size at the display's scale.
    FForm->SetClientWidth(Scaled(W));
    FForm->SetClientHeight(Scaled(H));
    // caNone leaves the form alive for FForm to free; Terminate is what ends the loop in
    // RunPreview.
    FForm->OnClose = [](TObject*, TCloseAction& Action) {
        Action = caNone;
        Application->Terminate();
    };
    FComponent = HostSkin(FForm.get(), Dir, Host);
    FLast = CheckSkin(FDir, FKey);
    FOut << FormatProblems(FDir, FLast) << std::flush;
}

// Defined here, where TForm is a complete type, as unique_ptr needs in order to delete it.
TSkinPreview::~TSkinPreview() = default;

void TSkinPreview::Reload() {
    try {
        FComponent->SetBitmapDir(FDir);
        FComponent->LoadPositionFromIni();
        FComponent->Invalidate();
    } catch (const Exception& E) {
        // A failed load is reported and the preview goes on, so the next file change gets another
        // try.
        FOut << FDir << ": the skin cannot be shown: " << E.Message() << "\n";
    }
    Report();
}

void TSkinPreview::Report() {
    std::vector<TSkinProblem> Now = CheckSkin(FDir, FKey);
    if (SameProblems(Now, FLast)) {
        FOut << FDir << ": reloaded, "
             << (Now.empty() ? std::string("still clean")
                             : "the same " + std::to_string(Now.size()) +
                                   (Now.size() == 1 ? " problem" : " problems"))
             << "\n"
             << std::flush;
        return;
    }
    FLast = std::move(Now);
    FOut << FDir << ": reloaded\n" << FormatProblems(FDir, FLast) << std::flush;
}

int RunPreview(const std::string& Dir, const TSkinHost& Host, std::ostream& Out, std::ostream& Err,
               const volatile std::sig_atomic_t& Stop) {
    std::string Why;
    std::unique_ptr<IWindowSystem> System = CreateSdlWindowSystem(&Why);
    if (!System) {
        Err << "korvel-skin: preview needs a display: " << Why << "\n";
        return 1;
    }
    SetWindowSystem(std::move(System));
    try {
        TDirWatcher Watcher(Dir);
        TSkinPreview Preview(Dir, Host, Out);
        Preview.Form()->Show();
        while (!Application->Terminated() && Stop == 0) {
            Application->ProcessMessages();
            // The wait also paces the loop: with no change, events and Stop are looked at again
            // after about 30 ms.
            if (Watcher.WaitChange(PreviewPollMs)) Preview.Reload();
        }
    } catch (const Exception& E) {
        Err << "korvel-skin: " << E.Message() << "\n";
        return 1;
    }
    return 0;
}
