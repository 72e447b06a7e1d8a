// Process-wide services: an interface with the program's own implementation, which a scoped
// installer replaces for as long as it lives (a test's virtual clock, a race's fixtures).
//
//   platform::Clock& c = platform::Service<platform::Clock>::get();
//   {
//       platform::Install<platform::Clock> scoped(myClock);  // myClock until the scope ends
//   }
//
// Installers nest: each one puts back what it found. The implementation used when nothing is
// installed is the interface's fallback, declared next to the interface with
//   template <> Clock& Service<Clock>::fallback();
// and defined once, by the program's own implementation.
#pragma once

#include <atomic>

namespace platform {

template <class Interface>
class Install;

template <class Interface>
class Service {
public:
    static Interface& get() {
        Interface* installed = current_.load(std::memory_order_acquire);
        return installed ? *installed : fallback();
    }
    static Interface& fallback();

private:
    friend class Install<Interface>;
    static inline std::atomic<Interface*> current_{nullptr};
};

template <class Interface>
class Install {
public:
    explicit Install(Interface& replacement)
        : previous_(Service<Interface>::current_.exchange(&replacement, std::memory_order_acq_rel)) {}
    ~Install() { Service<Interface>::current_.store(previous_, std::memory_order_release); }

    Install(const Install&) = delete;
    Install& operator=(const Install&) = delete;

private:
    Interface* previous_;
};

}  // namespace platform
