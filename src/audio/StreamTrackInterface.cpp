/*
 * Keeps the table of loaded tracks and turns commands by id into calls on each track's
 * TrackStream, which the mixer pulls from. Levels and fades live in the table: Tick moves them,
 * and ApplyVolume turns them into the one gain a stream knows. Streams are touched only under the
 * mixer's lock, because the audio thread mixes from them. The table's lock is recursive, so the
 * methods here can call each other while holding it. A track is silent until it has been loaded,
 * its context has been given a volume and its level has been raised.
 */
#include "audio/StreamTrackInterface.h"

#include "audio/Mixer.h"
#include "audio/TrackDecoder.h"
#include "audio/TrackStream.h"

#include <algorithm>
#include <cctype>

namespace zintra {

namespace {

// The text after the last dot in lower case, so "Theme.OGG" gives "ogg"; a name without a dot
// gives an empty string, which Load treats as a module.
std::string LowerExtension(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) {
        return "";
    }
    std::string extension = fileName.substr(dot + 1);
    for (char& c : extension) {
        // tolower is undefined for negative values, which a plain char above 127 can be, hence the
        // cast to unsigned char first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension;
}

} // namespace

StreamTrackInterface::StreamTrackInterface(Mixer* mixer, AudioFileOpener opener)
    : mixer_(mixer), opener_(std::move(opener)) {}

StreamTrackInterface::~StreamTrackInterface() {
    // Takes each stream out of the mixer, so the mixer must outlive this object. Without a mixer
    // the table is empty, since Load refuses, and the null pointer is never used.
    UnloadAll();
}

// The lock taken here ends on return, so a caller must hold lock_ itself for as long as it uses
// the pointer. Other loads and unloads leave the entry where it is, as map nodes do not move;
// unloading this id ends it.
StreamTrackInterface::Track* StreamTrackInterface::Find(int trackId) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto it = tracks_.find(trackId);
    return it == tracks_.end() ? nullptr : &it->second;
}

const StreamTrackInterface::Track* StreamTrackInterface::Find(int trackId) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto it = tracks_.find(trackId);
    return it == tracks_.end() ? nullptr : &it->second;
}

// The old track under this id is dropped only once the new decoder has opened, so a failed reload
// leaves it in place. The new track is stopped at level 0; Play or FadeIn starts it.
bool StreamTrackInterface::Load(int trackId, const std::string& fileName, const std::string& context) {
    if (mixer_ == nullptr) {
        return false;
    }
    std::unique_ptr<AudioStream> file = opener_(fileName);
    std::vector<uint8_t> bytes;
    if (file == nullptr || !ReadWholeStream(*file, bytes)) {
        return false;
    }
    file.reset();
    const std::string extension = LowerExtension(fileName);
    // Kept with the track, because a module's positions are orders rather than bytes and only a
    // module takes an amplification.
    const bool module = extension != "wav" && extension != "ogg" && extension != "mp3";
    std::unique_ptr<TrackDecoder> decoder;
    if (extension == "wav") {
        decoder = OpenWavTrack(std::move(bytes));
    } else if (extension == "ogg") {
        decoder = OpenVorbisTrack(std::move(bytes));
    } else if (extension == "mp3") {
        decoder = OpenMp3Track(std::move(bytes));
    } else {
        decoder = OpenModuleTrack(std::move(bytes));
    }
    if (decoder == nullptr) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(lock_);
    Unload(trackId); // a reload replaces the old track
    Track track;
    track.stream = std::make_shared<TrackStream>(std::move(decoder));
    track.module = module;
    track.context = context;
    // The stream still has gain 0 here, so nothing can be heard from it before its volume is
    // applied.
    mixer_->Add(track.stream);
    Track& stored = tracks_[trackId] = std::move(track);
    ApplyVolume(stored);
    return true;
}

// Context 0.8, level 0.5, master 1.0 and stream volume 40 give a gain of 0.8 x 0.5 x 1.0 x 0.4 =
// 0.16. A context whose volume was never set counts as 0. Call it after any change to one of these
// factors, since the stream keeps only the product.
void StreamTrackInterface::ApplyVolume(const Track& track) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto found = contextVolumes_.find(track.context);
    const double context = found == contextVolumes_.end() ? 0.0 : found->second;
    const double volume = context * track.level * masterVolume_ * (streamVolume_ / 100.0);
    auto mixing = mixer_->Lock();
    track.stream->SetGain(static_cast<float>(std::clamp(volume, 0.0, 1.0)));
}

void StreamTrackInterface::Start(Track& track, int64_t position, bool loop) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Holds until one of the FadeOut calls sets its own choice.
    track.stopWhenSilent = !loop;
    // Comes before the mixer's lock is taken below, as ApplyVolume takes that lock itself.
    ApplyVolume(track);
    auto mixing = mixer_->Lock();
    TrackStream& stream = *track.stream;
    stream.Stop();
    stream.SetLooping(loop);
    if (track.module) {
        // A module position names an order; -1 (and any order the song lacks) goes on from
        // where the module was, so a playing module only fades.
        if (position != -1) {
            // Only the low 16 bits name the order: 0x10002 asks for order 2.
            stream.SeekPosition(position & 0xFFFF);
        }
        // A module that ran to its end starts over here even for -1; a seek that succeeded has
        // cleared that mark, so its position stands.
        stream.Play(false);
    } else {
        // -1 goes on from the old place, and every other value rewinds. The seek has to follow,
        // because the rewind would undo it; if the decoder refuses the seek, the track plays from
        // the start.
        stream.Play(position != -1);
        if (position >= 1) {
            stream.SeekPosition(position);
        }
    }
}

void StreamTrackInterface::Play(int trackId, int64_t position, bool loop) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    Track* track = Find(trackId);
    if (track == nullptr) {
        return;
    }
    // Set before Start, which applies the volume: the track comes in at its maximum level at once
    // and any running fade is dropped.
    track->level = track->maximumLevel;
    track->fadeStep = 0.0;
    Start(*track, position, loop);
}

// The level is left alone, so a freshly loaded track rises from 0 and one that is fading out turns
// round where it is. Tick ends the rise at the maximum level.
void StreamTrackInterface::FadeIn(int trackId, int64_t position, double fadeStep, bool loop) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    Track* track = Find(trackId);
    if (track == nullptr) {
        return;
    }
    track->fadeStep = fadeStep;
    Start(*track, position, loop);
}

// The stream keeps its place, so a later Play at -1 goes on from there at the maximum level, while
// Resume brings back no level.
void StreamTrackInterface::StopTrack(Track& track) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    track.level = 0.0;
    ApplyVolume(track);
    auto mixing = mixer_->Lock();
    track.stream->Stop();
}

void StreamTrackInterface::Stop(int trackId) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (Track* track = Find(trackId)) {
        StopTrack(*track);
    }
}

void StreamTrackInterface::StopAll() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (auto& [id, track] : tracks_) {
        StopTrack(track);
    }
}

// The level and fade stay in the table, and Tick goes on moving them during the pause.
void StreamTrackInterface::Pause(int trackId) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (Track* track = Find(trackId)) {
        auto mixing = mixer_->Lock();
        track->stream->Pause();
    }
}

// Acts whatever the state, so it also sets a stopped track going, unlike ResumeWhere, which takes
// paused ones only.
void StreamTrackInterface::Resume(int trackId) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (Track* track = Find(trackId)) {
        auto mixing = mixer_->Lock();
        track->stream->Play(false);
    }
}

void StreamTrackInterface::Unload(int trackId) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto it = tracks_.find(trackId);
    if (it == tracks_.end()) {
        return;
    }
    StopTrack(it->second);
    // The mixer is told the stream by its address, so the table entry must still own it at this
    // point; erase comes last.
    mixer_->Remove(it->second.stream.get());
    tracks_.erase(it);
}

void StreamTrackInterface::UnloadAll() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Unload erases the entry, which would break an iterator walking the table, so each round
    // takes the first one left.
    while (!tracks_.empty()) {
        Unload(tracks_.begin()->first);
    }
}

// A null context means every track. Only playing tracks are paused, so that a later ResumeWhere
// does not start ones that had been stopped.
void StreamTrackInterface::PauseWhere(const std::string* context) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // The mixer is used here even when the table is empty, so a null one has to be turned away
    // first.
    if (mixer_ == nullptr) {
        return;
    }
    auto mixing = mixer_->Lock();
    for (auto& [id, track] : tracks_) {
        if ((context == nullptr || track.context == *context) &&
            track.stream->GetState() == TrackStream::State::Playing) {
            track.stream->Pause();
        }
    }
}

// Nothing records who paused a track, so one paused by its id is resumed here as well.
void StreamTrackInterface::ResumeWhere(const std::string* context) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (mixer_ == nullptr) {
        return;
    }
    auto mixing = mixer_->Lock();
    for (auto& [id, track] : tracks_) {
        if ((context == nullptr || track.context == *context) &&
            track.stream->GetState() == TrackStream::State::Paused) {
            track.stream->Play(false);
        }
    }
}

void StreamTrackInterface::PauseAll() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    PauseWhere(nullptr);
}
void StreamTrackInterface::ResumeAll() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    ResumeWhere(nullptr);
}
void StreamTrackInterface::PauseContext(const std::string& context) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    PauseWhere(&context);
}
void StreamTrackInterface::ResumeContext(const std::string& context) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    ResumeWhere(&context);
}

// An unknown id and a track loaded with an empty context give the same answer.
std::string StreamTrackInterface::ContextOf(int trackId) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const Track* track = Find(trackId);
    return track == nullptr ? "" : track->context;
}

// The step is given as a positive number and stored negated. The stream plays on until Tick takes
// the level below 0.
void StreamTrackInterface::FadeOut(int trackId, bool stopWhenSilent, double fadeStep) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    Track* track = Find(trackId);
    if (track == nullptr) {
        return;
    }
    if (track->level != 0.0) {
        track->fadeStep = -fadeStep;
    }
    track->stopWhenSilent = stopWhenSilent;
}

// Unlike FadeOut, a track already at level 0 gets the step too; the next Tick takes it below 0 and
// stops it if asked.
void StreamTrackInterface::FadeOutAll(bool stopWhenSilent, double fadeStep) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (auto& [id, track] : tracks_) {
        track.fadeStep = -fadeStep;
        track.stopWhenSilent = stopWhenSilent;
    }
}

void StreamTrackInterface::FadeOutContext(const std::string& context, bool stopWhenSilent, double fadeStep) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (auto& [id, track] : tracks_) {
        if (track.context == context) {
            track.fadeStep = -fadeStep;
            track.stopWhenSilent = stopWhenSilent;
        }
    }
}

// Tells the stream's state, not whether it can be heard: a track at level 0 may still be playing.
// The mixer's lock is needed because Mix itself changes the state at the end of the music.
bool StreamTrackInterface::IsPlaying(int trackId) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const Track* track = Find(trackId);
    if (track == nullptr) {
        return false;
    }
    auto mixing = mixer_->Lock();
    return track->stream->GetState() == TrackStream::State::Playing;
}

bool StreamTrackInterface::IsPaused(int trackId) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const Track* track = Find(trackId);
    if (track == nullptr) {
        return false;
    }
    auto mixing = mixer_->Lock();
    return track->stream->GetState() == TrackStream::State::Paused;
}

void StreamTrackInterface::SetMasterVolume(double volume) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Stored unclamped, as only the product is limited: with every other factor at 1.0, a master
    // of 2.0 gives 0.8.
    masterVolume_ = volume;
    for (auto& [id, track] : tracks_) {
        ApplyVolume(track);
    }
}

void StreamTrackInterface::SetContextVolume(const std::string& context, double volume) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Kept even when no track has this context yet, so it may be set before or after loading.
    contextVolumes_[context] = volume;
    for (auto& [id, track] : tracks_) {
        if (track.context == context) {
            ApplyVolume(track);
        }
    }
}

double StreamTrackInterface::ContextVolume(const std::string& context) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto it = contextVolumes_.find(context);
    return it == contextVolumes_.end() ? 0.0 : it->second;
}

// The value goes straight to the decoder and is not kept in the table, so a reload does not carry
// it over.
void StreamTrackInterface::SetAmplification(int trackId, double amplification) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (Track* track = Find(trackId); track != nullptr && track->module) {
        auto mixing = mixer_->Lock();
        track->stream->Decoder().SetAmplification(amplification);
    }
}

// Rising from 0 by 0.25 to a maximum of 1.0, the level reaches 1.0 on the fourth tick; the fifth
// would pass it, so it is clamped and the fade ends. Falling from 1.0 by 0.4 gives 0.6, then 0.2,
// then 0 on the third.
void StreamTrackInterface::Tick() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (auto& [id, track] : tracks_) {
        if (track.fadeStep == 0.0) {
            continue;
        }
        track.level += track.fadeStep;
        if (track.level > track.maximumLevel) {
            track.level = track.maximumLevel;
            track.fadeStep = 0.0;
        } else if (track.level < 0.0) {
            // A fade that lands exactly on 0 stops on the tick after.
            track.level = 0.0;
            track.fadeStep = 0.0;
            // Without the stop the stream plays on silently and its position keeps moving.
            if (track.stopWhenSilent) {
                auto mixing = mixer_->Lock();
                track.stream->Stop();
            }
        }
        ApplyVolume(track);
    }
}

// Not limited to the maximum level, and a running fade goes on from the new value.
void StreamTrackInterface::SetLevel(int trackId, double level) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (Track* track = Find(trackId)) {
        track->level = level;
        ApplyVolume(*track);
    }
}

// Lowering the maximum pulls the level down with it; raising it leaves the level where it is until
// Play or a fade lifts it.
void StreamTrackInterface::SetMaximumLevel(int trackId, double level) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (Track* track = Find(trackId)) {
        track->maximumLevel = level;
        track->level = std::min(track->level, level);
        ApplyVolume(*track);
    }
}

double StreamTrackInterface::Level(int trackId) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const Track* track = Find(trackId);
    return track == nullptr ? 0.0 : track->level;
}

} // namespace zintra
