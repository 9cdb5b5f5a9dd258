#include "core/records/record_store.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "core/common/files.hpp"
#include "core/common/text.hpp"
#include "core/records/chart.hpp"
#include "core/records/history_queries.hpp"
#include "core/records/patient_name.hpp"

namespace quorlane {

namespace fs = std::filesystem;

namespace {

bool e_pasta(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// A folder name as a typed name may give it: no path, nothing the listing
// leaves out (a hidden folder, the archive, a name that is not UTF-8).
bool nome_de_pasta_possivel(std::string_view nome) {
  constexpr std::string_view kSeparadores("/\\\0", 3);
  return pode_ser_paciente(nome) && utf8_valido(nome) && nome.find_first_of(kSeparadores) == std::string_view::npos;
}

// The existing child folder of the patient besides the one spelt exactly as
// typed and the one named exactly by the key, in this order: one whose name
// equals the typed name ignoring letter case (one folder on the clinic's
// Windows PC), and only when the key names no folder, one whose name equals
// the key ignoring letter case, else one whose own name key does (a folder
// written with accents or other spacing, by hand, from a copy or by an
// earlier version). Of several in one tier, the first in name order; the
// others are look-alikes that Histórico offers to merge.
struct PastasDoMesmoPaciente {
  std::optional<std::string> pela_grafia, pela_caixa, pela_chave;
};

PastasDoMesmoPaciente pastas_do_mesmo_paciente(const fs::path& base, const std::string& grafia,
                                               const std::string& chave) {
  const std::string grafia_sem_caixa = minusculas(grafia);
  const std::string procurada = minusculas(chave);
  PastasDoMesmoPaciente achadas;
  std::error_code ec;
  for (fs::directory_iterator it(base, ec), fim; !ec && it != fim; it.increment(ec)) {
    std::string nome = it->path().filename().string();
    // A name that is not UTF-8 could not be shown or indexed as it is.
    if (!utf8_valido(nome) || !pode_ser_paciente(nome)) continue;
    const std::string sem_caixa = minusculas(nome);
    std::optional<std::string>* tier = nullptr;
    if (!grafia.empty() && sem_caixa == grafia_sem_caixa)
      tier = &achadas.pela_grafia;
    else if (sem_caixa == procurada)
      tier = &achadas.pela_caixa;
    else if (!achadas.pela_caixa && minusculas(normalize_name(nome)) == procurada)
      tier = &achadas.pela_chave;
    if (!tier || (*tier && nome >= **tier) || !e_pasta(it->path())) continue;
    *tier = std::move(nome);
  }
  return achadas;
}

}  // namespace

Json para_json(const PastaDoPaciente& p) {
  Json o = Json::objeto();
  o.com("path", p.path.string()).com("exists", p.exists).com("folderName", p.folderName);
  return o;
}

std::optional<PastaDoPaciente> resolver_pasta_em(
    const std::optional<std::string>& pasta_de_pacientes, std::string_view nome) {
  const auto base = ler_pasta_de_pacientes(pasta_de_pacientes);
  if (!base) return std::nullopt;
  std::string chave = normalize_name(nome);
  if (!pode_ser_paciente(chave)) return std::nullopt;
  const auto existente = [&](std::string pasta) {
    return PastaDoPaciente{*base / pasta, true, std::move(pasta)};
  };
  // The spelling as typed names a folder of its own only when it is not the
  // key itself; the key's folder is looked at below in its turn.
  std::string grafia = aparar(nome);
  if (grafia == chave || !nome_de_pasta_possivel(grafia)) grafia.clear();
  if (!grafia.empty() && e_pasta(*base / grafia)) return existente(std::move(grafia));
  PastaDoPaciente p{*base / chave, false, chave};
  p.exists = e_pasta(p.path);
  if (p.exists && grafia.empty()) return p;
  auto outras = pastas_do_mesmo_paciente(*base, grafia, chave);
  if (outras.pela_grafia) return existente(std::move(*outras.pela_grafia));
  if (p.exists) return p;
  if (outras.pela_caixa) return existente(std::move(*outras.pela_caixa));
  if (outras.pela_chave) return existente(std::move(*outras.pela_chave));
  return p;
}

Resultado<void> conferir_pasta_real(const fs::path& pacientes, const fs::path& pasta) {
  struct stat estado {};
  // Nothing there yet: it is made as a plain folder, and the folder lock
  // refuses a link planted meanwhile.
  if (::lstat(pasta.c_str(), &estado) != 0) return {};
  if (S_ISLNK(estado.st_mode)) return falha(texto_de_pasta_ligada(pasta));
  std::error_code ec;
  const fs::path real_da_base = fs::canonical(pacientes, ec);
  if (ec) return {};  // the step that uses the folder tells what is wrong
  const fs::path real = fs::canonical(pasta, ec);
  if (ec) return {};
  if (real != real_da_base / pasta.filename())
    return falha("a pasta " + pasta.string() +
                 " fica fora da pasta de pacientes; por segurança, nada é gravado, movido ou apagado nela");
  return {};
}

Resultado<std::optional<PastaDoPaciente>> resolver_pasta_para_gravar(
    const std::optional<std::string>& pasta_de_pacientes, std::string_view nome) {
  auto pasta = resolver_pasta_em(pasta_de_pacientes, nome);
  if (pasta) QL_VERIFICAR(conferir_pasta_real(*ler_pasta_de_pacientes(pasta_de_pacientes), pasta->path));
  return pasta;
}

Resultado<fs::path> garantir_pasta_em(const PastaDePacientes& pacientes, std::string_view nome, bool* feita) {
  std::optional<PastaDoPaciente> pasta;
  QL_TENTAR(pasta, resolver_pasta_para_gravar(pacientes.preferencia, nome));
  if (!pasta) return falha("informe a pasta de pacientes em Configurações e o nome do paciente");
  bool criada = false;
  QL_TENTAR(criada, criar_pasta_de_paciente(pacientes, pasta->path));
  if (feita) *feita = criada;
  return pasta->path;
}

Resultado<TravaDePasta> travar_pasta_em(const PastaDePacientes& pacientes, std::string_view nome, bool* feita) {
  bool nova = false;
  fs::path pasta;
  QL_TENTAR(pasta, garantir_pasta_em(pacientes, nome, &nova));
  auto travada = [&]() -> Resultado<TravaDePasta> {
    TravaDePasta trava;
    QL_TENTAR(trava, travar_pasta(pasta));
    QL_VERIFICAR(conferir_lugar_do_paciente(pacientes, trava));
    return trava;
  }();
  // Only an empty folder goes: whatever another writer put there stays.
  if (!travada && nova) desfazer_pasta_de_paciente(pacientes, pasta);
  if (feita) *feita = travada && nova;
  return travada;
}

Resultado<void> conferir_destino_fora_dos_pacientes(const std::optional<std::string>& pasta_de_pacientes,
                                                    const fs::path& destino) {
  const auto pacientes = ler_pasta_de_pacientes(pasta_de_pacientes);
  if (pacientes && dentro_da_pasta(destino, *pacientes))
    return falha("escolha uma pasta fora da pasta de pacientes para a cópia");
  return {};
}

Resultado<void> conferir_destino_fora_dos_pacientes(const std::optional<std::string>& pasta_de_pacientes,
                                                    const TravaDePasta& destino) {
  const auto pacientes = ler_pasta_de_pacientes(pasta_de_pacientes);
  if (pacientes && dentro_da_pasta(destino, *pacientes))
    return falha("escolha uma pasta fora da pasta de pacientes para a cópia");
  return {};
}

Resultado<void> conferir_documentos_da_pasta(const TravaDePasta& pasta) {
  OutrosNomes nomes;
  QL_VERIFICAR(conferir_arquivo_proprio(pasta, kArquivoDoHistorico, {nullptr, &nomes}));
  return conferir_arquivo_proprio(pasta, kArquivoDoProntuario, {nullptr, &nomes});
}

namespace {

Resultado<History> ler_historico_lido(const LeituraDeArquivo& lido, const fs::path& arquivo) {
  if (!lido.conteudo) return History{};
  auto historico = ler_historico(*lido.conteudo);
  if (!historico) return falha(citar_caminho(arquivo) + " está ilegível: " + historico.error());
  return std::move(*historico);
}

Resultado<History> ler_historico_travado(const TravaDePasta& pasta, OutrosNomes* nomes, bool* sem_arquivo) {
  LeituraDeArquivo lido;
  QL_TENTAR(lido, ler_arquivo_proprio(pasta, kArquivoDoHistorico, kComoLerDocumento, {nullptr, nomes}));
  if (sem_arquivo) *sem_arquivo = !lido.conteudo;
  return ler_historico_lido(lido, pasta.pasta() / kArquivoDoHistorico);
}

}  // namespace

Resultado<std::optional<History>> historico_da_pasta_listada(const fs::path& pasta, OutrosNomes* nomes,
                                                             bool* sem_arquivo) {
  QL_VERIFICAR(conferir_pasta_real(pasta.parent_path(), pasta));
  // Read through the folder as opened and locked (a link put there since the
  // look is refused), so a patient's list line or index rows never come from
  // another folder, and a store under way is read whole.
  std::optional<TravaDePasta> trava;
  QL_TENTAR(trava, travar_pasta_existente(pasta));
  if (!trava) return std::optional<History>();
  History historico;
  QL_TENTAR(historico, ler_historico_travado(*trava, nomes, sem_arquivo));
  return std::optional<History>(std::move(historico));
}

Resultado<History> carregar_historico(const fs::path& pasta) {
  const fs::path arquivo = pasta / kArquivoDoHistorico;
  LeituraDeArquivo lido;
  QL_TENTAR(lido, ler_arquivo_proprio(arquivo, kComoLerDocumento));
  return ler_historico_lido(lido, arquivo);
}

Resultado<History> carregar_historico(const TravaDePasta& pasta, OutrosNomes* nomes) {
  return ler_historico_travado(pasta, nomes, nullptr);
}

Resultado<void> gravar_historico(const TravaDePasta& trava, const History& historico) {
  // Contour series are built from their photo folders for display; they are
  // never stored.
  History copia = historico;
  std::erase_if(copia.records, [](const Record& r) { return r.kind == RecordKind::contorno; });
  const std::string texto = escrever_historico_json(copia);
  QL_VERIFICAR(conferir_tamanho_do_documento("histórico", trava, kArquivoDoHistorico, texto));
  return gravar_arquivo_atomico(trava, kArquivoDoHistorico, texto);
}

Resultado<void> gravar_historico(const fs::path& pasta, const History& historico) {
  QL_VERIFICAR(criar_pasta(pasta));
  TravaDePasta trava;
  QL_TENTAR(trava, travar_pasta(pasta));
  return gravar_historico(trava, historico);
}

void substituir_ou_acrescentar(History& historico, Record registro) {
  auto igual = std::find_if(historico.records.begin(), historico.records.end(),
                            [&](const Record& r) { return r.id == registro.id; });
  if (igual != historico.records.end()) {
    if (!registro.note && igual->note) registro.note = igual->note;
    *igual = std::move(registro);
  } else {
    historico.records.push_back(std::move(registro));
  }
  sort_records_by_date(historico.records);
}

Record clonar_registro(const Record& registro) {
  return registro;
}

Resultado<Json> responder_historico(const Resultado<History>& historico) {
  if (!historico) return falha(historico.error());
  return para_json(*historico);
}

Json responder_registro(const Record* registro) {
  if (!registro) return Json();
  return para_json(clonar_registro(*registro));
}

}  // namespace quorlane
