// GoogleMock stand-ins for Writer's two device interfaces. Their tables and
// methods compile once, in mocks.cpp, not in every test file that makes one.
#pragma once

#include <gmock/gmock.h>

#include "writer/core/transport.h"
#include "writer/protocol/isp_protocol.h"

namespace writer::test {

// Declares one MOCK_METHOD for each ITransport virtual it overrides, with matching const and
// override qualifiers. A test can then set expectations on raw I/O, ISP commands and settings
// alike.
class MockTransport : public core::ITransport {
 public:
  // Only declared here and defaulted in mocks.cpp. That way the generated mock members are built
  // and destroyed by code compiled once, not in each test that creates a MockTransport.
  MockTransport();
  ~MockTransport() override;
  MOCK_METHOD(core::ErrorCode, Connect, (std::int32_t), (override));
  MOCK_METHOD(core::ErrorCode, Disconnect, (), (override));
  MOCK_METHOD(bool, IsConnected, (), (const, override));
  MOCK_METHOD(core::ErrorCode, VerifyConnection, (), (override));
  MOCK_METHOD(core::TransportState, GetState, (), (const, override));
  MOCK_METHOD(core::ErrorCode, GetLastError, (), (const, override));
  // Write and Read take a raw pointer and a length. The mock touches no memory, so an expectation
  // that must fill a Read buffer needs an action writing through the pointer argument.
  MOCK_METHOD(core::ErrorCode, Write, (const std::uint8_t*, std::uint32_t), (override));
  MOCK_METHOD(core::ErrorCode, Read, (std::uint8_t*, std::uint32_t), (override));
  // WriteRead takes the request buffer and its length, the reply buffer and its length, and a
  // trailing int32. A plain matcher on the pointer arguments compares addresses, not bytes.
  MOCK_METHOD(core::ErrorCode, WriteRead,
              (const std::uint8_t*, std::uint32_t, std::uint8_t*, std::uint32_t, std::int32_t), (override));
  // Out-parameters such as this uint16_t pointer are left untouched unless an action sets them.
  // After an unconfigured call the caller sees whatever it initialised them to.
  MOCK_METHOD(core::ErrorCode, ISPSetISPMode,
              (std::int32_t, std::uint16_t*, std::uint8_t*, std::uint8_t, std::int32_t), (override));
  MOCK_METHOD(core::ErrorCode, ISPSPICmd, (std::uint8_t*, std::uint8_t, std::uint8_t, std::int32_t), (override));
  MOCK_METHOD(core::ErrorCode, ISPReadSRAM, (std::uint16_t, std::uint8_t*, std::int32_t), (override));
  MOCK_METHOD(core::ErrorCode, ISPWriteSRAM, (std::uint16_t, std::uint8_t, std::int32_t), (override));
  MOCK_METHOD(core::ErrorCode, ISPChipErase, (std::int32_t), (override));
  MOCK_METHOD(core::ErrorCode, ISPBlockErase, (std::uint8_t, std::uint8_t, std::int32_t), (override));
  MOCK_METHOD(core::ErrorCode, ISPWritePage, (std::uint16_t, std::uint16_t, const std::uint8_t*, std::int32_t),
              (override));
  MOCK_METHOD(core::ErrorCode, ISPGetPage, (std::uint8_t, std::uint16_t, std::uint8_t*, std::int32_t), (override));
  MOCK_METHOD(core::ErrorCode, ISPGetChecksum, (std::uint16_t, std::uint16_t*, std::int32_t), (override));
  MOCK_METHOD(core::ErrorCode, ISPSetExtendAddr, (std::uint16_t, std::int32_t), (override));
  MOCK_METHOD(core::ErrorCode, ISPGetVersion, (std::uint8_t*, std::int32_t), (override));
  MOCK_METHOD(core::ErrorCode, ISPSetMultiFunc, (std::uint8_t, std::int32_t), (override));
  MOCK_METHOD(core::ErrorCode, ISP500WritePage, (std::uint16_t, std::uint32_t, const std::uint8_t*, std::int32_t),
              (override));
  MOCK_METHOD(core::ErrorCode, ISP500GetPage, (std::uint8_t, std::uint32_t, std::uint8_t*, std::int32_t),
              (override));
  MOCK_METHOD(core::ErrorCode, ISP500GetChecksum, (std::uint32_t, std::uint16_t*, std::int32_t), (override));
  MOCK_METHOD(core::ErrorCode, WriteBytes, (std::uint8_t, std::uint8_t, const std::uint8_t*, std::uint32_t),
              (override));
  MOCK_METHOD(core::ErrorCode, ReadBytes, (std::uint8_t, std::uint8_t, std::uint8_t*, std::uint32_t), (override));
  // On a NiceMock, an unconfigured call to a method returning Platform, bool, std::string or
  // another default-constructible type yields that type's default value.
  MOCK_METHOD(core::Platform, GetType, (), (const, override));
  MOCK_METHOD(bool, IsDisplayPort, (), (const, override));
  MOCK_METHOD(std::string, GetPlatformName, (), (const, override));
  MOCK_METHOD(void, SetI2cSpeed, (std::int32_t), (override));
  MOCK_METHOD(std::int32_t, GetI2cSpeed, (), (const, override));
  MOCK_METHOD(void, SetConfigByte, (std::uint8_t), (override));
  MOCK_METHOD(std::uint8_t, GetConfigByte, (), (const, override));
  MOCK_METHOD(void, SetTransportParams, (const core::TransportParams&), (override));
  MOCK_METHOD(core::TransportParams, GetTransportParams, (), (const, override));
};

// Mirrors protocol::IIspProtocol. Queries such as ReadPage, GetChecksum or ReadSram return
// core::Result<T>, so an expectation on them needs an action that produces the whole Result.
class MockIspProtocol : public protocol::IIspProtocol {
 public:
  // Out of line for the same reason as MockTransport's constructor and destructor.
  MockIspProtocol();
  ~MockIspProtocol() override;
  MOCK_METHOD(core::ErrorCode, EnterIspMode, (std::int32_t), (override));
  MOCK_METHOD(core::ErrorCode, ExitIspMode, (), (override));
  MOCK_METHOD(bool, IsInIspMode, (), (const, override));
  MOCK_METHOD(std::uint16_t, GetMcuId, (), (const, override));
  MOCK_METHOD(bool, IsIsp500Family, (), (const, override));
  MOCK_METHOD(core::Result<std::uint16_t>, GetIspVersion, (), (override));
  MOCK_METHOD(core::Result<std::uint32_t>, ReadFlashId, (), (override));
  MOCK_METHOD(core::ErrorCode, ChipErase, (std::uint32_t), (override));
  MOCK_METHOD(core::ErrorCode, BlockErase, (std::uint8_t, std::uint8_t), (override));
  MOCK_METHOD(core::ErrorCode, SectorErase, (std::uint32_t), (override));
  // WritePage receives a std::span that refers to the caller's bytes. An action that keeps the
  // span past the call would point at memory the caller may since have released.
  MOCK_METHOD(core::ErrorCode, WritePage, (std::uint32_t, std::span<const std::uint8_t>), (override));
  MOCK_METHOD(core::Result<std::vector<std::uint8_t>>, ReadPage, (std::uint32_t), (override));
  MOCK_METHOD(core::Result<std::vector<std::uint8_t>>, ReadPage512, (std::uint32_t), (override));
  MOCK_METHOD(core::Result<std::uint16_t>, GetChecksum, (std::uint32_t, std::uint32_t), (override));
  MOCK_METHOD(core::Result<std::uint8_t>, ReadStatusRegister, (), (override));
  MOCK_METHOD(core::ErrorCode, WriteStatusRegister, (std::uint8_t), (override));
  MOCK_METHOD(core::ErrorCode, UnprotectFlash, (std::uint8_t), (override));
  MOCK_METHOD(core::ErrorCode, ProtectFlash, (std::uint8_t), (override));
  MOCK_METHOD(core::ErrorCode, WriteSram, (std::uint16_t, std::uint8_t), (override));
  MOCK_METHOD(core::Result<std::uint8_t>, ReadSram, (std::uint16_t), (override));
  MOCK_METHOD(core::ErrorCode, SetExtendedAddress, (std::uint16_t), (override));
  MOCK_METHOD(std::uint32_t, GetPageSize, (), (const, override));
  // The callback is taken by value, so an action that saves the argument holds its own copy and
  // can invoke it later.
  MOCK_METHOD(void, SetCallback, (protocol::IspProgressCallback), (override));
  MOCK_METHOD(core::Result<std::vector<std::uint8_t>>, SendCommand, (const protocol::IspPacket&), (override));
};

}  // namespace writer::test

// These extern declarations stop each file that includes this header from instantiating the three
// wrappers, because mocks.cpp supplies them. Any other wrapper, such as
// StrictMock<MockIspProtocol>, is still instantiated wherever it is used.
extern template class ::testing::NiceMock<writer::test::MockTransport>;
extern template class ::testing::StrictMock<writer::test::MockTransport>;
extern template class ::testing::NiceMock<writer::test::MockIspProtocol>;
