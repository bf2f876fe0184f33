#pragma once
// `korvel-skin preview`: a live window showing a skin, reloaded when a file of the skin changes,
// with check's findings printed whenever they change.
#include <csignal>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "skin/SkinCheck.h"
#include "skin/SkinRender.h"

class TSkinPreview {
public:
    // A form at the skin's stable size, at the program's display scale (DisplayScale), hosting
    // the skin, on the installed window system; not shown yet. Closing it terminates the
    // application. Prints the findings.
    TSkinPreview(const std::string& Dir, const TSkinHost& Host, std::ostream& Out);
    ~TSkinPreview();

    // Reloads the pieces and the settings file and repaints; prints the findings again when
    // they differ from the last ones printed, else a line saying they did not change.
    void Reload();

    TForm* Form() const { return FForm.get(); }
    TKorvel* Component() const { return FComponent; }

private:
    void Report();
    std::string FDir;
    TColor FKey;
    std::ostream& FOut;
    std::unique_ptr<TForm> FForm;
    TKorvel* FComponent = nullptr;
    std::vector<TSkinProblem> FLast;
};

// How long the preview waits for a file change between two rounds of window events.
constexpr int PreviewPollMs = 30;

// Shows the preview on the display until its window is closed or Stop becomes non-zero. Returns
// the exit code: 1 when there is no display or the directory cannot be watched.
int RunPreview(const std::string& Dir, const TSkinHost& Host, std::ostream& Out, std::ostream& Err,
               const volatile std::sig_atomic_t& Stop);
