/*
 * Checks the terms-of-use reply, both before any acceptance and with a stored one, and the
 * acceptance that is made anew. The stored version decides whether the terms count as accepted,
 * while the stored time is shown in either case.
 */
#include "core/patients/terms_of_use.hpp"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

// The texts are shown and printed as they stand: every byte counts.
TEST(TermoDeUso, RespostaSemAceite) {
  // The compiler joins these raw strings into one, so the line breaks between them are not part of
  // the text. With nothing stored, "accepted" is false and "acceptedAt" is null.
  EXPECT_EQ(
      escrever_compacto(responder_aviso_de_uso(std::nullopt)),
      R"({"full":"O Quorlane Tools é uma ferramenta de apoio à avaliação clínica: organiza medidas, exames e registros do consultório. )"
      R"(Não é software médico certificado. Não passou por certificação SBIS/CFM para prontuário eletrônico, não é registrado na Anvisa como dispositivo médico e não foi submetido a nenhuma avaliação de conformidade regulatória. )"
      R"(O uso é de responsabilidade de quem usa. Nenhum cálculo, índice, leitura automática de laudo ou texto gerado pelo app substitui o julgamento clínico de quem assina — confira os valores contra o documento de origem antes de decidir conduta. )"
      R"(Os dados ficam no computador de quem usa, na pasta escolhida para os pacientes. A guarda, a cópia de segurança e o sigilo dessa pasta são de quem a mantém.",)"
      R"("short":"Software não certificado: a responsabilidade pelo conteúdo é de quem assina.",)"
      R"("footer":"Documento gerado pelo Quorlane Tools, software não certificado. A responsabilidade pelo conteúdo é de quem assina.",)"
      R"("version":1,"accepted":false,"acceptedAt":null})");
  // The joined text must stay on a single line.
  EXPECT_EQ(juntar_termo_de_uso().find('\n'), std::string::npos);
}

// A stored version of at least 1 is accepted, so 2 passes and 0 does not.
TEST(TermoDeUso, AceiteGuardado) {
  struct Caso {
    std::uint32_t versao;
    const char* em;
    bool aceito;
    const char* texto;  // acceptedAt as answered
  };
  // A fraction is written with three, six or nine digits, as many as it needs: .5 becomes .500,
  // and a whole second gets none.
  const Caso casos[] = {
      {0, "2025-03-20T10:00:00.5", false, "2025-03-20T10:00:00.500"},  // too old, time still shown
      {1, "2025-03-20T10:00:00", true, "2025-03-20T10:00:00"},
      {1, "2025-03-20T10:00:00.123456789", true, "2025-03-20T10:00:00.123456789"},
      {2, "2025-03-20T10:00:00.000001", true, "2025-03-20T10:00:00.000001"},
  };
  for (const auto& c : casos) {
    const Json r = responder_aviso_de_uso(TermsAcceptance{c.versao, *ler_data_hora(c.em)});
    EXPECT_EQ(r.membro("accepted")->booleano(), c.aceito) << c.em;
    EXPECT_EQ(r.membro("acceptedAt")->texto(), c.texto);
  }
  // The quarter second shows that the new acceptance keeps the time whole and does not cut it to
  // seconds.
  const DataHora agora = *ler_data_hora("2025-03-20T10:00:00.25");
  const TermsAcceptance novo = aceitar_termo_em(agora);
  EXPECT_EQ(novo.version, 1u);
  EXPECT_EQ(novo.at, agora);
}

}  // namespace
}  // namespace quorlane
