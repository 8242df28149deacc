/*
 * Checks ReadFirmwareFile against files in a temporary folder: a binary file comes back byte for
 * byte, and each row of orvanetest::kUnreadableCases is refused with exactly its reason. Rows the
 * running user cannot set up, as when running as root, are skipped instead of failed.
 */
#include "orvane/FirmwareFile.h"

#include <gtest/gtest.h>

#include "orvane/orvane_test_support.h"

using orvanetest::UnreadableCase;
using orvanetest::UnreadableFile;

TEST(ReadFirmwareFile, ReadsARegularFileWhole) {
  sys::testing::TempFolder folder("firmware_file_");
  const auto path = folder.path() / "image.c2";
  std::string bytes(70000, '\0');
  // 70000 bytes take five 16384-byte reads, and i * 7 with an odd factor runs through every byte
  // value, zero included, so a read that stopped early or at a zero byte would differ.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  std::ofstream(path, std::ios::binary) << bytes;
  const sys::Result<std::string> read = orvane::ReadFirmwareFile(path.string());
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read.value(), bytes);
}

class ReadFirmwareFileRefuses : public testing::TestWithParam<UnreadableCase> {};

TEST_P(ReadFirmwareFileRefuses, WithTheReason) {
  if (!UnreadableFile::canMake(GetParam().kind)) GTEST_SKIP() << "root reads every file";
  sys::testing::TempFolder folder("firmware_file_");
  const auto path = folder.path() / "firmware.hex";
  const UnreadableFile file(GetParam().kind, path);
  const sys::Result<std::string> read = orvane::ReadFirmwareFile(path.string());
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadFirmwareFileRefuses, testing::ValuesIn(orvanetest::kUnreadableCases),
                         orvanetest::unreadableCaseName);
