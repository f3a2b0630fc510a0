/*
 * Builds transports through a map from platform to creator, which the constructor fills with the
 * same NvtI2C creator for all six listed platforms. CreateTransport returns null for Unknown or
 * for a platform without a creator. AutoDetect walks Intel, NVIDIA and AMD, connecting each trial
 * to device 0 and sending the probe. The first trial that answers is disconnected and replaced by
 * a fresh, unconnected transport for the caller.
 */
#include "writer/transport/transport_factory.h"

#include "writer/core/logger.h"
#include "writer/transport/nvt_i2c_transport.h"

namespace writer::transport {

using core::ErrorCode;
using core::Platform;

namespace {

// Logs a platform as its integer value.
std::string Num(Platform platform) { return std::to_string(static_cast<std::int32_t>(platform)); }

constexpr Platform kAllPlatforms[] = {Platform::Intel,       Platform::NVIDIA,   Platform::AMD,
                                      Platform::USB_Cypress, Platform::USB_FTDI, Platform::UART};
// Only the graphics-driver paths are probed, in this order.
constexpr Platform kDetectionOrder[] = {Platform::Intel, Platform::NVIDIA, Platform::AMD};

}  // namespace

std::unique_ptr<core::ITransport> CreateNvtI2cTransport(Platform platform) {
  return std::make_unique<NvtI2cTransport>(platform);
}

TransportFactory::TransportFactory() { RegisterDefaultCreators(); }

void TransportFactory::RegisterDefaultCreators() {
  // Each lambda captures its platform by value, so the creator stored under AMD always builds an
  // AMD transport.
  for (Platform platform : kAllPlatforms)
    creators_[platform] = [platform] { return CreateNvtI2cTransport(platform); };
}

std::unique_ptr<core::ITransport> TransportFactory::CreateTransport(Platform platform) {
  auto& log = core::Log();
  log.Debug("TransportFactory::CreateTransport() - platform: " + Num(platform));
  if (platform == Platform::Unknown) {
    log.Warning("TransportFactory::CreateTransport() - unknown platform requested");
    return nullptr;
  }
  const auto creator = creators_.find(platform);
  if (creator == creators_.end()) {
    log.Warning("TransportFactory::CreateTransport() - platform not supported: " + Num(platform));
    return nullptr;
  }
  log.Info("TransportFactory::CreateTransport() - created transport for platform: " + Num(platform));
  return creator->second();
}

std::unique_ptr<core::ITransport> TransportFactory::AutoDetect() {
  auto& log = core::Log();
  log.Info("TransportFactory::AutoDetect() - starting platform detection");
  for (Platform platform : kDetectionOrder) {
    log.Debug("TransportFactory::AutoDetect() - trying platform: " + Num(platform));
    // Each trial loads the library on its own Connect and unloads it when destroyed at the end of
    // the iteration. This covers a failed Connect too, which needs no Disconnect.
    auto trial = CreateTransport(platform);
    if (!trial) continue;
    if (trial->Connect(0) != ErrorCode::Success) {
      log.Debug("TransportFactory::AutoDetect() - platform " + Num(platform) + " connect failed");
      continue;
    }
    if (trial->VerifyConnection() != ErrorCode::Success) {
      log.Debug("TransportFactory::AutoDetect() - platform " + Num(platform) + " verify failed");
      trial->Disconnect();
      continue;
    }
    log.Info("TransportFactory::AutoDetect() - detected platform: " + Num(platform));
    trial->Disconnect();
    // The caller receives a new object that must still Connect; none of the trial's connection
    // state carries over.
    auto detected = CreateTransport(platform);
    trial.reset();  // unloads the library the trial loaded
    return detected;
  }
  log.Warning("TransportFactory::AutoDetect() - no platform detected");
  return nullptr;
}

std::vector<Platform> TransportFactory::GetSupportedPlatforms() const {
  // Built from the fixed list, which matches the creators registered by the constructor.
  return {std::begin(kAllPlatforms), std::end(kAllPlatforms)};
}

bool TransportFactory::IsPlatformSupported(Platform platform) const {
  return platform != Platform::Unknown && creators_.contains(platform);
}

}  // namespace writer::transport
