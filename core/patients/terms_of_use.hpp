#pragma once
// The terms of use shown before anybody works, the two short texts that other
// places print (the chart-note panel; the foot of the documents and of the
// chart block), and the reply that says whether the terms in force were
// accepted.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/json.hpp"
#include "core/records/preferences.hpp"

namespace quorlane {

// --- Texts ---------------------------------------------------------------------

// The four paragraphs, in order.
inline constexpr std::array<std::string_view, 4> TERMO_DE_USO{
    "O Quorlane Tools é uma ferramenta de apoio à avaliação clínica: organiza medidas, exames e "
    "registros do consultório.",
    "Não é software médico certificado. Não passou por certificação SBIS/CFM para prontuário "
    "eletrônico, não é registrado na Anvisa como dispositivo médico e não foi submetido a nenhuma "
    "avaliação de conformidade regulatória.",
    "O uso é de responsabilidade de quem usa. Nenhum cálculo, índice, leitura automática de laudo ou "
    "texto gerado pelo app substitui o julgamento clínico de quem assina — confira os valores contra o "
    "documento de origem antes de decidir conduta.",
    "Os dados ficam no computador de quem usa, na pasta escolhida para os pacientes. A guarda, a cópia "
    "de segurança e o sigilo dessa pasta são de quem a mantém.",
};

inline constexpr std::string_view AVISO_CURTO =
    "Software não certificado: a responsabilidade pelo conteúdo é de quem assina.";

// Printed at the foot of the consultation report, the clinical form and the
// chart block.
inline constexpr std::string_view RODAPE =
    "Documento gerado pelo Quorlane Tools, software não certificado. A responsabilidade pelo "
    "conteúdo é de quem assina.";

// The version of the terms in force; an acceptance of an older one does not count.
inline constexpr std::uint32_t VERSAO_DO_TERMO = 1;

// The paragraphs joined by one blank: a single line.
std::string juntar_termo_de_uso();

// --- Acceptance ----------------------------------------------------------------

// Whether the stored acceptance covers the terms in force.
bool termo_aceito(const std::optional<TermsAcceptance>& aceite);

// The acceptance of the terms in force, made at `agora`.
TermsAcceptance aceitar_termo_em(const DataHora& agora);

// {"full", "short", "footer", "version", "accepted", "acceptedAt"}; acceptedAt
// is the stored time (fraction kept) whenever an acceptance is stored, even one
// of an older version.
Json responder_aviso_de_uso(const std::optional<TermsAcceptance>& aceite);

}  // namespace quorlane
