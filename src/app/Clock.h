#pragma once

namespace zintra {

// The millisecond clock the frame loop paces itself by. The real one is monotonic; tests and
// the driver mode use a virtual one that only moves when told.
class Clock {
public:
    virtual ~Clock() = default;
    virtual long long NowMs() = 0;
    virtual void SleepMs(int ms) = 0;
};

class SteadyClock : public Clock {
public:
    long long NowMs() override;
    void SleepMs(int ms) override;
};

// A clock that stands still until it is advanced; sleeping advances it.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(long long startMs = 0) : nowMs_(startMs) {}
    long long NowMs() override { return nowMs_; }
    void SleepMs(int ms) override {
        if (ms > 0) {
            nowMs_ += ms;
        }
    }
    void Advance(long long ms) { nowMs_ += ms; }

private:
    long long nowMs_;
};

} // namespace zintra
