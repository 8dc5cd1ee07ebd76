// The USB cutters listed in data/cutting/usb_devices.cfg, checked against
// the USB ID list of the system (Debian's usb.ids): the Graphtec vendor is
// Graphtec's and its cutters are known there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "cutting/engine/usb_cutters.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace cutting::test::usb_ids_test {
namespace {

struct Vendor {
  std::string name;
  std::map<int, std::string> products;
};

std::map<int, Vendor> ReadUsbIds(const std::filesystem::path& file) {
  std::map<int, Vendor> vendors;
  std::ifstream in(file);
  std::string line;
  Vendor* current = nullptr;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("C ", 0) == 0) break;  // the device classes follow the vendors
    if (line[0] != '\t' && line.size() > 6 && std::isxdigit(static_cast<unsigned char>(line[0]))) {
      Vendor& v = vendors[std::stoi(line.substr(0, 4), nullptr, 16)];
      v.name = line.substr(6);
      current = &v;
    } else if (current && line.size() > 7 && line[0] == '\t' && line[1] != '\t') {
      current->products[std::stoi(line.substr(1, 4), nullptr, 16)] = line.substr(7);
    }
  }
  return vendors;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

TEST(UsbIds, TheGraphtecCuttersOfTheDeviceListAreGraphtecsInTheSystemsUsbIds) {
  const std::filesystem::path ids = "/usr/share/misc/usb.ids";
  if (!std::filesystem::exists(ids)) GTEST_SKIP() << "usb.ids is not installed";
  const auto vendors = ReadUsbIds(ids);
  ASSERT_GT(vendors.size(), 1000u);
  const std::string data = std::string(PAVRINO_SOURCE_DIR) + "/data";
  const std::vector<UsbId> graphtec = UsbIdsFor(data, "GRAPHTEC");
  ASSERT_FALSE(graphtec.empty());
  int known = 0;
  for (const UsbId& id : graphtec) {
    auto v = vendors.find(id.vendor);
    ASSERT_NE(v, vendors.end()) << std::hex << id.vendor;
    EXPECT_NE(Lower(v->second.name).find("graphtec"), std::string::npos) << v->second.name;
    known += v->second.products.count(id.product) ? 1 : 0;
  }
  // At least one of the listed products is a Graphtec cutter of usb.ids.
  EXPECT_GE(known, 1);
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The program folder starts without the device list: the shipped one is put
// there once; a list the user already has is never replaced.
TEST(UsbIds, TheShippedDeviceListIsInstalledOnceAndAUsersOwnListIsKept) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(PAVRINO_TEST_OUTPUT) / "cutting" / "usb_list_install";
  fs::remove_all(root);
  const fs::path shipped = root / "shipped", program = root / "program";
  fs::create_directories(shipped / "cutting");
  std::ofstream(shipped / "cutting" / "usb_devices.cfg") << "GRAPHTEC 0b4d 110a\nSUMMA 099f 0100\n";

  struct Case {
    const char* name;
    const char* existing;  // the program folder's list before, null when none
    std::string expected;  // the list after
  };
  const Case cases[] = {
      {"none yet", nullptr, "GRAPHTEC 0b4d 110a\nSUMMA 099f 0100\n"},
      {"edited by the user", "GRAPHTEC 0b4d 1234\n", "GRAPHTEC 0b4d 1234\n"},
  };
  for (const Case& c : cases) {
    fs::remove_all(program);
    if (c.existing) {
      fs::create_directories(program / "cutting");
      std::ofstream(program / "cutting" / "usb_devices.cfg") << c.existing;
    }
    EXPECT_TRUE(InstallUsbDeviceList(program.string(), shipped.string())) << c.name;
    EXPECT_EQ(ReadFile(program / "cutting" / "usb_devices.cfg"), c.expected) << c.name;
    EXPECT_FALSE(fs::exists(program / "cutting" / "usb_devices.cfg.tmp")) << c.name;
  }
  // Installed, the Graphtec cutter is found through the program folder.
  fs::remove_all(program);
  ASSERT_TRUE(InstallUsbDeviceList(program.string(), shipped.string()));
  const std::vector<UsbId> ids = UsbIdsFor(program.string(), "GRAPHTEC");
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0].vendor, 0x0b4d);
  EXPECT_EQ(ids[0].product, 0x110a);

  // Nothing shipped: nothing made, and the answer says so.
  fs::remove_all(program);
  EXPECT_FALSE(InstallUsbDeviceList(program.string(), (root / "nowhere").string()));
  EXPECT_FALSE(fs::exists(program / "cutting" / "usb_devices.cfg"));
}

}  // namespace
}  // namespace cutting::test::usb_ids_test
