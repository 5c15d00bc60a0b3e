// A control that faults when touched after it is freed, with hooks run where handlers
// run inside a re-creation: as its old window is about to go and as each new one is set
// up.
#pragma once

#include "Controls.h"
#include "FreedGuard.h"

#include <functional>
#include <memory>

namespace recreatehooks {

template <class T>
class Hooked : public T, public freedguard::Guarded {
public:
    using T::T;
    std::function<void()> OnWindowGoing;
    std::function<void()> OnWindowMade;
    int WindowsMade = 0;

protected:
    void DestroyWnd() override {
        const std::weak_ptr<void> alive = this->Alive();
        Run(OnWindowGoing);
        if (!alive.expired()) T::DestroyWnd();
    }
    void InitializeWnd() override {
        T::InitializeWnd();
        ++WindowsMade;
        Run(OnWindowMade);
    }

private:
    // Runs a copy: the hook may free this control, and the hook with it.
    static void Run(std::function<void()> hook) {
        if (hook) hook();
    }
};

}  // namespace recreatehooks
