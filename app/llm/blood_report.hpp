#pragma once
// A laboratory report read by the language model. The result lines of the
// PDFs' text layers go as plain text when there are any (a photo or a
// scanned PDF chosen with them is then not sent, and a warning says so);
// otherwise the files themselves go through the exam-report request.
// Blocking: run it on the task pool.

#include <filesystem>
#include <string>
#include <vector>

#include "app/llm/chat_client.hpp"
#include "core/common/result.hpp"
#include "core/llm/ai_settings.hpp"
#include "core/llm/blood_reading.hpp"

namespace quorlane {

// `textos`, when given, receives the text layer of every chosen PDF that
// has one, in order, for the checks of the caller (the patient it names).
[[nodiscard]] Resultado<BloodReportReading> ler_exame_de_sangue_com_ia(
    const ia::Settings& ajustes, const std::vector<std::filesystem::path>& caminhos,
    const OpcoesDoCliente& opcoes = {}, std::vector<std::string>* textos = nullptr);

}  // namespace quorlane
