/*
 * Checks how mountinfo text, the Linux per-process mount table, is turned into a list of removable
 * volumes. The first two tests feed it fixed lines, so their results do not depend on the machine;
 * the last one queries the running system and only requires that no exception escapes.
 */
#include "platform/volumes/volumes.hpp"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

TEST(VolumesRemoviveis, MidiaMontadaEDiscosRemoviveis) {
  const std::string mountinfo =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "40 22 8:17 / /media/clinica/CART\\303\\203O rw,nosuid shared:20 - vfat /dev/sdb1 rw\n"
      "41 22 8:33 / /mnt/leitor\\040de\\040cartao rw - vfat /dev/sdc1 rw\n"
      "42 22 0:45 / /run/user/0 rw - tmpfs tmpfs rw\n"
      "43 22 8:49 / /run/media/ana/SD rw - exfat /dev/sdd1 rw\n";
  // Only sdc1 is called removable here, so the volumes under /media and /run/media must be
  // accepted without the predicate's help.
  auto removivel = [](const std::string& d) { return d == "sdc1"; };
  const auto v = ler_volumes_removiveis(mountinfo, +removivel);
  ASSERT_EQ(v.size(), 3u);
  // The octal escapes \303\203 are the two UTF-8 bytes of Ã.
  EXPECT_EQ(v[0].raiz, "/media/clinica/CARTÃO");
  EXPECT_EQ(v[0].dispositivo, "/dev/sdb1");
  EXPECT_EQ(v[1].raiz, "/mnt/leitor de cartao");
  EXPECT_EQ(v[2].raiz, "/run/media/ana/SD");
}

TEST(VolumesRemoviveis, OrdemDosPontosDeMontagemCadaUmUmaVez) {
  // Mounted in another order, and one card mounted twice at the same place.
  const std::string mountinfo =
      "50 22 8:49 / /media/ana/SD rw - exfat /dev/sdd1 rw\n"
      "51 22 8:17 / /media/ana/CARD rw - vfat /dev/sdb1 rw\n"
      "52 22 8:49 / /media/ana/SD rw - exfat /dev/sdd1 rw\n"
      "53 22 8:33 / /media/ana/B rw - vfat /dev/sdc1 rw\n";
  // Input order is SD, CARD, SD, B; the expected list is sorted by path, with SD once.
  std::vector<std::string> raizes;
  for (const auto& v : ler_volumes_removiveis(mountinfo, nullptr)) raizes.push_back(v.raiz.string());
  EXPECT_EQ(raizes, (std::vector<std::string>{"/media/ana/B", "/media/ana/CARD", "/media/ana/SD"}));
}

TEST(VolumesRemoviveis, OSistemaResponde) {
  EXPECT_NO_THROW((void)volumes_do_sistema()->listar());
}

}  // namespace
}  // namespace quorlane
