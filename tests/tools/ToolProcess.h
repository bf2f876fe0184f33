#pragma once
// Runs korvel-skin as a child process: to completion with its output captured, or in the
// background with its standard output read line by line as it comes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace ToolProcess {

struct TResult {
    int Status = -1; // the exit code; -1 when the process did not exit normally
    std::string Out, Err;
};

class TChild {
public:
    // Starts the program with Args; Env entries ("NAME=value", or "NAME=" to remove NAME) change
    // the environment it inherits.
    TChild(const std::vector<std::string>& Args, const std::vector<std::string>& Env = {}) {
        int OutPipe[2], ErrPipe[2];
        if (::pipe2(OutPipe, O_CLOEXEC) != 0 || ::pipe2(ErrPipe, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_adddup2(&Actions, OutPipe[1], 1);
        posix_spawn_file_actions_adddup2(&Actions, ErrPipe[1], 2);
        posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
        std::vector<std::string> Environment;
        for (char** E = environ; *E != nullptr; ++E) {
            const std::string Entry = *E;
            bool Replaced = false;
            for (const std::string& Change : Env)
                Replaced = Replaced || Entry.compare(0, Change.find('=') + 1, Change, 0,
                                                     Change.find('=') + 1) == 0;
            if (!Replaced) Environment.push_back(Entry);
        }
        for (const std::string& Change : Env)
            if (Change.back() != '=') Environment.push_back(Change);
        std::vector<char*> Argv, Envp;
        for (const std::string& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
        Argv.push_back(nullptr);
        for (const std::string& E : Environment) Envp.push_back(const_cast<char*>(E.c_str()));
        Envp.push_back(nullptr);
        if (::posix_spawn(&FPid, Argv[0], &Actions, nullptr, Argv.data(), Envp.data()) != 0)
            FPid = -1;
        posix_spawn_file_actions_destroy(&Actions);
        ::close(OutPipe[1]);
        ::close(ErrPipe[1]);
        FOut = OutPipe[0];
        FErr = ErrPipe[0];
    }
    ~TChild() {
        if (FPid > 0 && !FReaped) {
            ::kill(FPid, SIGKILL);
            Wait();
        }
        if (FOut >= 0) ::close(FOut);
        if (FErr >= 0) ::close(FErr);
    }
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    bool Started() const { return FPid > 0; }
    pid_t Pid() const { return FPid; }
    const std::string& Out() const { return FOutText; }
    const std::string& Err() const { return FErrText; }

    // Reads standard output until it holds Text after From (or ends); true when it does.
    bool WaitForOutput(const std::string& Text, size_t From, int TimeoutMs) {
        const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
        while (FOutText.find(Text, From) == std::string::npos) {
            const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  End - std::chrono::steady_clock::now())
                                  .count();
            if (Left <= 0 || !Pump(static_cast<int>(Left))) return false;
        }
        return true;
    }

    // Reads both outputs to their end and waits for the exit.
    TResult Finish() {
        while (Pump(-1)) {
        }
        TResult R;
        R.Status = Wait();
        R.Out = FOutText;
        R.Err = FErrText;
        return R;
    }

    int Wait() {
        int Status = 0;
        if (!FReaped && FPid > 0) {
            while (::waitpid(FPid, &Status, 0) < 0 && errno == EINTR) {
            }
            FReaped = true;
            FStatus = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
        }
        return FStatus;
    }

private:
    // Reads what either output has within TimeoutMs; false once both have ended.
    bool Pump(int TimeoutMs) {
        pollfd P[2] = {{FOut, POLLIN, 0}, {FErr, POLLIN, 0}};
        if (FOut < 0 && FErr < 0) return false;
        const int N = ::poll(P, 2, TimeoutMs);
        if (N <= 0) return N == 0 || errno == EINTR;
        int* Fds[2] = {&FOut, &FErr};
        std::string* Texts[2] = {&FOutText, &FErrText};
        for (int I = 0; I < 2; ++I) {
            if (*Fds[I] < 0 || (P[I].revents & (POLLIN | POLLHUP)) == 0) continue;
            char Buf[4096];
            const ssize_t Got = ::read(*Fds[I], Buf, sizeof Buf);
            if (Got > 0) {
                Texts[I]->append(Buf, static_cast<size_t>(Got));
            } else {
                ::close(*Fds[I]);
                *Fds[I] = -1;
            }
        }
        return true;
    }

    pid_t FPid = -1;
    int FOut = -1, FErr = -1;
    bool FReaped = false;
    int FStatus = -1;
    std::string FOutText, FErrText;
};

inline TResult Run(const std::vector<std::string>& Args, const std::vector<std::string>& Env = {}) {
    TChild Child(Args, Env);
    return Child.Finish();
}

} // namespace ToolProcess
