// Commands of patient management: the history, the patient folder, the
// measures index panel (status, last error, rebuild, export, totals of a
// period), the preferences (read whole, saved whole), the terms of use, the
// patient and call lists and the patient's contact; removing a patient and
// merging two.
#include "app/commands/handlers.hpp"

#include <chrono>
#include <map>
#include <thread>

#include "app/patients/cloud_hydration.hpp"
#include "app/patients/merge.hpp"
#include "app/patients/removal.hpp"
#include "app/records/measures_index.hpp"
#include "app/records/preferences.hpp"
#include "app/records/record_store.hpp"
#include "core/common/files.hpp"
#include "core/common/text.hpp"
#include "core/llm/ai_settings.hpp"
#include "core/patients/cloud_files.hpp"
#include "core/patients/measures_panel.hpp"
#include "core/patients/patient_list.hpp"
#include "core/patients/photos.hpp"
#include "core/patients/recall_list.hpp"
#include "core/patients/removal.hpp"
#include "core/patients/terms_of_use.hpp"
#include "core/records/patient_name.hpp"
#include "platform/clock/clock.hpp"

namespace quorlane {

namespace {

// The preferences, and in their "ia" block "apiKeyProblem": why the key
// stored is not used (aviso_da_chave_guardada), or null. It is the reply's
// alone: a save ignores it, and the document never holds it.
[[nodiscard]] Resultado<Json> responder_preferencias(const Resultado<Prefs>& prefs) {
  if (!prefs) return falha(prefs.error());
  Json o = para_json(*prefs);
  for (Membro& m : o.membros())
    if (m.chave == "ia") m.valor.com("apiKeyProblem", valor_ou_nulo(aviso_da_chave_guardada(prefs->ia.apiKey)));
  return o;
}

// The patient list as of `hoje`, built from the folders on every call; a
// patients folder that cannot be listed is its error.
[[nodiscard]] Resultado<std::vector<PacienteDaLista>> listar_pacientes_em(Aplicativo& app, Dia hoje) {
  const Prefs prefs = carregar_preferencias_sem_chave(app);
  const auto base = ler_pasta_de_pacientes(prefs.patientsFolder);
  return listar_pacientes_das_pastas(prefs.patientsFolder, prefs.followUpMonths, hoje,
                                     base ? conhecer_pasta_de_pacientes(app, *base) : ConhecimentoDaPasta());
}

}  // namespace

Resultado<Json> aceitar_termo(Aplicativo& app, const Argumentos&) {
  const TermsAcceptance aceite = aceitar_termo_em(relogio::agora());
  return responder_preferencias(alterar_preferencias(app, [&](Prefs& p) { p.acceptedTerms = aceite; }));
}

Resultado<Json> aviso_de_uso(Aplicativo& app, const Argumentos&) {
  return responder_aviso_de_uso(carregar_preferencias_sem_chave(app).acceptedTerms);
}

Resultado<Json> criar_pasta_do_paciente(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  PastaDePacientes pacientes;
  QL_TENTAR(pacientes, alcancar_pasta_de_pacientes(app));
  std::optional<PastaDoPaciente> pasta;
  QL_TENTAR(pasta, resolver_pasta_para_gravar(pacientes.preferencia, nome));
  if (!pasta) return falha("informe a pasta de pacientes e o nome");
  QL_VERIFICAR(criar_pasta_de_paciente(pacientes, pasta->path));
  pasta->exists = true;
  return para_json(*pasta);
}

Resultado<Json> definir_contato(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  Contact contato;
  QL_TENTAR(contato, args.ler<ler_contact>("contato"));
  // Made by the store itself, so that a refusal leaves no new patient folder.
  std::filesystem::path pasta;
  QL_TENTAR(pasta, localizar_pasta_do_paciente(app, nome));
  contato = normalize_contact(std::move(contato));
  return responder_historico(alterar_historico(app, nome, pasta, [&](History& h) -> Resultado<bool> {
    if (contato.phone || contato.note) h.contact = contato;
    else h.contact.reset();
    return true;
  }));
}

Resultado<Json> erro_do_banco(Aplicativo& app, const Argumentos&) {
  auto texto = ler_erro_do_banco(app);
  return texto ? Json(std::move(*texto)) : Json();
}

Resultado<Json> ler_historico(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  return responder_historico(carregar_historico_do_paciente(app, nome));
}

Resultado<Json> ler_preferencias(Aplicativo& app, const Argumentos&) {
  return responder_preferencias(carregar_preferencias(app));
}

Resultado<Json> listar_pacientes(Aplicativo& app, const Argumentos&) {
  // A patients folder out of reach is said, never shown as one without patients.
  std::vector<PacienteDaLista> pacientes;
  QL_TENTAR(pacientes, listar_pacientes_em(app, relogio::hoje()));
  return para_json(pacientes);
}

Resultado<Json> paciente_de_hoje(Aplicativo& app, const Argumentos&) {
  const Dia hoje = relogio::hoje();
  const auto pacientes = listar_pacientes_em(app, hoje);
  if (!pacientes) return Json();
  return valor_ou_nulo(escolher_paciente_de_hoje(*pacientes, hoje));
}

Resultado<Json> pasta_do_paciente(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  std::optional<PastaDoPaciente> pasta;
  QL_TENTAR(pasta, resolver_pasta_do_paciente(app, nome));
  return pasta ? para_json(*pasta) : Json();
}

Resultado<Json> quem_chamar(Aplicativo& app, const Argumentos&) {
  std::vector<PacienteDaLista> pacientes;
  QL_TENTAR(pacientes, listar_pacientes_em(app, relogio::hoje()));
  return para_json(montar_lista_de_chamada(pacientes));
}

Resultado<Json> salvar_preferencias(Aplicativo& app, const Argumentos& args) {
  Prefs prefs;
  QL_TENTAR(prefs, args.ler<ler_prefs>("preferencias"));
  // A key that cannot be told from the text of the answers could not be
  // hidden in them. One stored before that was checked (by an earlier
  // version, or by hand) and sent back unchanged stays until it is
  // replaced: the other settings are saved, and the reply says it is not
  // used.
  if (auto conferida = conferir_chave_da_ia(prefs.ia.apiKey);
      !conferida && aparar(prefs.ia.apiKey) != ler_chave_guardada(app))
    return falha(std::move(conferida).error());
  auto gravadas = gravar_preferencias(app, std::move(prefs));
  if (gravadas) app.permitir_pasta_e_logo(*gravadas);
  return responder_preferencias(gravadas);
}

// --- The measures index panel -------------------------------------------------------

Resultado<Json> estado_do_banco(Aplicativo& app, const Argumentos&) {
  std::filesystem::path indice;
  QL_TENTAR(indice, caminho_do_banco(app));
  return responder_estado_do_banco(estado_do_banco_de_medidas(indice));
}

Resultado<Json> exportar_medidas(Aplicativo& app, const Argumentos& args) {
  std::string destino;
  QL_TENTAR(destino, args.texto("destino"));
  // A relative (or empty) destination would land in whatever folder the
  // program happens to run from.
  if (!std::filesystem::path(destino).is_absolute())
    return falha("escolha a pasta para onde exportar");
  // The index answers for the patients folder: with that folder out of
  // reach its copy is no one's to trust.
  PastaDePacientes pacientes;
  QL_TENTAR(pacientes, alcancar_pasta_de_pacientes(app));
  // Inside the patients folder every patient's measures would go into one
  // patient's folder, and from there into that patient's next export copy.
  const auto& pasta_de_pacientes = pacientes.preferencia;
  QL_VERIFICAR(conferir_destino_fora_dos_pacientes(pasta_de_pacientes, destino));
  std::filesystem::path indice;
  QL_TENTAR(indice, caminho_do_banco(app));
  // Checked again on the folder as opened, the one the file is written
  // through.
  const ConferirDestino conferir = [&](const TravaDePasta& aberta) {
    return conferir_destino_fora_dos_pacientes(pasta_de_pacientes, aberta);
  };
  std::string texto;
  QL_TENTAR(texto, exportar_medidas_do_indice(indice, destino, relogio::hoje(), conferir));
  return Json(std::move(texto));
}

namespace {

// How long the rebuild waits before it looks again for a history that was
// missing where the index holds exams: a sync client that deletes a file and
// writes it again leaves it missing for about that long.
constexpr std::chrono::milliseconds kEsperaPeloHistorico{200};

// The patients whose history came back without records while the index
// holds exams of theirs are looked at again, once, after a moment: a history
// there now is read as it stands (records or none, as the file says); one
// still missing is a patient not read, never a new patient without exams.
void rever_historicos_que_faltam(std::vector<PastaLida>& pastas, const std::map<std::string, std::int64_t>& do_indice,
                                 OutrosNomes& nomes) {
  std::vector<std::pair<PastaLida*, std::int64_t>> rever;
  for (PastaLida& p : pastas) {
    if (!p.historico || !*p.historico || !(*p.historico)->records.empty()) continue;
    const auto n = do_indice.find(p.caminho.filename().string());
    if (n != do_indice.end() && n->second > 0) rever.emplace_back(&p, n->second);
  }
  if (rever.empty()) return;
  std::this_thread::sleep_for(kEsperaPeloHistorico);
  for (auto& [p, exames] : rever) {
    bool sem_arquivo = false;
    p->historico = historico_da_pasta_listada(p->caminho, &nomes, &sem_arquivo);
    if (p->historico && *p->historico && sem_arquivo)
      p->historico = falha(texto_de_historico_que_falta(p->caminho / kArquivoDoHistorico, exames));
  }
}

}  // namespace

Resultado<Json> reconstruir_banco(Aplicativo& app, const Argumentos& args) {
  // The way out of a folder the check doubts (no mark, another mark, no
  // patient folder where patients were): the clinic's word that the folder
  // named, the one in the settings, is its patients folder as it stands.
  std::optional<std::string> confirmada;
  QL_TENTAR(confirmada, args.texto_opcional("confirmarPasta"));
  // Every history is read before the index is opened. A rebuild that would
  // leave patients out changes nothing, and says why: a patients folder out
  // of reach (a drive not plugged in, its empty mount point where the index
  // holds patients, a folder renamed away), a history that cannot be read
  // (a folder that is a link, a history that may be another patient's, a
  // document that is no history), a history missing where the index holds
  // her exams (a sync client deleting and writing it again), a folder gone
  // between the listing and its reading, a patients folder that changed (or
  // went out of reach) while it was read, or a folder hidden with a history
  // inside (a sync client renaming a patient's folder for a moment,
  // ".Pac25.sync").
  std::vector<PacienteDoIndice> pacientes;
  const auto base = ler_pasta_de_pacientes(carregar_preferencias_sem_chave(app).patientsFolder);
  if (confirmada && (!base || !e_a_mesma_pasta(*confirmada, *base)))
    return falha(texto_da_pasta_confirmada_que_mudou(*confirmada, base));
  if (base) {
    // What the index holds of this folder, as it stands before the rebuild.
    const auto do_indice = exames_do_indice_na_pasta(app, *base);
    ConhecimentoDaPasta conhecidos =
        conhecer_pasta_de_pacientes(app, *base, [&do_indice] { return contar_pacientes_com_exames(do_indice); });
    conhecidos.confirmada = confirmada.has_value();
    OutrosNomes nomes;
    auto lida = ler_pastas_dos_pacientes(*base, nomes, conhecidos);
    // Confirmed, the folder is remembered as the first look found it, and
    // the index is to follow it: the second look judges it so.
    if (confirmada) conhecidos = conhecer_pasta_de_pacientes(app, *base, [] { return std::size_t{0}; });
    if (!lida) return falha(texto_do_banco_nao_refeito(lida.error()));
    rever_historicos_que_faltam(lida->pastas, do_indice, nomes);
    std::vector<PacienteNaoLido> nao_lidos;
    for (PastaLida& p : lida->pastas) {
      if (!p.historico)
        nao_lidos.push_back({std::move(p.nome), substituir_utf8_invalido(p.historico.error())});
      else if (!*p.historico)
        nao_lidos.push_back({std::move(p.nome), texto_de_pasta_que_saiu(p.caminho)});
      else
        pacientes.push_back({std::move(p.nome), substituir_utf8_invalido(p.caminho.native()),
                             std::move((*p.historico)->records)});
    }
    if (!nao_lidos.empty()) return falha(texto_de_pacientes_nao_lidos(nao_lidos));
    if (!lida->escondidas.empty()) return falha(texto_de_pastas_escondidas(lida->escondidas));
    auto depois = retratar_pasta_de_pacientes(*base, conhecidos);
    if (!depois) return falha(texto_do_banco_nao_refeito(depois.error()));
    if (const auto mudancas = mudancas_do_retrato(lida->retrato, *depois); !mudancas.empty())
      return falha(texto_da_pasta_que_mudou(mudancas));
  }
  std::filesystem::path indice;
  QL_TENTAR(indice, caminho_do_banco(app));
  auto estado = reconstruir_indice(indice, pacientes);
  if (estado) definir_erro_do_banco(app, std::nullopt);
  return responder_estado_do_banco(estado);
}

Resultado<Json> resumo_do_periodo(Aplicativo& app, const Argumentos& args) {
  Dia de, ate;
  QL_TENTAR(de, args.dia("de"));
  QL_TENTAR(ate, args.dia("ate"));
  QL_VERIFICAR(alcancar_pasta_de_pacientes(app));
  std::filesystem::path indice;
  QL_TENTAR(indice, caminho_do_banco(app));
  TotaisDoPeriodo totais;
  QL_TENTAR(totais, resumir_periodo(indice, de, ate));
  return para_json(totais);
}

// --- Opening the folder, cloud placeholders and photos ------------------------------

namespace {

// The patient folder when it exists; looking never creates it. A folder
// that is a link is refused, as every reader and writer refuses it: what
// it holds is not this patient's to show.
[[nodiscard]] Resultado<std::optional<std::filesystem::path>> pasta_existente(Aplicativo& app, std::string_view nome) {
  std::optional<PastaDoPaciente> pasta;
  QL_TENTAR(pasta, resolver_pasta_para_gravar(app, nome));
  if (!pasta || !pasta->exists) return std::optional<std::filesystem::path>();
  return std::optional<std::filesystem::path>(std::move(pasta->path));
}

}  // namespace

Resultado<Json> abrir_pasta(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  if (!so_espacos(nome)) {
    PastaDePacientes pacientes;
    QL_TENTAR(pacientes, alcancar_pasta_de_pacientes(app));
    bool feita = false;
    std::filesystem::path pasta;
    QL_TENTAR(pasta, garantir_pasta_em(pacientes, nome, &feita));
    if (!app.abridor().abrir_pasta(pasta)) {
      // Made only to be shown: it goes again with the opener's failure.
      if (feita) desfazer_pasta_de_paciente(pacientes, pasta);
      return falha("não consegui abrir a pasta do paciente");
    }
    return Json();
  }
  // A blank name opens the patients folder itself, which is never created here.
  const auto pacientes =
      ler_pasta_de_pacientes(carregar_preferencias_sem_chave(app).patientsFolder);
  if (!pacientes) return falha("escolha a pasta de pacientes em Configurações");
  if (!app.abridor().abrir_pasta(*pacientes))
    return falha("não consegui abrir a pasta de pacientes");
  return Json();
}

Resultado<Json> estado_da_nuvem(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  std::optional<std::filesystem::path> pasta;
  QL_TENTAR(pasta, pasta_existente(app, nome));
  return responder_estado_da_nuvem(pasta ? listar_arquivos_na_nuvem(*pasta) : EstadoDaNuvem{});
}

Resultado<Json> hidratar_paciente(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  std::optional<std::filesystem::path> pasta;
  QL_TENTAR(pasta, pasta_existente(app, nome));
  if (!pasta) return responder_estado_da_nuvem({});
  // The answer is the state before any file is touched.
  const EstadoDaNuvem estado = listar_arquivos_na_nuvem(*pasta);
  if (estado.pending > 0) iniciar_hidratacao(*pasta);
  return responder_estado_da_nuvem(estado);
}

Resultado<Json> listar_fotos(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  std::optional<std::filesystem::path> pasta;
  QL_TENTAR(pasta, pasta_existente(app, nome));
  if (!pasta) return Json::lista();
  const FotosDaPasta lidas = ler_fotos_da_pasta(*pasta);
  return responder_fotos(lidas.fotos, lidas.recusadas);
}

Resultado<Json> sessoes_de_fotos(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  std::optional<std::filesystem::path> pasta;
  QL_TENTAR(pasta, pasta_existente(app, nome));
  if (!pasta) return Json::lista();
  const std::vector<Foto> fotos = listar_fotos_da_pasta(*pasta);
  return responder_sessoes_de_fotos(group_photo_sessions(itens_das_fotos(fotos)), fotos);
}

// --- Removing a patient and merging two ---------------------------------------------

Resultado<Json> conferir_remocao(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  // The plan of a removal that would be refused is that refusal.
  std::optional<PastaDoPaciente> pasta;
  QL_TENTAR(pasta, resolver_pasta_para_gravar(app, nome));
  if (!pasta || !pasta->exists) return Json();
  // Counted through the folder it checked, as the removal itself does.
  TravaDePasta trava;
  QL_TENTAR(trava, travar_pasta(pasta->path));
  PlanoDeRemocao plano;
  QL_TENTAR(plano, conferir_pasta_do_paciente(trava));
  return para_json(plano);
}

Resultado<Json> remover_paciente(Aplicativo& app, const Argumentos& args) {
  std::string nome, confirmacao;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(confirmacao, args.texto("confirmacao"));
  if (!names_match(confirmacao, nome)) return falha("digite o nome do paciente para confirmar");
  PastaDePacientes alcancada;
  QL_TENTAR(alcancada, alcancar_pasta_de_pacientes(app));
  const auto pacientes = ler_pasta_de_pacientes(alcancada.preferencia);
  if (!pacientes) return falha("informe a pasta de pacientes em Configurações");
  std::optional<PastaDoPaciente> pasta;
  QL_TENTAR(pasta, resolver_pasta_para_gravar(alcancada.preferencia, nome));
  if (!pasta) return falha("paciente não encontrado");
  if (!pasta->exists) return falha("este paciente não tem pasta");
  std::string texto;
  QL_TENTAR(texto, remover_pasta_do_paciente(app, *pacientes, *pasta, relogio::hoje()));
  lembrar_pasta_sem_pacientes(app, alcancada);
  return Json(std::move(texto));
}

namespace {

bool mesma_pasta(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  return a == b || std::filesystem::equivalent(a, b, ec);
}

}  // namespace

Resultado<Json> juntar_pacientes(Aplicativo& app, const Argumentos& args) {
  std::string de, para, confirmacao;
  QL_TENTAR(de, args.texto("de"));
  QL_TENTAR(para, args.texto("para"));
  QL_TENTAR(confirmacao, args.texto("confirmacao"));
  if (!names_match(confirmacao, de)) return falha("digite o nome do cadastro que será juntado");
  // One look at the patients folder serves both names.
  PastaDePacientes alcancada;
  QL_TENTAR(alcancada, alcancar_pasta_de_pacientes(app));
  const auto& pasta_de_pacientes = alcancada.preferencia;
  const auto fonte = resolver_pasta_em(pasta_de_pacientes, de);
  const auto nomeada = resolver_pasta_em(pasta_de_pacientes, para);
  // Names that differ only in letter case or accents name one folder on the
  // clinic's PC; only a look-alike that really is a second folder goes on.
  if (names_match(de, para)) {
    const bool duas =
        fonte && fonte->exists && nomeada && nomeada->exists && !mesma_pasta(fonte->path, nomeada->path);
    if (!duas) return falha("os dois nomes apontam para a mesma pasta");
  }
  if (!fonte) return falha("cadastro de origem sem pasta");
  if (!fonte->exists) return falha("o cadastro de origem não tem pasta");
  // Files are moved out of the source: never out of wherever a link points.
  const auto pacientes = *ler_pasta_de_pacientes(pasta_de_pacientes);
  QL_VERIFICAR(conferir_pasta_real(pacientes, fonte->path));
  // What is left of the source may go to the archive: an archive that leads
  // elsewhere is refused before anything changes, the target folder included.
  QL_VERIFICAR(conferir_pasta_do_arquivo(pacientes));
  // Into the folder named as the page names it when it is there (checked
  // as any folder written into), else the one the name leads to, made if missing.
  std::filesystem::path alvo;
  PastaNova nova;
  if (nomeada && nomeada->exists) {
    QL_VERIFICAR(conferir_pasta_real(pacientes, nomeada->path));
    alvo = nomeada->path;
  } else {
    bool feita = false;
    QL_TENTAR(alvo, garantir_pasta_em(alcancada, para, &feita));
    // A merge refused after this leaves no new, empty target behind.
    if (feita) nova.feita(alcancada, alvo);
  }
  std::string texto;
  QL_TENTAR(texto, juntar_pastas_dos_pacientes(app, *fonte, alvo, para, relogio::hoje()));
  return Json(std::move(texto));
}

}  // namespace quorlane
