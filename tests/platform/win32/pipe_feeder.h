// A writer that feeds a pipe (FIFO) the moment a reader waits on it, for the tests of readers that
// must never wait on one: a reader that opens the pipe as a file gets the text and shows it; one
// that leaves the pipe alone is never fed. A reader gone before the write fails it, without
// SIGPIPE.
#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace testpipe {

class PipeFeeder {
public:
    PipeFeeder(std::string path, std::string text) : path_(std::move(path)), text_(std::move(text)) {
        thread_ = std::thread([this] { Feed(); });
    }
    ~PipeFeeder() {
        over_ = true;
        thread_.join();
    }
    PipeFeeder(const PipeFeeder&) = delete;
    PipeFeeder& operator=(const PipeFeeder&) = delete;

private:
    // A writer can open the pipe only while a reader has it open.
    void Feed() {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        while (!over_) {
            const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                (void)!write(fd, text_.data(), text_.size());
                close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string path_;
    std::string text_;
    std::atomic<bool> over_{false};
    std::thread thread_;
};

}  // namespace testpipe
