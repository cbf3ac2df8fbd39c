#pragma once

#include "audio/AudioStream.h"
#include "audio/TrackInterface.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zintra {

class Mixer;
class TrackStream;

// The music interface on the software mixer. Each track's file is read whole into memory at load
// and decoded a block at a time while it plays: Ogg Vorbis, WAV and MP3 by extension, tracker
// modules for every other extension. A track's volume is its context's volume x its level x the
// master volume x the stream volume setting (40 %). Without a mixer every load fails, so the
// game runs without music. Loads and unloads come from loading threads while the main thread
// plays and ticks, so the track table has a lock; files are read and decoders opened outside it.
// Lock order: this lock, then the mixer's.
class StreamTrackInterface : public TrackInterface {
public:
    StreamTrackInterface(Mixer* mixer, AudioFileOpener opener);
    ~StreamTrackInterface() override;

    bool Load(int trackId, const std::string& fileName, const std::string& context) override;
    void Play(int trackId, int64_t position, bool loop) override;
    void Stop(int trackId) override;
    void Pause(int trackId) override;
    void Resume(int trackId) override;
    void StopAll() override;
    void Unload(int trackId) override;
    void UnloadAll() override;
    void PauseAll() override;
    void ResumeAll() override;
    void PauseContext(const std::string& context) override;
    void ResumeContext(const std::string& context) override;
    std::string ContextOf(int trackId) const override;
    void FadeIn(int trackId, int64_t position, double fadeStep, bool loop) override;
    void FadeOut(int trackId, bool stopWhenSilent, double fadeStep) override;
    void FadeOutAll(bool stopWhenSilent, double fadeStep) override;
    void FadeOutContext(const std::string& context, bool stopWhenSilent, double fadeStep) override;
    bool IsPlaying(int trackId) const override;
    void SetMasterVolume(double volume) override;
    void SetContextVolume(const std::string& context, double volume) override;
    double ContextVolume(const std::string& context) const override;
    void SetAmplification(int trackId, double amplification) override;
    void Tick() override;

    void SetLevel(int trackId, double level);
    void SetMaximumLevel(int trackId, double level);
    // The track's level, 0 for an unknown id.
    double Level(int trackId) const;
    bool IsPaused(int trackId) const;

private:
    struct Track {
        std::shared_ptr<TrackStream> stream;
        bool module = false;
        double level = 0.0;
        double fadeStep = 0.0;
        double maximumLevel = 1.0;
        bool stopWhenSilent = false;
        std::string context;
    };

    Track* Find(int trackId);
    const Track* Find(int trackId) const;
    void ApplyVolume(const Track& track);
    // Starts a track as Play and FadeIn share it.
    void Start(Track& track, int64_t position, bool loop);
    void StopTrack(Track& track);
    void PauseWhere(const std::string* context);
    void ResumeWhere(const std::string* context);

    mutable std::recursive_mutex lock_; // guards everything below but the mixer and the opener
    Mixer* mixer_;
    AudioFileOpener opener_;
    std::map<int, Track> tracks_;
    std::map<std::string, double> contextVolumes_;
    double masterVolume_ = 1.0;
    int streamVolume_ = 40; // percent; every track plays at this share of full scale
};

} // namespace zintra
