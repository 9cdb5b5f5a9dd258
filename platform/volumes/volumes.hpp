#pragma once
// Mounted removable media, where the clinic's PC has drive letters: the
// memory-card watcher looks for scale cards on each of them.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quorlane {

struct Volume {
  std::filesystem::path raiz;  // where it is mounted
  std::string dispositivo;     // e.g. /dev/sdb1
};

class Volumes {
 public:
  virtual ~Volumes() = default;
  virtual std::vector<Volume> listar() = 0;
};

// Linux: the mounts of /proc/self/mountinfo whose block device is removable
// (USB sticks, card readers), or that sit under /media or /run/media; in
// mount-point order, each mount point once.
std::unique_ptr<Volumes> volumes_do_sistema();

// The same reading over given texts, for tests: a mountinfo document and a
// function telling whether a device name (sdb1) is removable.
std::vector<Volume> ler_volumes_removiveis(const std::string& mountinfo,
                                           bool (*removivel)(const std::string& dispositivo));

}  // namespace quorlane
