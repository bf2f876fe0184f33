#pragma once
// Named pipes as files that must not be waited on: opening one for reading waits for a writer.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace NamedPipe {

// Runs Action and says whether it returned on its own. While it runs past a generous while, a
// watchdog opens Pipe for writing; that succeeds only while a reader holds the pipe open, and it
// releases a reader blocked in its open, so that a faulty Action ends (false) instead of hanging.
inline bool ReturnsWithoutAWriter(const std::string& Pipe, const std::function<void()>& Action) {
    std::mutex Lock;
    std::condition_variable Finished;
    bool Done = false, Released = false;
    std::thread Watchdog([&] {
        std::unique_lock<std::mutex> Guard(Lock);
        while (!Finished.wait_for(Guard, std::chrono::seconds(5), [&] { return Done; })) {
            const int Fd = ::open(Pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (Fd >= 0) {
                Released = true;
                ::close(Fd);
            }
        }
    });
    Action();
    {
        std::lock_guard<std::mutex> Guard(Lock);
        Done = true;
    }
    Finished.notify_one();
    Watchdog.join();
    return !Released;
}

} // namespace NamedPipe
