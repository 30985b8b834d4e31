// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>

namespace platform {

// The engine reaches each platform service through Service<Interface>::current():
// this machine's implementation unless a caller (a test, the command line's --root)
// has installed another one for a while. Interface::machine() supplies the default.
template <class Interface>
class Service {
public:
    static Interface& current()
    {
        Interface* installed = installed_.load(std::memory_order_acquire);
        return installed ? *installed : Interface::machine();
    }

    // Installs a replacement for the lifetime of this object and puts the
    // previous one back afterwards. Install before starting work that uses the
    // service; the replacement must outlive that work.
    class Scoped {
    public:
        explicit Scoped(Interface& replacement)
            : previous_(installed_.exchange(&replacement, std::memory_order_acq_rel))
        {
        }
        ~Scoped() { installed_.store(previous_, std::memory_order_release); }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        Interface* previous_;
    };

private:
    static inline std::atomic<Interface*> installed_{nullptr};
};

} // namespace platform
