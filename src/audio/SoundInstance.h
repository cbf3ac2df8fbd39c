#pragma once

namespace zintra {

// One playing copy of a loaded sound, with its own volume, pan, pitch and looping. Instances
// belong to the sound manager's channels; callers borrow them from GetSoundInstance.
// Volumes are linear 0..1; pans run from -10000 (full left) to 10000 (full right), the
// attenuation of the other side in hundredths of a decibel; pitch is in semitones.
class SoundInstance {
public:
    virtual ~SoundInstance() = default;
    // Stops it and marks it released; its channel is reused later.
    virtual void Release() = 0;
    virtual void SetBaseVolume(double volume) = 0;
    virtual void SetBasePan(int pan) = 0;
    virtual void AdjustPitch(double semitones) = 0;
    virtual void SetVolume(double volume) = 0;
    virtual void SetPan(int pan) = 0;
    // Plays from the start; false for a silent instance.
    virtual bool Play(bool looping, bool autoRelease) = 0;
    // Stops, rewinds and clears auto release.
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    // A finished one-shot with auto release reports released the first time it is asked.
    virtual bool IsReleased() = 0;
    // The instance's own volume, without the base and master volumes.
    virtual double GetVolume() const = 0;
};

} // namespace zintra
