#pragma once

#include <string>

namespace zintra {

class SoundInstance;

// The store of sound effects: 1024 numbered slots of decoded samples and 32 channels of playing
// instances. The application owns it; the asset registry loads sounds into the slots it numbers.
class SoundManager {
public:
    static constexpr int kSlotCount = 1024;
    static constexpr int kChannelCount = 32;

    virtual ~SoundManager() = default;

    // False when the manager runs silent (no audio output).
    virtual bool Initialized() const = 0;
    // The slot already named `name` (case-sensitive), else the highest free slot loaded with it; -1
    // when none is free or the load fails.
    virtual int LoadSoundByName(const std::string& name) = 0;
    // Loads "name.wav", "name.ogg" or "name.au" (the name comes without extension) into a slot.
    virtual bool LoadSound(int index, const std::string& fileName) = 0;
    virtual void ReleaseSound(int index) = 0;
    virtual void SetMasterVolume(double volume) = 0;
    // Affect instances made later; false when the index is above 1023.
    virtual bool SetBaseVolume(int index, double volume) = 0;
    virtual bool SetBasePan(int index, int pan) = 0;
    // A new instance in a free channel; nullptr for a bad index, an empty slot or when all 32
    // channels hold live instances. The instance stays owned by the manager.
    virtual SoundInstance* GetSoundInstance(int index) = 0;
    // The first channel's playing instance of that sound (the script wait "sound" polls this).
    virtual SoundInstance* FindPlayingInstance(int soundId) = 0;
    // Frees every slot's sample; the names stay.
    virtual void ReleaseAllSounds() = 0;
    // Destroys every instance and empties every channel.
    virtual void ReleaseAllChannels() = 0;
    // The output's overall volume, 0..1, in steps of 1/65535.
    virtual double GetSystemVolume() const = 0;
    virtual void SetSystemVolume(double volume) = 0;
    virtual void Flush() {}
    // Stop every instance (or those of one sound); each keeps its auto release flag.
    virtual void StopAllSounds() = 0;
    virtual void StopSound(int soundId) = 0;
    virtual int FirstFreeIndex() const = 0;
    virtual int LoadedSoundCount() const = 0;
};

} // namespace zintra
