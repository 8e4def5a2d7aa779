// What the recording fake's system, windows, devices and surfaces share, and the texts their
// record lines are made of.
#pragma once
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/fake/fake_device_states.h"
#include "platform/fake/fake_graphics.h"

namespace plat::fake {

// Shared by the system, its windows, its devices and their surfaces, so any of them may
// outlive the others.
struct FakeState {
  std::vector<std::string> record;
  std::deque<WindowEvent> events;
  std::map<uint32_t, FakeWindowState> windows;
  std::map<uint32_t, IWindowListener*> listeners;
  uint32_t lastWindowId = 0;

  std::vector<FakeAdapter> adapters{FakeAdapter()};
  std::map<FakeCall, std::deque<DeviceResult>> scripted;
  bool strictReset = false;
  unsigned defaultPoolResources = 0;

  PresentParameters lastParams;
  uint32_t lastBehaviourFlags = 0;
  DeviceType lastDeviceType = DEVTYPE_HAL;
  unsigned lastAdapter = 0;

  std::shared_ptr<FakeTextureOptions> textures = std::make_shared<FakeTextureOptions>();
  uint32_t lastBufferId = 0;
  uint32_t lastDepthId = 0;
  FakeDraw lastDraw;
  unsigned drawCount = 0;

  // Default-pool resources of every kind that a strict reset refuses to outlive.
  unsigned LiveDefaultPool() const {
    return defaultPoolResources + static_cast<unsigned>(textures->liveDefaultPoolTextures +
                                                        textures->liveDefaultPoolBuffers + textures->liveDepthSurfaces);
  }

  // The scripted answer of the next call, DEV_OK when none is left.
  DeviceResult Answer(FakeCall call) {
    std::deque<DeviceResult>& queue = scripted[call];
    if (queue.empty()) return DEV_OK;
    DeviceResult result = queue.front();
    queue.pop_front();
    return result;
  }

  DeviceResult Note(const std::string& line, DeviceResult result = DEV_OK) {
    if (result == DEV_OK) {
      record.push_back(line);
    } else {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(result));
      record.push_back(line + " -> " + hex);
    }
    return result;
  }

  const FakeAdapter* Adapter(unsigned adapter) const {
    return adapter < adapters.size() ? &adapters[adapter] : nullptr;
  }
};

inline std::string ModeText(unsigned width, unsigned height, bool windowed) {
  return std::to_string(width) + "x" + std::to_string(height) + (windowed ? " windowed" : " fullscreen");
}

inline std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

}  // namespace plat::fake
