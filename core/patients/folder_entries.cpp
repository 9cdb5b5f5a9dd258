/*
 * Lists the entries of one folder and words the notice about files that were passed over. The path
 * form and the locked-folder form both end in the descriptor form, which reads the names first and
 * then looks each one up relative to that descriptor. recusar_arquivo judges one file at a time,
 * and aviso_de_arquivos_recusados turns the collected refusals into a single text.
 */
#include "core/patients/folder_entries.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "core/common/text.hpp"

namespace quorlane {

std::vector<EntradaDaPasta> listar_entradas_da_pasta_aberta(int pasta) {
  std::vector<std::string> nomes;
  if (ler_nomes_da_pasta_aberta(pasta, nomes) != 0) return {};
  std::vector<EntradaDaPasta> entradas;
  for (std::string& nome : nomes) {
    struct stat st {};
    // The first look does not follow links, since only it can tell a link from its target. A name
    // that is gone since the listing is skipped.
    if (::fstatat(pasta, nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const bool link = S_ISLNK(st.st_mode);
    EntradaDaPasta entrada;
    // A link that leads nowhere now (to a drive not plugged in, say) stands
    // as itself: a link to nothing the listing can tell.
    if (link && ::fstatat(pasta, nome.c_str(), &st, 0) != 0) entrada.partido = true;
    entrada.link = link;
    // Moved only now, because both lookups above still need the name.
    entrada.nome = std::move(nome);
    entrada.tipo = entrada.partido       ? TipoDeEntrada::outro
                   : S_ISREG(st.st_mode) ? TipoDeEntrada::arquivo
                   : S_ISDIR(st.st_mode) ? TipoDeEntrada::pasta
                                         : TipoDeEntrada::outro;
    entrada.tamanho = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    entrada.modificado = {static_cast<std::int64_t>(st.st_mtim.tv_sec),
                          static_cast<std::uint32_t>(st.st_mtim.tv_nsec)};
    entradas.push_back(std::move(entrada));
  }
  return entradas;
}

std::vector<EntradaDaPasta> listar_entradas_da_pasta(const std::filesystem::path& pasta) {
  // O_DIRECTORY makes anything but a folder fail here, which gives the same empty list as a
  // missing folder.
  const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  auto entradas = listar_entradas_da_pasta_aberta(fd);
  ::close(fd);
  return entradas;
}

std::vector<EntradaDaPasta> listar_entradas_da_pasta(const TravaDePasta& pasta) {
  if (pasta.descritor() < 0) return {};
  return listar_entradas_da_pasta_aberta(pasta.descritor());
}

std::optional<ArquivoRecusado> recusar_arquivo(const TravaDePasta& pasta, const std::string& nome,
                                               OutrosNomes& nomes) {
  auto conferido = conferir_arquivo_proprio(pasta, nome, {nullptr, &nomes});
  if (conferido) return std::nullopt;
  return ArquivoRecusado{nome, std::move(conferido).error()};
}

// Sorts its own copy. The plural only adds an "s" to the participle ("movido", "movidos"). The
// text ends without a full stop, which is left to the caller.
std::string aviso_de_arquivos_recusados(std::vector<ArquivoRecusado> recusados, std::string_view participio) {
  std::stable_sort(recusados.begin(), recusados.end(),
                   [](const ArquivoRecusado& a, const ArquivoRecusado& b) { return a.nome < b.nome; });
  const bool um = recusados.size() == 1;
  std::string texto = um ? "um arquivo não foi " + std::string(participio)
                         : std::to_string(recusados.size()) + " arquivos não foram " + std::string(participio) + "s";
  for (std::size_t i = 0; i < recusados.size(); ++i)
    texto += (i == 0 ? ": " + recusados[i].motivo : ". " + capitalizar(recusados[i].motivo));
  return texto;
}

}  // namespace quorlane
