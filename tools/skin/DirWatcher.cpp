/*
 * Turns a burst of inotify events on one directory into a single answer: WaitChange waits for the
 * first event, then alternates Drain and Wait until things fall quiet.
 */
#include "skin/DirWatcher.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "core/Exception.h"
#include "core/SysUtils.h"

TDirWatcher::TDirWatcher(const std::string& Dir) {
    FFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (FFd < 0) throw EInOutError(std::string("Cannot watch files: ") + std::strerror(errno));
    const uint32_t Mask = IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                          IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
    if (::inotify_add_watch(FFd, NativePath(Dir).c_str(), Mask | IN_ONLYDIR) < 0) {
        // Saved first because close may overwrite errno; the descriptor is closed here since a
        // throwing constructor runs no destructor.
        const int Error = errno;
        ::close(FFd);
        throw EInOutError("Cannot watch \"" + Dir + "\": " + std::strerror(Error));
    }
}

TDirWatcher::~TDirWatcher() { ::close(FFd); }

bool TDirWatcher::Wait(int TimeoutMs) {
    pollfd P{FFd, POLLIN, 0};
    int N;
    // A signal restarts the wait with the full TimeoutMs.
    do N = ::poll(&P, 1, TimeoutMs);
    while (N < 0 && errno == EINTR);
    return N > 0;
}

void TDirWatcher::Drain() {
    alignas(inotify_event) char Buf[4096];
    // The descriptor is non-blocking, so read fails once the queue is empty and ends the loop.
    while (::read(FFd, Buf, sizeof Buf) > 0) {
    }
}

bool TDirWatcher::WaitChange(int TimeoutMs) {
    if (!Wait(TimeoutMs)) return false;
    const auto Start = std::chrono::steady_clock::now();
    do {
        Drain();
        // Without this cap, events every 20 ms would keep Wait(SettleMs) true and hold the caller
        // indefinitely.
        if (std::chrono::steady_clock::now() - Start > std::chrono::milliseconds(MaxSettleMs))
            break;
    } while (Wait(SettleMs));
    return true;
}
