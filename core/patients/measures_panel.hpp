#pragma once
// The database panel of the settings: what the measures index holds, its
// rebuild from the patient folders, the spreadsheet of every measure and the
// totals of a period. Every call opens its own connection and closes it
// before answering; nothing is kept between calls.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/files.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"
#include "core/common/sqlite.hpp"
#include "core/records/history.hpp"
#include "core/reports/csv.hpp"

namespace quorlane {

struct EstadoDoBanco {
  std::string path;
  std::int64_t patients = 0;
  std::int64_t exams = 0;
  std::int64_t measures = 0;
  std::optional<std::string> lastExam;  // the greatest medido_em, as stored
};

using ContagemPorTipo = std::vector<std::pair<std::string, std::int64_t>>;

struct TotaisDoPeriodo {
  Dia from;
  Dia to;
  std::int64_t patients = 0;
  std::int64_t exams = 0;
  ContagemPorTipo byKind;  // most frequent first, ties by label (bytes)
};

// One patient as the rebuild writes it: the folder's name, its path and the
// records of its history.
struct PacienteDoIndice {
  std::string nome;
  std::string pasta;
  std::vector<Record> registros;
};

// A patient whose history the rebuild could not read, and why.
struct PacienteNaoLido {
  std::string nome;
  std::string motivo;
};

// Why the rebuild left the index as it was: rebuilt, it would lose these
// patients' exams. "o banco não foi refeito (ficou como estava): não consegui
// ler o histórico de 1 paciente, e os exames dele sairiam do banco. Ana:
// {motivo}. Resolva isso e refaça o banco" ("de 2 pacientes", "deles").
std::string texto_de_pacientes_nao_lidos(const std::vector<PacienteNaoLido>& pacientes);

// "o banco não foi refeito (ficou como estava): {motivo}", for a rebuild
// that could not read the patients folder.
std::string texto_do_banco_nao_refeito(std::string_view motivo);

// The same for a patients folder that changed while it was read: "… a pasta
// de pacientes mudou enquanto o banco era refeito (apareceu: .Pac25.sync;
// sumiu: Pac25), talvez por um programa de sincronização. Espere ele
// terminar e refaça o banco".
std::string texto_da_pasta_que_mudou(const std::vector<std::string>& mudancas);

// Why a patient's history is not read while the index holds `exames` of
// hers: the file is missing from her folder, at the first look and at the
// second. "o histórico {path} não está na pasta, e o banco guarda 2 exames
// dela: talvez um programa de sincronização esteja gravando o arquivo de
// novo (espere ele terminar) ou ele foi apagado (ponha de volta uma cópia
// dele; se ele se perdeu de vez, guarde um exame novo para ela, ou tire-a
// da lista em Fotos (“Tirar este paciente da lista”), e o banco deixa de
// esperar os exames que ele tinha)"
// ("1 exame").
std::string texto_de_historico_que_falta(const std::filesystem::path& arquivo, std::int64_t exames);

// The rebuild asked to confirm a folder that is not the settings' own
// (changed meanwhile, in another window): "a pasta {confirmed} não é mais a
// pasta de pacientes de Configurações ({settings' folder}, or "nenhuma");
// nada foi confirmado nem refeito".
std::string texto_da_pasta_confirmada_que_mudou(std::string_view confirmada,
                                                const std::optional<std::filesystem::path>& de_agora);

// The same for hidden folders that hold a history: "… a pasta {path} guarda
// um histórico, mas tem nome de pasta escondida (começa com ponto) e fica
// fora da lista de pacientes; talvez um programa de sincronização esteja
// trabalhando nela. Espere ele terminar e refaça o banco; se ela foi
// escondida de propósito, tire o ponto do nome ou mova-a para fora da pasta
// de pacientes" ("as pastas A, B guardam históricos, mas têm nomes…").
std::string texto_de_pastas_escondidas(const std::vector<std::filesystem::path>& pastas);

// The integer in the first column of the first row of a query without
// parameters, and of one with the bounds ?1 and ?2.
[[nodiscard]] Resultado<std::int64_t> contar_linhas(BancoSqlite& banco, const char* consulta);
[[nodiscard]] Resultado<std::int64_t> contar_no_periodo(BancoSqlite& banco, const char* consulta,
                                                        std::string_view de, std::string_view ate);
// (kind label, exams) of the period; the first unreadable row ends it with its error.
[[nodiscard]] Resultado<ContagemPorTipo> contar_por_tipo(BancoSqlite& banco, std::string_view de,
                                                         std::string_view ate);

// Opens the index at `indice`, reads the three counts and the latest exam
// time, closes it. Errors: abrir_banco's texts, the library's message.
[[nodiscard]] Resultado<EstadoDoBanco> estado_do_banco_de_medidas(const std::filesystem::path& indice);

// {"path", "patients", "exams", "measures", "lastExam"}, or the error text.
[[nodiscard]] Resultado<Json> responder_estado_do_banco(const Resultado<EstadoDoBanco>& estado);

// Empties the index and writes every patient again, in one transaction: a
// failure rolls it all back, so the index keeps what it held, and its text is
// the error. Then the status, read through a second connection.
[[nodiscard]] Resultado<EstadoDoBanco> reconstruir_indice(const std::filesystem::path& indice,
                                                          const std::vector<PacienteDoIndice>& pacientes);

// Every measure of the index, newest exam first, then patient name, then the
// order of insertion. A row whose time is in neither stored form is left out;
// a row whose columns are not of the expected types fails the whole read.
[[nodiscard]] Resultado<std::vector<IndexMeasureRow>> ler_medidas_do_indice(const std::filesystem::path& indice);

// Writes "Medidas {hoje}.csv" into the folder `destino` (never created),
// replacing a file of that name; the answer is "{n} medidas em {path}".
// Errors: the read's, "o banco está vazio: refaça a partir das pastas antes
// de exportar", "não consegui gravar {path}: {system text}".
// `conferir_destino` (when given) is asked about the folder once it is
// opened and locked, before anything is written through it; its refusal is
// the error. A "Medidas YYYY-MM-DD.csv.novo" an earlier export ended
// part-way left there is removed.
[[nodiscard]] Resultado<std::string> exportar_medidas_do_indice(const std::filesystem::path& indice,
                                                                const std::filesystem::path& destino, Dia hoje,
                                                                const ConferirDestino& conferir_destino = {});

// Exams and distinct patients measured on a day from `de` to `ate` (the day
// of the stored time, whatever its fraction of a second), and the exams by
// kind. An inverted period holds nothing.
[[nodiscard]] Resultado<TotaisDoPeriodo> resumir_periodo(const std::filesystem::path& indice, Dia de, Dia ate);

// {"from", "to", "patients", "exams", "byKind": [[label, count], ...]}.
Json para_json(const TotaisDoPeriodo& totais);

}  // namespace quorlane
