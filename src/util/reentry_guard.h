// A guard against running a routine again while it runs: a message box shown
// by a check moves the focus, and leaving a box would start the same check.
#pragma once

class ReentryGuard {
  public:
    // Active when the routine is not running yet and is allowed to run now.
    explicit ReentryGuard(bool& running, bool allowed = true)
        : running_(running), active_(allowed && !running) {
        if (active_) {
            running_ = true;
        }
    }
    ~ReentryGuard() {
        if (active_) {
            running_ = false;
        }
    }
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;
    bool Active() const { return active_; }

  private:
    bool& running_;
    bool active_;
};
