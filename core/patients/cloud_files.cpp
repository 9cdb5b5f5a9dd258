#include "core/patients/cloud_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "core/common/text.hpp"
#include "core/patients/folder_entries.hpp"

namespace quorlane {

namespace {

constexpr std::string_view kSufixoDoMarcador = ".icloud";

// Opens the file without following it into a FIFO's or a device's wait, and
// reads its first byte only when it is a regular file.
void ler_um_byte(const std::filesystem::path& arquivo) {
  const int fd = ::open(arquivo.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    char byte;
    [[maybe_unused]] const ssize_t lidos = ::read(fd, &byte, 1);
  }
  ::close(fd);
}

bool e_arquivo_regular(const std::filesystem::path& arquivo) {
  struct stat st {};
  return ::stat(arquivo.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::optional<std::string_view> alvo_do_marcador(std::string_view nome) {
  if (nome.size() < 2 + kSufixoDoMarcador.size() || !nome.starts_with('.') ||
      !nome.ends_with(kSufixoDoMarcador))
    return std::nullopt;
  return nome.substr(1, nome.size() - 1 - kSufixoDoMarcador.size());
}

EstadoDaNuvem listar_arquivos_na_nuvem(const std::filesystem::path& pasta) {
  EstadoDaNuvem estado;
  for (const EntradaDaPasta& e : listar_entradas_da_pasta(pasta)) {
    if (e.tipo != TipoDeEntrada::arquivo) continue;
    if (auto alvo = alvo_do_marcador(e.nome)) {
      estado.names.push_back(substituir_utf8_invalido(*alvo));
      ++estado.pending;
      ++estado.total;
    } else if (!e.nome.starts_with('.')) {
      ++estado.total;
    }
  }
  std::sort(estado.names.begin(), estado.names.end());
  return estado;
}

Json responder_estado_da_nuvem(const EstadoDaNuvem& estado) {
  Json nomes = Json::lista();
  for (const auto& n : estado.names) nomes.acrescentar(Json(n));
  Json o = Json::objeto();
  o.com("total", estado.total).com("pending", estado.pending).com("names", std::move(nomes));
  return o;
}

void hidratar_arquivos_da_pasta(const std::filesystem::path& pasta) {
  for (const EntradaDaPasta& e : listar_entradas_da_pasta(pasta)) {
    if (e.tipo != TipoDeEntrada::arquivo) continue;
    if (auto alvo = alvo_do_marcador(e.nome)) {
      // The target may not be there yet, or may be anything but a file.
      const auto arquivo = pasta / std::string(*alvo);
      if (e_arquivo_regular(arquivo)) ler_um_byte(arquivo);
    } else if (!e.nome.starts_with('.')) {
      ler_um_byte(pasta / e.nome);
    }
  }
}

}  // namespace quorlane
