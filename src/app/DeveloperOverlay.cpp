// The developer's view of the running game: the frames-per-second or mouse overlay (F3) and the
// render memory report (F8).
#include "app/ZintraAppBase.h"

#include "audio/MixerSoundManager.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "gfx/RenderDevice.h"
#include "text/SysFont.h"
#include "widgets/WidgetManager.h"

#include <cstdio>

namespace zintra {

namespace {

constexpr float kOverlayWidth = 50.0f;
constexpr float kOverlayMargin = 10.0f;

} // namespace

// Called at the start of DrawIfNeeded, so the rate counts drawing passes, including those that
// turn out to have nothing new to present.
void ZintraAppBase::RefreshOverlay(long long now) {
    if (overlayKind_ == 1) {
        auto [x, y] = widgetManager_->LastMousePosition();
        overlayText_ = std::to_string(x) + "," + std::to_string(y);
        return;
    }
    overlayFrames_ += 1;
    // A negative start time marks the first pass, which opens the measuring period and is not
    // counted itself.
    if (overlayStartMs_ < 0) {
        overlayStartMs_ = now;
        overlayFrames_ = 0;
        overlayText_ = "FPS: 0";
        return;
    }
    long long elapsed = now - overlayStartMs_;
    if (elapsed >= 1000) {
        // Adding half the divisor rounds to the nearest whole number: 60 frames in 1005 ms give
        // 60502 / 1005 = 60, where plain division would give 59.
        long long fps = (static_cast<long long>(overlayFrames_) * 1000 + elapsed / 2) / elapsed;
        overlayText_ = "FPS: " + std::to_string(fps);
        overlayFrames_ = 0;
        overlayStartMs_ = now;
    }
}

// Runs after the widgets are painted and before the frame is presented. The pixels under the box
// are saved before it is filled, so that RemoveDeveloperOverlay can put them back.
void ZintraAppBase::DrawDeveloperOverlay() {
    if (!overlayFont_) {
        overlayFont_ = std::make_unique<SysFont>("Tahoma", 8);
    }
    float height = overlayFont_->Height() + 4.0f;
    float x = static_cast<float>(width_) - kOverlayWidth - kOverlayMargin;
    float y = static_cast<float>(height_) - height - kOverlayMargin;
    overlayBox_ = FRect{x, y, kOverlayWidth, height};
    ImageSurface* screen = device_ ? device_->DrawBuffer() : nullptr;
    if (screen) {
        int w = static_cast<int>(kOverlayWidth);
        // Rounds a fractional height up so that the backup covers the whole box: 17.5 becomes 18,
        // while 17 stays 17.
        int h = static_cast<int>(height + 0.999f);
        if (!overlayBackup_ || overlayBackup_->Width() != w || overlayBackup_->Height() != h) {
            overlayBackup_ = std::make_unique<ImageSurface>(device_.get(), w, h);
        }
        // Replace copies the pixels as they are, where blending would mix them with the backup's
        // old content.
        DrawState replace;
        replace.mode = DrawMode::Replace;
        overlayBackup_->Blit(*screen, 0.0f, 0.0f, overlayBox_, Color::White(), replace);
    }
    Graphics g;
    g.SetColor(Color(0, 0, 0, 255));
    g.FillRect(x, y, kOverlayWidth, height);
    g.SetFont(overlayFont_.get());
    g.SetColor(Color(255, 255, 255, 255));
    g.DrawString(overlayText_, x + 2.0f, y + 2.0f + overlayFont_->Ascent());
}

// Returns true when something was restored, which makes DrawIfNeeded present the frame even if no
// widget changed. Later calls find no backup and do nothing.
bool ZintraAppBase::RemoveDeveloperOverlay() {
    if (!overlayBackup_) {
        return false;
    }
    Graphics g;
    g.SetDrawMode(DrawMode::Replace);
    g.DrawImage(overlayBackup_.get(), overlayBox_.x, overlayBox_.y);
    // Flushed before the backup is destroyed, because the draw was given only a plain pointer to
    // it.
    g.FlushBatch();
    overlayBackup_.reset();
    return true;
}

// Without a device or sound manager the figures are zero. Sizes are whole kilobytes rounded down,
// so 1023 bytes show as 0 KB.
void ZintraAppBase::ReportRenderMemory() {
    char report[512];
    RenderDevice::MemoryReport memory = device_ ? device_->Memory() : RenderDevice::MemoryReport{};
    int sounds = soundManager_ ? soundManager_->LoadedSoundCount() : 0;
    std::snprintf(report, sizeof(report),
                  "Images: %d\nSounds: %d\nTextures A8R8G8B8: %zu KB\nTextures A4R4G4B4: %zu KB\n"
                  "Drawing surfaces: %d (%zu KB)",
                  memory.images, sounds, memory.textureBytes8888 / 1024, memory.textureBytes4444 / 1024,
                  memory.surfaces, memory.surfaceBytes / 1024);
    std::fprintf(stderr, "%s\n", report);
    MessageBox("Render Statistics", report);
}

} // namespace zintra
