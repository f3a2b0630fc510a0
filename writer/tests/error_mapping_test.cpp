/*
 * Pins error reporting in two steps: MapErrorCode turns an internal ErrorCode into a public
 * number, and GetErrorMessage turns a public number into text. One table gives the expected public
 * number for every internal code and for some strays. A second table gives the text for every
 * public number. A sweep from -1 to 10000 checks that any mapped result has a non-empty text.
 */
#include <gtest/gtest.h>

#include <string>

#include "writer/api/error_mapping.h"

namespace {

using writer::api::GetErrorMessage;
using writer::api::MapErrorCode;
using writer::core::ErrorCode;

// Each entry is one expected crossing. For example, internal 2003 becomes public 2002 and internal
// 4005 becomes 4004, while 2005, 3005, 4004 and 9001 fall to 9999.
struct Mapping {
  int internal;
  int external;
};

// The internal numbers 2002-2004, 4004, 4005 and 5005 mean something else than
// the public numbers they look like; the map is the only crossing.
constexpr Mapping kMappings[] = {
    {0, 0},       {1001, 1001}, {1002, 1002}, {1003, 1003}, {1004, 1004}, {1005, 1005}, {2001, 2001},
    {2002, 2004}, {2003, 2002}, {2004, 2003}, {2005, 9999}, {3001, 3001}, {3002, 3002}, {3003, 3003},
    {3004, 3004}, {3005, 9999}, {4001, 4001}, {4002, 4002}, {4003, 4003}, {4004, 9999}, {4005, 4004},
    {5001, 5001}, {5002, 5002}, {5003, 5003}, {5005, 5004}, {6001, 6001}, {6002, 6002}, {6003, 6003},
    {7001, 7001}, {9001, 9999}, {9999, 9999},
    // Values outside the table.
    {-1, 9999},   {1006, 9999}, {5004, 9999}, {7002, 9999}, {12345, 9999},
};

TEST(ErrorMapping, EveryInternalCodeHasItsPublicCode) {
  for (const auto& [internal, external] : kMappings)
    EXPECT_EQ(MapErrorCode(static_cast<ErrorCode>(internal)), external) << "internal " << internal;
}

struct Text {
  int code;
  const char* text;
};

// Public 7002 to 7004 have texts, although no internal code in kMappings reaches them.
constexpr Text kTexts[] = {
    {0, "Success"},
    {1001, "Connection failed"},
    {1002, "No display found"},
    {1003, "I2C communication timeout"},
    {1004, "I2C NACK received"},
    {1005, "Transport not connected"},
    {2001, "File not found"},
    {2002, "Invalid file format"},
    {2003, "Checksum mismatch"},
    {2004, "File read error"},
    {3001, "MCU not found"},
    {3002, "Flash chip not found"},
    {3003, "Unknown MCU type"},
    {3004, "Unknown flash type"},
    {4001, "Version not allowed"},
    {4002, "Model is blacklisted"},
    {4003, "Model not in whitelist"},
    {4004, "Firmware downgrade prevented"},
    {5001, "Flash erase failed"},
    {5002, "Flash program failed"},
    {5003, "Flash verify failed"},
    {5004, "Flash is write protected"},
    {6001, "FE2P detection failed"},
    {6002, "Backup failed"},
    {6003, "Restore failed"},
    {7001, "Invalid configuration"},
    {7002, "Invalid parameter"},
    {7003, "Invalid session"},
    {7004, "Operation cancelled"},
    {9999, "Unknown error"},
    // Internal-only numbers and strays have no text of their own.
    {2005, "Unknown error"},
    {5005, "Unknown error"},
    {-1, "Unknown error"},
};

TEST(ErrorMapping, EveryPublicCodeHasItsText) {
  for (const auto& [code, text] : kTexts) EXPECT_STREQ(GetErrorMessage(code), text) << "code " << code;
}

TEST(ErrorMapping, MappedCodesAlwaysHaveAText) {
  // Any int in this range, whether it has a mapping or not, must come back as a non-null,
  // non-empty string, so both the mapping and the text lookup need a fallback.
  for (int internal = -1; internal <= 10000; ++internal) {
    const char* text = GetErrorMessage(MapErrorCode(static_cast<ErrorCode>(internal)));
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(std::string(text).empty());
  }
}

}  // namespace
