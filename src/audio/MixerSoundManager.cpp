/*
 * Keeps loaded samples in numbered slots and plays them through a limited set of channels, each
 * owning one instance. A load fills a slot from the cache or the source files; GetSoundInstance
 * then copies that slot and builds an instance in a free channel. The slot lock guards the slots
 * and is not held during file work. The channels have no lock, so requesting, stopping and
 * sweeping instances belong on one thread.
 */
#include "audio/MixerSoundManager.h"

#include "audio/Mixer.h"
#include "audio/MixerSoundInstance.h"
#include "audio/SoundReaders.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

namespace zintra {

namespace {

int64_t NowMs() {
    // A steady clock keeps changes of the system time from delaying or hurrying the sweeps.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool ValidIndex(int index) {
    return index >= 0 && index < SoundManager::kSlotCount;
}

// Opens `path` and hands the stream to a reader; the stream is closed on every path.
template <typename Reader>
std::optional<SampleData> ReadWith(const AudioFileOpener& opener, const std::string& path, Reader reader) {
    std::unique_ptr<AudioStream> stream = opener(path);
    if (stream == nullptr) {
        return std::nullopt;
    }
    return reader(*stream);
}

} // namespace

MixerSoundManager::MixerSoundManager(Mixer* mixer, AudioFileOpener opener, std::string appDataFolder)
    : mixer_(mixer), opener_(std::move(opener)), appDataFolder_(std::move(appDataFolder)) {
    if (!appDataFolder_.empty() && appDataFolder_.back() != '/') {
        // CachePath appends directly to the folder, so it needs the closing slash.
        appDataFolder_ += '/';
    }
    if (mixer_ != nullptr) {
        systemVolume_ = static_cast<uint32_t>(std::trunc(mixer_->OutputVolume() * 65535.0));
    }
}

MixerSoundManager::~MixerSoundManager() {
    // Destroying the channels takes their voices out of the mixer, so the mixer must still exist
    // at this point.
    ReleaseAllChannels();
    ReleaseAllSounds();
}

int MixerSoundManager::LoadSoundByName(const std::string& name) {
    int freeIndex = -1;
    {
        std::lock_guard<std::mutex> guard(slotLock_);
        // A name that already has a slot shares it, so asking twice does not read the files twice.
        for (int i = 0; i < kSlotCount; ++i) {
            if (slots_[i].name == name) {
                return i;
            }
        }
        // Searches from the highest index down, whereas FirstFreeIndex starts at 0, so slots
        // picked by the two ways stay apart until few are left.
        for (int i = kSlotCount - 1; i >= 0 && freeIndex < 0; --i) {
            if (slots_[i].sample == nullptr) {
                freeIndex = i;
            }
        }
    }
    if (freeIndex < 0) {
        return -1;
    }
    // Called after the lock is given up, because LoadSound takes the same non-recursive lock
    // through SetSlot.
    return LoadSound(freeIndex, name) ? freeIndex : -1;
}

std::string MixerSoundManager::CachePath(const std::string& fileName) const {
    // Names of one or two characters, rooted names and names with a drive letter are not cached;
    // an empty result tells LoadSound to skip the cache.
    if (appDataFolder_.empty() || fileName.size() <= 2 || fileName[0] == '\\' || fileName[0] == '/' ||
        fileName[1] == ':') {
        return "";
    }
    std::string relative = fileName;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // A ".." part could climb out of the cache folder and overwrite other files.
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) {
            end = relative.size();
        }
        // Whole parts are compared, so "a/../b" is refused while "a..b" passes.
        if (relative.compare(start, end - start, "..") == 0) {
            return "";
        }
        start = end + 1;
    }
    // With the folder "data/", the name "sounds\pop" becomes "data/cached/sounds/pop.wav".
    return appDataFolder_ + "cached/" + relative + ".wav";
}

bool MixerSoundManager::LoadSound(int index, const std::string& fileName) {
    if (!ValidIndex(index)) {
        return false;
    }
    ReleaseSound(index);
    // Without a mixer the load reports success but leaves the slot empty, and GetSoundInstance
    // hands out silent instances for it.
    if (mixer_ == nullptr) {
        return true;
    }
    // The name goes in before the files are read, so a lookup by name finds this slot while it is
    // loading.
    SetSlot(index, nullptr, fileName);

    const std::string cachePath = CachePath(fileName);
    if (!cachePath.empty()) {
        // A readable cached copy wins over the source files and saves decoding them.
        if (std::optional<SampleData> cached = ReadWith(opener_, cachePath, ReadWavSound)) {
            SetSlot(index, std::make_shared<const SampleData>(std::move(*cached)), fileName);
            return true;
        }
        std::error_code error;
        // The error code keeps a failure from throwing; the sound can still be loaded without a
        // cache folder.
        std::filesystem::create_directories(std::filesystem::path(cachePath).parent_path(), error);
    }
    // A .wav source needs no decoding, so no cached copy is written for it.
    if (std::optional<SampleData> wav = ReadWith(opener_, fileName + ".wav", ReadWavSound)) {
        SetSlot(index, std::make_shared<const SampleData>(std::move(*wav)), fileName);
        return true;
    }
    std::optional<SampleData> decoded = ReadWith(opener_, fileName + ".ogg", ReadOggSound);
    if (!decoded) {
        decoded = ReadWith(opener_, fileName + ".au", ReadAuSound);
    }
    if (!decoded) {
        SetSlot(index, nullptr, ""); // so a later load by this name tries the files again
        return false;
    }
    auto sample = std::make_shared<const SampleData>(std::move(*decoded));
    if (!cachePath.empty()) {
        // Must come before SetSlot, which moves the pointer away.
        WriteWavFile(cachePath, *sample); // a failed cache write only costs a decode next time
    }
    SetSlot(index, std::move(sample), fileName);
    return true;
}

void MixerSoundManager::SetSlot(int index, std::shared_ptr<const SampleData> sample,
                                const std::string& name) {
    // One lock covers both fields, so no reader sees a new sample under an old name. The index
    // must have been checked by the caller.
    std::lock_guard<std::mutex> guard(slotLock_);
    slots_[index].sample = std::move(sample);
    slots_[index].name = name;
}

void MixerSoundManager::ReleaseSound(int index) {
    if (ValidIndex(index)) {
        // Playing instances keep their own reference to the sample until they are destroyed.
        SetSlot(index, nullptr, "");
    }
}

void MixerSoundManager::SetMasterVolume(double volume) {
    masterVolume_ = volume;
    for (auto& channel : channels_) {
        if (channel != nullptr) {
            // Each instance refers to masterVolume_ itself and only has to recompute its gains.
            channel->ApplyVolume();
        }
    }
}

bool MixerSoundManager::SetBaseVolume(int index, double volume) {
    if (!ValidIndex(index)) {
        return false;
    }
    std::lock_guard<std::mutex> guard(slotLock_);
    // Instances take this value when they are made, so those already playing keep the old one. It
    // also survives a release or reload of the slot, which replace only sample and name.
    slots_[index].baseVolume = volume;
    return true;
}

bool MixerSoundManager::SetBasePan(int index, int pan) {
    if (!ValidIndex(index)) {
        return false;
    }
    std::lock_guard<std::mutex> guard(slotLock_);
    slots_[index].basePan = pan;
    return true;
}

void MixerSoundManager::SweepChannels() {
    for (auto& channel : channels_) {
        // IsReleased also releases auto-release instances that have finished, so this frees their
        // voices and their hold on the sample.
        if (channel != nullptr && channel->IsReleased()) {
            channel.reset();
        }
    }
}

SoundInstance* MixerSoundManager::GetSoundInstance(int index) {
    if (!ValidIndex(index)) {
        return nullptr;
    }
    const int64_t now = NowMs();
    // The search below stops at the first free channel, so finished instances further on would
    // keep their samples in memory. Sweeping at most about once a second clears them without
    // checking every channel on each request.
    if (now - lastSweepMs_ > 1000) {
        SweepChannels();
        lastSweepMs_ = now;
    }
    std::unique_ptr<MixerSoundInstance>* free = nullptr;
    for (auto& channel : channels_) {
        if (channel == nullptr) {
            free = &channel;
            break;
        }
        if (channel->IsReleased()) {
            channel.reset();
            free = &channel;
            break;
        }
    }
    // With every channel in use the request fails; no playing sound is cut off for it.
    if (free == nullptr) {
        return nullptr;
    }
    Slot slot;
    {
        std::lock_guard<std::mutex> guard(slotLock_);
        // The copy shares ownership of the sample, so it stays alive even if another thread
        // releases the slot meanwhile.
        slot = slots_[index];
    }
    if (mixer_ != nullptr && slot.sample == nullptr) {
        return nullptr;
    }
    *free = std::make_unique<MixerSoundInstance>(mixer_, slot.sample, index, masterVolume_);
    // The channel keeps ownership. The pointer is good until the instance is released and a later
    // request or sweep clears the channel.
    MixerSoundInstance* instance = free->get();
    instance->SetBasePan(slot.basePan);
    instance->SetBaseVolume(slot.baseVolume);
    return instance;
}

SoundInstance* MixerSoundManager::FindPlayingInstance(int soundId) {
    for (auto& channel : channels_) {
        // Several instances of one sound may be playing; the first in channel order is returned.
        if (channel != nullptr && channel->SoundId() == soundId && channel->IsPlaying()) {
            return channel.get();
        }
    }
    return nullptr;
}

void MixerSoundManager::ReleaseAllSounds() {
    std::lock_guard<std::mutex> guard(slotLock_);
    for (Slot& slot : slots_) {
        slot.sample.reset();
    }
}

void MixerSoundManager::ReleaseAllChannels() {
    for (auto& channel : channels_) {
        channel.reset();
    }
}

double MixerSoundManager::GetSystemVolume() const {
    return systemVolume_ / 65535.0;
}

void MixerSoundManager::SetSystemVolume(double volume) {
    // Volume is kept in 65536 steps: 0.5 is stored as 32767 and reads back as about 0.49999. The
    // mixer gets this rounded value, so both report the same level.
    systemVolume_ = static_cast<uint32_t>(std::trunc(std::clamp(volume, 0.0, 1.0) * 65535.0));
    if (mixer_ != nullptr) {
        mixer_->SetOutputVolume(systemVolume_ / 65535.0);
    }
}

void MixerSoundManager::StopAllSounds() {
    StopChannels(0, true);
}

void MixerSoundManager::StopSound(int soundId) {
    StopChannels(soundId, false);
}

void MixerSoundManager::StopChannels(int soundId, bool all) {
    for (auto& channel : channels_) {
        if (channel != nullptr && (all || channel->SoundId() == soundId)) {
            // Stop clears the flag, and without it a stopped one-shot would never count as
            // released and would hold its channel. Instances without auto release stay with their
            // users, who may play them again.
            const bool autoRelease = channel->AutoRelease();
            channel->Stop();
            channel->SetAutoRelease(autoRelease);
        }
    }
}

int MixerSoundManager::FirstFreeIndex() const {
    std::lock_guard<std::mutex> guard(slotLock_);
    for (int i = 0; i < kSlotCount; ++i) {
        if (slots_[i].sample == nullptr) {
            return i;
        }
    }
    return -1;
}

int MixerSoundManager::LoadedSoundCount() const {
    std::lock_guard<std::mutex> guard(slotLock_);
    return static_cast<int>(
        std::count_if(slots_.begin(), slots_.end(), [](const Slot& slot) { return slot.sample != nullptr; }));
}

const SampleData* MixerSoundManager::SlotSample(int index) const {
    std::lock_guard<std::mutex> guard(slotLock_);
    // The bare pointer holds no reference, so it may be used only while the slot keeps this
    // sample.
    return ValidIndex(index) ? slots_[index].sample.get() : nullptr;
}

bool MixerSoundManager::WriteSlotWav(int index, const std::string& path) const {
    const SampleData* sample = SlotSample(index);
    // The file is written without the slot lock, so the slot must not be released or reloaded
    // until this returns.
    return sample != nullptr && WriteWavFile(path, *sample);
}

} // namespace zintra
