/*
 * Supplies the frame loop with steady milliseconds, meaningful only as differences, and returns at
 * once from sleeps of zero or less.
 */
#include "app/Clock.h"

#include <chrono>
#include <thread>

namespace zintra {

long long SteadyClock::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::SleepMs(int ms) {
    if (ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

} // namespace zintra
