#pragma once
// The record store: where a patient's folder is, reading and writing the
// history document "historico-quorlane.json" in it, and gravar_registro, the
// step in which every command that stores a measurement ends (read, replace
// or append, newest first, atomic write, then the mirror into the measures
// index, whose failure never fails the store).
//
// The patient folder is always a direct child of the patients folder, named
// by the name key. A key that is empty, begins with "." (so "." and "..") or
// is "Arquivados" (the archive folder, any letter case) resolves to no
// patient, and so does a patients folder that is not an absolute path. As on
// the clinic's Windows PC, an existing child folder whose name equals the key
// ignoring letter case is the patient's folder (an exact match first).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/application.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"
#include "core/records/history.hpp"

namespace quorlane {

// --- Patient folder ----------------------------------------------------------------

struct PastaDoPaciente {
  std::filesystem::path path;  // the patients folder followed by folderName
  bool exists = false;         // a folder (links followed) at the moment of resolution
  std::string folderName;      // the name key, or the existing folder's name that matched it
};

// {"path", "exists", "folderName"}, for the page.
Json para_json(const PastaDoPaciente& p);

// Resolution against a given patients folder (as the preferences hold it).
// Creates nothing and never fails.
std::optional<PastaDoPaciente> resolver_pasta_em(
    const std::optional<std::string>& pasta_de_pacientes, std::string_view nome);

// The same with the preferences' patients folder read anew.
std::optional<PastaDoPaciente> resolver_pasta_do_paciente(Aplicativo& app, std::string_view nome);

// The folder, created with every missing parent; the path, or
// "informe a pasta de pacientes em Configurações e o nome do paciente" /
// "não consegui criar {path}: {system text}". Every storing command calls it
// before building its record.
Resultado<std::filesystem::path> garantir_pasta_do_paciente(Aplicativo& app, std::string_view nome);

// The same against a given patients folder, for a command that has read the
// preferences already.
Resultado<std::filesystem::path> garantir_pasta_em(
    const std::optional<std::string>& pasta_de_pacientes, std::string_view nome);

// --- History file ----------------------------------------------------------------------

// The history of a folder: empty when there is no file; "não consegui ler
// {path}: {system text}" or "{path} está ilegível: {cause}" otherwise. The
// records keep the file's order.
Resultado<History> carregar_historico(const std::filesystem::path& pasta);

// Writes the history (contour records left out) through
// "historico-quorlane.json.novo", flushed and renamed over the old file.
Resultado<void> gravar_historico(const std::filesystem::path& pasta, const History& historico);

// The history by typed name: empty when no folder resolves or it does not
// exist yet; else carregar_historico's result.
Resultado<History> carregar_historico_do_paciente(Aplicativo& app, std::string_view nome);

// --- Storing a record --------------------------------------------------------------------

// Reads the history of `pasta`, replaces the record with the same id (which
// keeps the stored note when the new record has none) or appends it, sorts
// newest first (stable), writes the file and mirrors the patient into the
// index. A history that cannot be read is never overwritten; a record holding
// a number that is not finite is refused. `nome` is the name as the command
// received it; the index row is keyed by the folder's name, so that every
// spelling of one patient is one row.
Resultado<History> gravar_registro(Aplicativo& app, std::string_view nome,
                                   const std::filesystem::path& pasta, Record registro);

// An independent copy of a record (texts, metrics, details, input blocks).
Record clonar_registro(const Record& registro);

// --- Replies -----------------------------------------------------------------------------

// The history's JSON, or the rejection with the failure's text.
Resultado<Json> responder_historico(const Resultado<History>& historico);

}  // namespace quorlane
