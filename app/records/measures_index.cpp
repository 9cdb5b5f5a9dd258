/*
 * Mirrors patient histories into a database file in the data folder and answers lookups from it:
 * which other patients hold a record, and how many exams each folder has. Each operation opens the
 * database, does one piece of work and closes it before acting on the outcome, so no connection
 * outlives a call. A failed mirror becomes a text kept in the application under a lock, while a
 * failed lookup becomes an empty result.
 */
#include "app/records/measures_index.hpp"

#include <algorithm>

#include "core/common/files.hpp"
#include "core/records/measures_index.hpp"
#include "core/records/record_store.hpp"

namespace quorlane {

namespace {

constexpr std::string_view kArquivoDoBanco = "medidas.sqlite3";

}  // namespace

Resultado<std::filesystem::path> caminho_do_banco(Aplicativo& app) {
  // Joined to an empty path, the file name would stand alone as a relative path, resolved against
  // the process's current directory.
  if (app.pasta_de_dados().empty())
    return falha("não consegui determinar a pasta de dados do aplicativo");
  QL_VERIFICAR(criar_pasta(app.pasta_de_dados()));
  return app.pasta_de_dados() / kArquivoDoBanco;
}

namespace {

[[nodiscard]] Resultado<void> espelhar(Aplicativo& app, const std::filesystem::path& pasta,
                         const std::vector<Record>& registros) {
  std::filesystem::path caminho;
  QL_TENTAR(caminho, caminho_do_banco(app));
  auto banco = abrir_banco(caminho);
  if (!banco) return falha(std::move(banco).error());
  // One row per patient folder, whatever spelling of the name was typed.
  auto r = espelhar_paciente(*banco, pasta.filename().string(), pasta.string(), registros);
  fechar_banco(std::move(*banco));
  return r;
}

}  // namespace

void atualizar_banco(Aplicativo& app, std::string_view, const std::filesystem::path& pasta,
                     const std::vector<Record>& registros) {
  auto r = espelhar(app, pasta, registros);
  definir_erro_do_banco(app, r ? std::nullopt : std::optional<std::string>(r.error()));
}

std::vector<std::string> outros_pacientes_com_o_registro(Aplicativo& app, std::string_view registro,
                                                         const std::filesystem::path& propria,
                                                         const std::function<bool(const Record&)>& e_este) {
  std::vector<std::string> nomes;
  auto caminho = caminho_do_banco(app);
  if (!caminho) return nomes;
  auto banco = abrir_banco(*caminho);
  if (!banco) return nomes;
  auto pastas = pastas_com_o_registro(*banco, registro);
  fechar_banco(std::move(*banco));
  if (!pastas) return nomes;
  for (const std::string& indexada : *pastas) {
    // Looked for where the patients folder is now, by the folder's name only.
    const std::string nome = std::filesystem::path(indexada).filename().string();
    if (!pode_ser_paciente(nome)) continue;
    // With propria "/new/Pacientes/Bia", a row for "/old/Pacientes/Ana" is looked up as
    // "/new/Pacientes/Ana". propria must have no trailing separator, or parent_path would give the
    // patient's own folder.
    const std::filesystem::path pasta = propria.parent_path() / nome;
    std::error_code ec;
    // equivalent catches the same directory under another spelling. On an error it returns false
    // instead of throwing, and the history read below decides.
    if (pasta == propria || std::filesystem::equivalent(pasta, propria, ec)) continue;
    // A history that cannot be read as hers (another's file, a mount) holds nothing to name.
    const auto historico = historico_da_pasta_listada(pasta);
    if (!historico || !*historico) continue;
    const auto& registros = (*historico)->records;
    if (std::any_of(registros.begin(), registros.end(), e_este)) nomes.push_back(nome);
  }
  return nomes;
}

namespace {

// The folder without a separator at its end, so that "/x/Pacientes/" and
// "/x/Pacientes" are one folder.
std::filesystem::path sem_barra_final(const std::filesystem::path& pasta) {
  std::filesystem::path p = pasta.lexically_normal();
  // "/x/./Pacientes/" normalizes to "/x/Pacientes/", which has no filename, so its parent
  // "/x/Pacientes" is taken. The root has no relative path and stays as it is. Links are not
  // resolved: the comparison is textual.
  if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
  return p;
}

}  // namespace

std::map<std::string, std::int64_t> exames_do_indice_na_pasta(Aplicativo& app, const std::filesystem::path& base) {
  std::map<std::string, std::int64_t> exames;
  if (app.pasta_de_dados().empty()) return exames;
  // Built here because caminho_do_banco would create the data folder, and a lookup must not.
  const std::filesystem::path caminho = app.pasta_de_dados() / kArquivoDoBanco;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(caminho, ec)) return exames;
  auto banco = abrir_banco(caminho);
  if (!banco) return exames;
  auto pastas = exames_por_pasta(*banco);
  fechar_banco(std::move(*banco));
  if (!pastas) return exames;
  const std::filesystem::path pacientes = sem_barra_final(base);
  for (auto& [indexada, n] : *pastas) {
    const std::filesystem::path pasta(indexada);
    // For base "/x/Pacientes", a row "/x/Pacientes/Ana" with 3 exams gives Ana = 3, while
    // "/x/Pacientes/2020/Ana" and "/y/Pacientes/Ana" are skipped.
    if (sem_barra_final(pasta.parent_path()) == pacientes) exames[pasta.filename().string()] = n;
  }
  return exames;
}

std::size_t contar_pacientes_com_exames(const std::map<std::string, std::int64_t>& exames) {
  return static_cast<std::size_t>(
      std::count_if(exames.begin(), exames.end(), [](const auto& paciente) { return paciente.second > 0; }));
}

PacientesDoIndice pacientes_do_indice(Aplicativo& app, const std::filesystem::path& base) {
  // Nothing is queried until the function is called, and each call asks again. base is copied but
  // app is held by reference, so app must outlive the function.
  return [&app, base] { return contar_pacientes_com_exames(exames_do_indice_na_pasta(app, base)); };
}

void definir_erro_do_banco(Aplicativo& app, std::optional<std::string> texto) {
  auto guarda = app.erro_do_banco().texto.travar();
  if (!guarda) return;
  **guarda = std::move(texto);
}

std::optional<std::string> ler_erro_do_banco(Aplicativo& app) {
  auto guarda = app.erro_do_banco().texto.travar();
  if (!guarda) return std::nullopt;
  // The copy is made before guarda is destroyed, so the text is read under the lock.
  return **guarda;
}

}  // namespace quorlane
