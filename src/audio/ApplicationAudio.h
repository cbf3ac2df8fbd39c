#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace zintra {

class SoundManager;
class TrackInterface;

// The application's audio state and operations: the sound-effect volume, the music context
// volumes (both user settings) and the mute count. The application owns one and forwards its
// sound and music operations here; the sound manager and the music interface are borrowed and
// must outlive it (either may be null before they are made).
class ApplicationAudio {
public:
    static constexpr double kDefaultVolume = 0.85;

    ApplicationAudio() = default;

    void SetSoundManager(SoundManager* sounds) { sounds_ = sounds; }
    void SetTrackInterface(TrackInterface* tracks) { tracks_ = tracks; }

    // One-shot effects: a new instance, played once with auto release; nothing when no
    // instance can be had.
    void PlaySample(int soundId, int pan);
    void PlaySample(int soundId);

    double GetSoundVolume() const { return soundVolume_; }
    // Stores the volume; the manager gets it, or 0 while muted.
    void SetSoundVolume(double volume);

    bool IsMuted() const { return muteCount_ > 0; }
    // Mutes count: every Mute needs its Unmute. Muting silences effects and pauses the playing
    // tracks; the last Unmute resumes every paused track.
    void Mute();
    void Unmute();

    double GetSystemVolume() const;
    // Stores `volume` as the sound volume (without applying it), sets the output volume and sets
    // every stored context volume to it.
    void SetMasterVolume(double volume);

    void PlayTrack(int trackId, int64_t position, bool loop);
    // The stored context volume, 0 when unknown.
    double GetContextVolume(const std::string& context) const;
    // A context seen for the first time gets the default volume; returns its stored volume.
    double RegisterContext(const std::string& context);
    // Stores the volume; the music interface gets it, or 0 while muted.
    void SetContextVolume(const std::string& context, double volume);
    // Passes every stored context volume to the music interface (after it is made).
    void ApplyContextVolumes();
    const std::map<std::string, double>& ContextVolumes() const { return contextVolumes_; }

private:
    SoundManager* sounds_ = nullptr;
    TrackInterface* tracks_ = nullptr;
    double soundVolume_ = kDefaultVolume;
    int muteCount_ = 0;
    std::map<std::string, double> contextVolumes_;
};

} // namespace zintra
