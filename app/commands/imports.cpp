// Commands of the measurement imports and blood tests: the scale's memory
// card, the symptom scores, the Evorix questionnaire, the metric glossary,
// laboratory reference ranges, the blood records with their spreadsheet,
// the due status of the blood tests, the iron stores and the checklist of the
// day's visit.
#include "app/commands/handlers.hpp"

#include <cstdlib>

#include "app/commands/argument_readers.hpp"
#include "app/imports/card_watcher.hpp"
#include "app/records/measures_index.hpp"
#include "app/records/preferences.hpp"
#include "app/records/record_store.hpp"
#include "core/common/files.hpp"
#include "core/common/numbers.hpp"
#include "core/common/text.hpp"
#include "core/evaluations/bioimpedance.hpp"
#include "core/evaluations/evorix.hpp"
#include "core/evaluations/metric_catalogue.hpp"
#include "core/evaluations/symptoms.hpp"
#include "core/imports/blood_records.hpp"
#include "core/imports/blood_replacements.hpp"
#include "core/imports/day_checklist.hpp"
#include "core/imports/reference_ranges.hpp"
#include "core/imports/results_by_sex.hpp"
#include "core/imports/scale_card.hpp"
#include "core/imports/weighing_check.hpp"
#include "core/patients/photos.hpp"
#include "core/records/history_queries.hpp"
#include "core/records/follow_up.hpp"
#include "core/records/record_inputs.hpp"
#include "core/reports/csv.hpp"
#include "core/reports/measurement_records.hpp"
#include "platform/clock/clock.hpp"

namespace quorlane {

namespace {

constexpr std::string_view kPlanilhaDeSangue = "Exames de sangue.csv";

}  // namespace

// --- Scale memory card ----------------------------------------------------------------

Resultado<Json> abrir_cartao(Aplicativo& app, const Argumentos& args) {
  std::string caminho;
  QL_TENTAR(caminho, args.texto("caminho"));
  const auto cartao = achar_cartao_no_disco(caminho, raizes_das_midias(*app.volumes()));
  if (!cartao) return falha("não encontrei DATA1.CSV a partir de " + citar_caminho(caminho));
  CardReading leitura;
  QL_TENTAR(leitura, ler_cartao(*cartao));
  return para_json(leitura);
}

// Read anew at every call: the variable first (set, even empty), then the
// program's first argument.
Resultado<Json> cartao_inicial(Aplicativo& app, const Argumentos&) {
  const auto raizes = raizes_das_midias(*app.volumes());
  std::optional<CardLocation> cartao;
  if (const char* variavel = std::getenv("QUORLANE_TOOLS_CARTAO"))
    cartao = achar_cartao_no_disco(variavel, raizes);
  if (!cartao && !app.argumentos_do_programa().empty())
    cartao = achar_cartao_no_disco(app.argumentos_do_programa().front(), raizes);
  if (!cartao) return Json();
  return serializar_cartao(*cartao);
}

// `escolhida` (whether the clinician picked the weighing for this patient,
// true when absent) and `sexo` (the sex the clinician chose at the top, when
// any) say what the page knows beyond her history.
Resultado<Json> conferir_pesagem(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  std::optional<Measurement> exame;
  std::optional<bool> escolhida;
  EscolhasDoClinico escolhas;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(exame, args.ler_opcional<ler_measurement>("exame"));
  QL_TENTAR(escolhida, args.ler_opcional<ler_booleano>("escolhida"));
  QL_TENTAR(escolhas.sexo, args.ler_opcional<ler_sexo_json>("sexo"));
  escolhas.pesagem_escolhida = escolhida.value_or(true);
  if (!exame || so_espacos(nome)) return Json();
  History historico;
  QL_TENTAR(historico, carregar_historico_do_paciente(app, nome));
  // A weighing already filed for someone else is the surest doubt of all.
  std::optional<PastaDoPaciente> pasta;
  QL_TENTAR(pasta, resolver_pasta_do_paciente(app, nome));
  if (pasta) {
    const auto outros = outros_pacientes_com_o_registro(app, id_da_pesagem(*exame), pasta->path,
                                                        [&](const Record& r) { return e_a_mesma_pesagem(r, *exame); });
    if (!outros.empty()) return escrever_suspeita_de_identidade(pesagem_de_outro_paciente(*exame, outros));
  }
  // Then her own weighings and what the clinician chose for her.
  const auto suspeita = conferir_pesagem_com_a_paciente(*exame, historico, escolhas);
  return suspeita ? escrever_suspeita_de_identidade(*suspeita) : Json();
}

Resultado<Json> detectar_cartoes(Aplicativo& app, const Argumentos&) {
  return serializar_cartoes(listar_cartoes_inseridos(*app.volumes()));
}

Resultado<Json> linha_para_planilha(Aplicativo&, const Argumentos& args) {
  Measurement exame;
  std::string nome;
  bool com_cabecalho = false;
  QL_TENTAR(exame, args.ler<ler_measurement>("exame"));
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(com_cabecalho, args.booleano("comCabecalho"));
  std::string linha = linha_da_planilha(exame, evaluate_bioimpedance(exame), nome);
  if (com_cabecalho) linha = cabecalho_da_planilha() + "\n" + linha;
  return Json(std::move(linha));
}

// --- Questionnaires, glossary and blood -----------------------------------------------

Resultado<Json> avaliar_evorix(Aplicativo&, const Argumentos& args) {
  Answers respostas;
  QL_TENTAR(respostas, args.ler<ler_answers>("respostas"));
  return para_json(score_evorix(respostas));
}

Resultado<Json> avaliar_sintomas(Aplicativo&, const Argumentos& args) {
  SymptomScores sintomas;
  QL_TENTAR(sintomas, args.ler<ler_symptom_scores>("sintomas"));
  return para_json(evaluate_symptoms(sintomas));
}

namespace {

// One result to rate as the page sends it: [value, reference], or with the
// value's unit, the mark of a bound (or null) and the metric key after them.
struct ItemParaConferir {
  double valor = 0;
  std::optional<std::string> texto;  // a result printed in words, rated as its number would be
  std::string referencia;
  std::optional<std::string> unidade, qualificador;
  std::string chave;
};

Resultado<ItemParaConferir> ler_item_para_conferir(const Json& v) {
  constexpr std::string_view kEsperado = "a tuple of 2 to 5 elements";
  if (!v.e_lista()) return erro_de_tipo(v, kEsperado);
  const auto& e = v.elementos();
  if (e.size() < 2 || e.size() > 5) return erro_de_comprimento(v, e.size(), kEsperado);
  ItemParaConferir item;
  // A result the laboratory printed in words ("Não reagente") is rated as
  // its number would be; a number sent as text is still the page's fault.
  if (e[0].e_texto() && !so_espacos(e[0].texto()) && !ler_numero_escrito(aparar(e[0].texto())))
    item.texto = e[0].texto();
  else
    QL_TENTAR(item.valor, ler_f64(e[0]));
  QL_TENTAR(item.referencia, ler_texto(e[1]));
  if (e.size() > 2) QL_TENTAR(item.unidade, ler_opcional<ler_texto>(e[2]));
  if (e.size() > 3) QL_TENTAR(item.qualificador, ler_opcional<ler_texto>(e[3]));
  if (e.size() > 4) {
    std::optional<std::string> chave;
    QL_TENTAR(chave, ler_opcional<ler_texto>(e[4]));
    item.chave = chave.value_or("");
  }
  return item;
}

// The patient's sex as the page knows it: "female", "male", or null (not known).
Resultado<std::optional<Sex>> ler_sexo_opcional(const Argumentos& args) {
  return args.ler_opcional<ler_sexo_json>("sexo");
}

std::optional<std::string_view> vista(const std::optional<std::string>& t) {
  return t ? std::optional<std::string_view>(*t) : std::nullopt;
}

}  // namespace

Resultado<Json> conferir_referencias(Aplicativo&, const Argumentos& args) {
  std::vector<ItemParaConferir> itens;
  std::optional<Sex> sexo;
  QL_TENTAR(itens, args.ler<ler_lista<ler_item_para_conferir>>("itens"));
  QL_TENTAR(sexo, ler_sexo_opcional(args));
  // Asked to (`marcarSexo`), a result its reference rates only by sex,
  // while the sex is not known, answers "sexo", so the page can say what
  // the rating waits for.
  std::optional<bool> marcar_sexo;
  QL_TENTAR(marcar_sexo, args.ler_opcional<ler_booleano>("marcarSexo"));
  Json avaliacoes = Json::lista();
  for (const auto& i : itens) {
    if (i.texto) {
      avaliacoes.acrescentar(valor_ou_nulo(avaliar_resultado_em_texto(*i.texto, i.referencia, i.chave)));
      continue;
    }
    const ResultadoParaAvaliar resultado{i.valor, vista(i.unidade), vista(i.qualificador), i.chave};
    const auto avaliacao = avaliar_com_criticos(resultado, i.referencia, sexo);
    if (!avaliacao && !sexo && marcar_sexo.value_or(false) && avaliacao_pede_o_sexo(resultado, i.referencia))
      avaliacoes.acrescentar(Json("sexo"));
    else
      avaliacoes.acrescentar(valor_ou_nulo(nome_da_avaliacao(avaliacao)));
  }
  return avaliacoes;
}

Resultado<Json> faixa_de_referencia(Aplicativo&, const Argumentos& args) {
  std::string texto;
  std::optional<Sex> sexo;
  std::optional<std::string> unidade;
  std::optional<double> valor;
  std::optional<std::string> chave;
  QL_TENTAR(texto, args.texto("texto"));
  QL_TENTAR(sexo, ler_sexo_opcional(args));
  QL_TENTAR(unidade, args.texto_opcional("unidade"));
  QL_TENTAR(valor, args.numero_opcional("valor"));
  // The series' metric key: what tells a reference in another unit printed
  // with none, and a count's reference in thousands.
  QL_TENTAR(chave, args.texto_opcional("chave"));
  // Without the result's unit the band is drawn in the reference's own.
  if (!unidade) unidade = unidade_da_referencia(texto).value_or("");
  const auto faixa = faixa_para_o_resultado(texto, *unidade, sexo, valor, chave.value_or(""));
  if (!faixa) return Json();
  return para_json(*faixa);
}

Resultado<Json> glossario(Aplicativo&, const Argumentos&) {
  return glossario_json();
}

Resultado<Json> guardar_evorix(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  Answers respostas;
  DataHora data;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(respostas, args.ler<ler_answers>("respostas"));
  QL_TENTAR(data, args.data_hora("data"));
  const auto pontos = score_evorix(respostas);
  if (!pontos.missing.empty())
    return falha("faltam " + std::to_string(pontos.missing.size()) +
                 " perguntas para o questionário fechar");
  // Made by the store itself, so that a refusal leaves no new patient folder.
  std::filesystem::path pasta;
  QL_TENTAR(pasta, localizar_pasta_do_paciente(app, nome));
  return responder_historico(gravar_registro(app, nome, pasta, evorix_record(respostas, data)));
}

Resultado<Json> guardar_sangue(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  std::vector<BloodResult> resultados;
  DataHora data;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(resultados, args.ler<ler_lista<ler_blood_result>>("resultados"));
  QL_TENTAR(data, args.data_hora("data"));
  std::optional<bool> conferir;
  QL_TENTAR(conferir, args.ler_opcional<ler_booleano>("conferir"));
  std::filesystem::path pasta;
  QL_TENTAR(pasta, localizar_pasta_do_paciente(app, nome));
  // Asked only to look (`conferir`), it stores nothing and answers which
  // stored values of that collection the store would replace.
  if (conferir.value_or(false)) {
    History historico;
    QL_TENTAR(historico, carregar_historico_do_paciente(app, nome));
    Json lista = Json::lista();
    for (auto& linha : valores_substituidos(historico, blood_metrics(resultados, data))) lista.acrescentar(Json(std::move(linha)));
    Json r = Json::objeto();
    r.com("replaces", std::move(lista));
    return r;
  }
  // Aligned and joined with the history read under the store's lock.
  return responder_historico(
      gravar_registro(app, nome, pasta, blood_metrics(resultados, data), &guardar_exame_de_sangue));
}

Resultado<Json> guardar_sintomas(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  SymptomScores sintomas;
  DataHora data;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(sintomas, args.ler<ler_symptom_scores>("sintomas"));
  QL_TENTAR(data, args.data_hora("data"));
  if (evaluate_symptoms(sintomas).items.empty())
    return falha("responda pelo menos um sintoma antes de guardar");
  // Made by the store itself, so that a refusal leaves no new patient folder.
  std::filesystem::path pasta;
  QL_TENTAR(pasta, localizar_pasta_do_paciente(app, nome));
  return responder_historico(gravar_registro(app, nome, pasta, symptom_metrics(sintomas, data)));
}

Resultado<Json> ler_reserva_de_ferro(Aplicativo&, const Argumentos& args) {
  std::optional<double> ferritina, hemoglobina;
  Sex sexo{};
  QL_TENTAR(ferritina, ler_argumento_numero_opcional(args, "ferritina"));
  QL_TENTAR(hemoglobina, ler_argumento_numero_opcional(args, "hemoglobina"));
  QL_TENTAR(sexo, ler_sexo(args));
  return para_json(avaliar_reserva_de_ferro(ferritina, hemoglobina, sexo));
}

Resultado<Json> mudancas_de_sintomas(Aplicativo&, const Argumentos& args) {
  std::vector<std::pair<double, double>> itens;
  QL_TENTAR(itens, args.pares_de_numeros("itens"));
  Json textos = Json::lista();
  for (const auto& [anterior, atual] : itens) {
    textos.acrescentar(valor_ou_nulo(symptom_change_text(anterior, atual)));
  }
  return textos;
}

Resultado<Json> perguntas_evorix(Aplicativo&, const Argumentos&) {
  return perguntas_evorix_json();
}

Resultado<Json> salvar_planilha_de_sangue(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  // The history is read through the folder the spreadsheet is saved into,
  // locked from the read to the save; a patient without a folder gets none.
  std::optional<TravaDePasta> pasta;
  QL_TENTAR(pasta, travar_pasta_existente_do_paciente(app, nome));
  History historico;
  if (pasta) QL_TENTAR(historico, carregar_historico(*pasta));
  const std::string texto = blood_results_csv(historico.records);
  if (texto.empty()) return falha("não há exame de sangue guardado para este paciente");

  const TravaDePasta& trava = *pasta;
  const std::filesystem::path caminho = trava.pasta() / kPlanilhaDeSangue;
  // Written beside and renamed over the old file: never half a spreadsheet.
  const auto gravado = gravar_arquivo_atomico(trava, kPlanilhaDeSangue, arquivo_de_planilha(texto),
                                              TextoDoErro::so_o_motivo);
  if (!gravado) return falha("não consegui gravar " + citar_caminho(caminho) + ": " + gravado.error());
  return Json(caminho.string());
}

Resultado<Json> sangue_do_laudo(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  std::optional<Dia> data;
  QL_TENTAR(data, args.dia_opcional("data"));
  if (!data) return Json();  // nothing is read without a day

  History historico;
  QL_TENTAR(historico, carregar_historico_do_paciente(app, nome));
  // Every collection of the blood day: the report shows them all.
  const auto sangue = juntar_coletas_do_dia(historico.records, *data);
  return responder_registro(sangue ? &*sangue : nullptr);
}

Resultado<Json> sangue_vencido(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  const Prefs prefs = carregar_preferencias_sem_chave(app);
  History historico;
  QL_TENTAR(historico, carregar_historico_do_paciente(app, nome));
  const std::uint32_t meses = intervalo_de_retorno(historico.followUpMonths, prefs.followUpMonths);
  const Dia hoje = relogio::hoje();
  // A collection dated after today (a typing slip) is no last collection.
  std::optional<Dia> coleta;
  if (const Record* ultimo = last_blood_record(historico.records, hoje)) coleta = ultimo->measuredAt.dia;
  return para_json(blood_test_overdue(coleta, meses, hoje));
}

// --- Checklist of the day's visit --------------------------------------------------------

// Asked every few seconds while a visit goes on: reads the preferences, one
// folder listing and the history, and writes nothing.
Resultado<Json> o_que_falta(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  if (so_espacos(nome)) return para_json(DayChecklist{});

  const Prefs prefs = carregar_preferencias_sem_chave(app);
  const Dia hoje = relogio::hoje();
  std::size_t fotos = 0;
  std::optional<PastaDoPaciente> pasta;
  QL_TENTAR(pasta, resolver_pasta_do_paciente(app, nome));
  if (pasta) fotos = contar_fotos_do_dia(itens_das_fotos(listar_fotos_da_pasta(pasta->path)), hoje);
  History historico;
  QL_TENTAR(historico, carregar_historico_do_paciente(app, nome));
  const std::uint32_t meses = intervalo_de_retorno(historico.followUpMonths, prefs.followUpMonths);
  return para_json(montar_checklist_do_dia(historico, fotos, meses, hoje));
}

Resultado<Json> ultimo_exame_de_sangue(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  History historico;
  QL_TENTAR(historico, carregar_historico_do_paciente(app, nome));
  return responder_registro(last_blood_record(historico.records));
}

}  // namespace quorlane
