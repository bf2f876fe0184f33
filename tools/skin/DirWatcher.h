#pragma once
// Changes of the files in one directory, through inotify.
#include <string>

class TDirWatcher {
public:
    // Raises EInOutError when the directory cannot be watched.
    explicit TDirWatcher(const std::string& Dir);
    ~TDirWatcher();
    TDirWatcher(const TDirWatcher&) = delete;
    TDirWatcher& operator=(const TDirWatcher&) = delete;

    // Waits up to TimeoutMs for a file of the directory to be written, created, deleted, renamed
    // or to change its permissions; true when one was. The events that follow within SettleMs of
    // each other are taken with it, so that one save by an editor counts once.
    bool WaitChange(int TimeoutMs);

    static constexpr int SettleMs = 50;
    static constexpr int MaxSettleMs = 500;

private:
    bool Wait(int TimeoutMs); // whether events are ready
    void Drain();             // reads the events that are ready
    int FFd = -1;
};
