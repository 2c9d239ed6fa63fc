// A user driver made of steps for the dialog tests: one step per idle turn of a modal loop, each
// given the window that waits. It installs itself while it lives; once the steps are used up it
// does what its idle action says (nothing by default), so a loop still waiting then fails
// instead of hanging.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "win32/ui_driver.h"

namespace win32test {

class StepDriver : public Win32UserDriver {
public:
    using Step = std::function<void(HWND active)>;
    explicit StepDriver(std::vector<Step> steps = {}) : steps_(std::move(steps)) {
        previous_ = Win32SetUserDriver(this);
    }
    ~StepDriver() override { Win32SetUserDriver(previous_); }
    StepDriver(const StepDriver&) = delete;
    StepDriver& operator=(const StepDriver&) = delete;

    void Add(Step step) { steps_.push_back(std::move(step)); }
    // What a person does once the steps are used up (false: nothing).
    void SetIdle(std::function<bool(HWND)> idle) { idle_ = std::move(idle); }
    bool Act(HWND window) override {
        if (next_ >= steps_.size()) return idle_ ? idle_(window) : false;
        steps_[next_++](window);
        return true;
    }
    size_t StepsRun() const { return next_; }

private:
    std::vector<Step> steps_;
    std::function<bool(HWND)> idle_;
    size_t next_ = 0;
    Win32UserDriver* previous_ = nullptr;
};

}  // namespace win32test
