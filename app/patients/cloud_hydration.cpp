#include "app/patients/cloud_hydration.hpp"

#include <sys/stat.h>

#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

namespace quorlane {

namespace {

using ChaveDaPasta = std::pair<dev_t, ino_t>;

struct Trabalhadores {
  std::mutex m;
  std::set<ChaveDaPasta> ativos;
};

// Never destroyed: a worker may still run while the process exits.
Trabalhadores& trabalhadores() {
  static auto* t = new Trabalhadores;
  return *t;
}

std::optional<ChaveDaPasta> chave_da_pasta(const std::filesystem::path& pasta) {
  struct stat st {};
  if (::stat(pasta.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return ChaveDaPasta{st.st_dev, st.st_ino};
}

void liberar(const ChaveDaPasta& chave) {
  auto& t = trabalhadores();
  std::lock_guard trava(t.m);
  t.ativos.erase(chave);
}

}  // namespace

bool iniciar_hidratacao(const std::filesystem::path& pasta, CorpoDaHidratacao corpo) {
  const auto chave = chave_da_pasta(pasta);
  if (!chave) return false;
  auto& t = trabalhadores();
  {
    std::lock_guard trava(t.m);
    if (!t.ativos.insert(*chave).second) return false;
  }
  try {
    std::thread([pasta, chave = *chave, corpo = std::move(corpo)] {
      try {
        corpo(pasta);
      } catch (...) {
        // The worker reports nothing; the page asks again.
      }
      liberar(chave);
    }).detach();
  } catch (...) {
    liberar(*chave);
    return false;
  }
  return true;
}

bool hidratacao_em_andamento(const std::filesystem::path& pasta) {
  const auto chave = chave_da_pasta(pasta);
  if (!chave) return false;
  auto& t = trabalhadores();
  std::lock_guard trava(t.m);
  return t.ativos.contains(*chave);
}

}  // namespace quorlane
