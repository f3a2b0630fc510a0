// Makes transports and finds the first platform on which a display answers
// the DDC/CI probe (Intel, NVIDIA, AMD, in that order).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "writer/core/transport.h"

namespace writer::transport {

class ITransportFactory {
 public:
  virtual ~ITransportFactory() = default;
  virtual std::unique_ptr<core::ITransport> CreateTransport(core::Platform platform) = 0;
  // A fresh, unconnected transport for the first platform that answered, or none.
  virtual std::unique_ptr<core::ITransport> AutoDetect() = 0;
  virtual std::vector<core::Platform> GetSupportedPlatforms() const = 0;
  virtual bool IsPlatformSupported(core::Platform platform) const = 0;
};

class TransportFactory final : public ITransportFactory {
 public:
  using Creator = std::function<std::unique_ptr<core::ITransport>()>;

  TransportFactory();
  std::unique_ptr<core::ITransport> CreateTransport(core::Platform platform) override;
  std::unique_ptr<core::ITransport> AutoDetect() override;
  std::vector<core::Platform> GetSupportedPlatforms() const override;
  bool IsPlatformSupported(core::Platform platform) const override;

 private:
  void RegisterDefaultCreators();
  std::map<core::Platform, Creator> creators_;
};

// A new, unconnected transport over NvtI2C.dll; touches no device.
std::unique_ptr<core::ITransport> CreateNvtI2cTransport(core::Platform platform);

}  // namespace writer::transport
