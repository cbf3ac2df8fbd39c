#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "gfx/RenderDevice.h"
#include "testing/OffscreenDevice.h"

namespace zintra {

// The real device on a hidden window (offscreen Mesa), drawing into a small draw buffer.
class DeviceTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override { Start(kWidth, kHeight, kWidth, kHeight); }

    // capabilities: texture limits to report instead of the device's own.
    void Start(int windowWidth, int windowHeight, int logicalWidth, int logicalHeight,
               std::optional<DeviceCapabilities> capabilities = std::nullopt) {
        device.reset();
        context.reset();
        std::string error;
        context = GlTestContext::Create(windowWidth, windowHeight, &error);
        ASSERT_TRUE(context) << error;
        device = std::make_unique<RenderDevice>();
        device->SetLogSink([this](const std::string& line) { log += line; });
        DeviceConfig config = OffscreenConfig(*context, logicalWidth, logicalHeight);
        config.capabilities = capabilities;
        ASSERT_EQ(device->Init(config), kResultOk) << log;
        WarmUp();
    }

    // The first draws make the driver build its code; what it keeps from that is not a leak of ours.
    void WarmUp() {
        ScopedLeakCheckPause pause;
        auto image = SolidImage(2, 2, 0x80ffffff);
        Graphics g;
        g.DrawImage(image.get(), 0, 0);
        g.SetColor(Color(1, 2, 3, 4));
        g.FillRect(0, 0, 1, 1);
        g.DrawLine(0, 0, 1, 1);
        g.ClearRect(0, 0, 2, 2);
        device->Finish();
    }

    void TearDown() override {
        device.reset();
        context.reset();
    }

    // ARGB of the draw buffer at (x, y).
    uint32_t Pixel(int x, int y) { return PixelOf(device->DrawBuffer(), x, y); }

    static uint32_t PixelOf(ImageSurface* image, int x, int y) {
        const uint32_t* pixels = image->GetPixels();
        return pixels == nullptr ? 0xdeadbeef : pixels[static_cast<size_t>(y) * image->Width() + x];
    }

    // A plain image of one colour (straight ARGB in, premultiplied on the way in unless told).
    static std::unique_ptr<ImageSurface> SolidImage(int w, int h, uint32_t argb, bool premultiply = true) {
        auto image = std::make_unique<ImageSurface>();
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, argb);
        image->SetPixels(premultiply, pixels.data(), w, h);
        return image;
    }

    void FillBackground(const Color& color) {
        Graphics g;
        g.SetDrawMode(DrawMode::Replace);
        g.SetColor(color);
        g.FillRect(0, 0, static_cast<float>(device->LogicalWidth()),
                   static_cast<float>(device->LogicalHeight()));
    }

    std::unique_ptr<GlTestContext> context;
    std::unique_ptr<RenderDevice> device;
    std::string log;
};

// Channels of two ARGB values differ by at most the tolerance the rasteriser may round by.
inline ::testing::AssertionResult NearArgb(uint32_t actual, uint32_t expected, int tolerance = 2) {
    for (int shift = 0; shift < 32; shift += 8) {
        int a = static_cast<int>((actual >> shift) & 0xff);
        int e = static_cast<int>((expected >> shift) & 0xff);
        if (std::abs(a - e) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof(text), "%08x, expected %08x", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace zintra
