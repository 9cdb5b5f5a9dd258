#pragma once
// The page's command channel, apart from the web view: the per-run key that
// every message must carry, the message's form, the envelope of the answer,
// and the names of the shell's own services ("plugin:ID|OPERATION").
//
// The page posts one JSON text per call:
//   {"chave": "<per-run key>", "nome": "<command>", "argumentos": {...}}
// and gets back one JSON text, unpacked by the page's bridge:
//   {"ok": true, "valor": <reply>}  or  {"ok": false, "erro": "<message>"}

#include <optional>
#include <string>
#include <string_view>

#include "core/common/json.hpp"
#include "core/common/result.hpp"

namespace quorlane {

// 32 random bytes from the kernel, as 64 lower-case hex digits.
std::string nova_chave_do_canal();

// Compares in time that does not depend on where the texts differ.
bool mesma_chave(std::string_view a, std::string_view b);

inline constexpr std::string_view kMensagemRecusada =
    "mensagem recusada: chave do canal ausente ou inválida";
inline constexpr std::string_view kMensagemInvalida = "mensagem inválida do canal de comandos";

struct MensagemDaPagina {
  std::string nome;
  Json argumentos;  // always an object
};

// The message when it is well formed and carries the key; otherwise the text
// that answers it (the key is checked before anything else is looked at).
[[nodiscard]] Resultado<MensagemDaPagina> ler_mensagem_da_pagina(std::string_view texto, std::string_view chave);

// The envelope around a compact reply, or around a rejection that is already
// a JSON string.
std::string envelope_da_resposta(bool sucesso, std::string_view json);

struct NomeDePlugin {
  std::string plugin;
  std::string operacao;
};

// "plugin:dialog|open" gives {"dialog", "open"}; none for a name that does
// not have that form.
std::optional<NomeDePlugin> ler_nome_de_plugin(std::string_view nome);

// The opener opens only mailto, tel, http and https addresses (any letter case
// in the scheme).
bool endereco_abrivel(std::string_view endereco);

}  // namespace quorlane
