#pragma once
// Media given by hand: folders that stand in for mounted cards, for tests and
// for quorlane-cli. The list may change while the watcher looks at it.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/volumes/volumes.hpp"

namespace quorlane {

class VolumesFixos final : public Volumes {
 public:
  explicit VolumesFixos(std::vector<std::filesystem::path> raizes = {})
      : raizes_(std::move(raizes)) {}
  // Listed in the order given.
  std::vector<Volume> listar() override;
  void definir(std::vector<std::filesystem::path> raizes);

 private:
  std::mutex trava_;
  std::vector<std::filesystem::path> raizes_;
};

// QUORLANE_MIDIAS="DIR:DIR:...": those folders as the media, or nullptr when
// the variable is not set.
std::shared_ptr<Volumes> volumes_do_ambiente();

}  // namespace quorlane
