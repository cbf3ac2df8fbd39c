#pragma once

#include <cstdint>
#include <string>

namespace zintra {

// The music interface: tracks by id, each in a named context with its own volume, with levels
// that fade by a step per update tick. This base class is the silent one: it loads nothing and
// plays nothing. The application owns the interface; the asset registry loads tracks, scripts
// play them, and the update calls Tick once per tick.
class TrackInterface {
public:
    virtual ~TrackInterface() = default;

    virtual bool Load(int trackId, const std::string& fileName, const std::string& context) { return false; }
    // position: -1 continues where the track was, 0 starts over, a positive value starts at that
    // byte of the decoded stream (for tracker modules: that order).
    virtual void Play(int trackId, int64_t position, bool loop) {}
    virtual void Stop(int trackId) {}
    virtual void Pause(int trackId) {}
    virtual void Resume(int trackId) {}
    virtual void StopAll() {}
    virtual void Unload(int trackId) {}
    virtual void UnloadAll() {}
    virtual void PauseAll() {}
    virtual void ResumeAll() {}
    virtual void PauseContext(const std::string& context) {}
    virtual void ResumeContext(const std::string& context) {}
    virtual std::string ContextOf(int trackId) const { return ""; }
    // Like Play, but the level rises by `fadeStep` per tick from where it is.
    virtual void FadeIn(int trackId, int64_t position, double fadeStep, bool loop) {}
    virtual void FadeOut(int trackId, bool stopWhenSilent, double fadeStep) {}
    virtual void FadeOutAll(bool stopWhenSilent, double fadeStep) {}
    virtual void FadeOutContext(const std::string& context, bool stopWhenSilent, double fadeStep) {}
    virtual bool IsPlaying(int trackId) const { return false; }
    virtual void SetMasterVolume(double volume) {}
    virtual void SetContextVolume(const std::string& context, double volume) {}
    virtual double ContextVolume(const std::string& context) const { return 0.0; }
    // Tracker modules only: the module's amplification (0..100, 50 is the module's own loudness).
    virtual void SetAmplification(int trackId, double amplification) {}
    virtual void Tick() {}
};

} // namespace zintra
