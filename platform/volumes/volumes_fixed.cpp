#include "platform/volumes/volumes_fixed.hpp"

#include <cstdlib>
#include <string>

namespace quorlane {

std::vector<Volume> VolumesFixos::listar() {
  std::lock_guard trava(trava_);
  std::vector<Volume> v;
  for (const auto& r : raizes_) v.push_back(Volume{r, "pasta"});
  return v;
}

void VolumesFixos::definir(std::vector<std::filesystem::path> raizes) {
  std::lock_guard trava(trava_);
  raizes_ = std::move(raizes);
}

std::shared_ptr<Volumes> volumes_do_ambiente() {
  const char* valor = std::getenv("QUORLANE_MIDIAS");
  if (!valor) return nullptr;
  std::vector<std::filesystem::path> raizes;
  std::string_view resto = valor;
  while (!resto.empty()) {
    const auto fim = resto.find(':');
    const auto parte = resto.substr(0, fim);
    if (!parte.empty()) raizes.emplace_back(parte);
    if (fim == std::string_view::npos) break;
    resto.remove_prefix(fim + 1);
  }
  return std::make_shared<VolumesFixos>(std::move(raizes));
}

}  // namespace quorlane
