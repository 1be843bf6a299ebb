#pragma once
// A clock whose day is pinned while its ticks run, so that dated requests
// and entries are repeatable and progress windows still animate.
#include <chrono>
#include <cstdint>

#include "platform/clock.h"

namespace tallowmere::test {

class PinnedDayClock final : public platform::Clock {
  public:
    explicit PinnedDayClock(platform::LocalTime now) : now_(now) {}
    platform::LocalTime LocalNow() const override { return now_; }
    std::uint32_t TickCount() const override {
        return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    }

  private:
    platform::LocalTime now_;
};

}  // namespace tallowmere::test
